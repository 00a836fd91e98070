#include "support/ScratchDataFolder.h"
#include "DrawFixture.h"

#include "engine/gpu/Graphics.h"
#include "media/export/Exporter.h"
#include "media/export/TargetFrameSource.h"
#include "model/params/PColor.h"
#include "model/params/PKeyFrame.h"
#include "props/effects/DataEffect.h"

#include <filesystem>

using namespace QvTest;
using QvTest::ExpectPixelNear;

namespace {
// Column of the pixel whose centre lies at canvas fraction u.
int Col(float u) { return static_cast<int>(u * kW); }
constexpr int kMidRow = kH / 2;
} // namespace

// Blue below a Screen-blended group: a red quarter, a half-transparent green layer multiplied over it.
TEST_F(DrawTest, GroupOfFillsWithTransformsOpacityAndBlendModes) {
    Fill(root, {0, 0, 1, 1}, "A");
    auto g = Group(root, "G");
    AddBlend(*g, 8); // _Screen
    auto b = Fill(g, {1, 0, 0, 1}, "B");
    Place(*b, {0.5f, 0.5f}, {0.5f, 0.5f});
    auto c = Fill(g, {0, 1, 0, 1}, "C");
    Place(*c, {0.75f, 0.5f}, {0.5f, 0.5f}, 0.5f);
    AddBlend(*c, 3); // _Multiply
    Prepare();
    root->Draw(1.0f, false);

    struct Case {
        float u;
        std::vector<int> rgba;
        const char* what;
    };
    const Case cases[] = {
        {0.1f, {0, 0, 255, 255}, "only the blue fill"},
        {0.39f, {255, 0, 255, 255}, "red screened on blue"},
        {0.61f, {128, 0, 255, 255}, "green multiplied into red at half opacity, screened on blue"},
        {0.89f, {0, 128, 255, 255}, "half-transparent green screened on blue"},
    };
    const auto out = Output();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ExpectPixelNear(QvTest::PixelAt(out, kW, Col(k.u), kMidRow), k.rgba, 2);
    }
    // Above and below the group's layers only blue shows.
    ExpectPixelNear(QvTest::PixelAt(out, kW, Col(0.39f), 1), {0, 0, 255, 255}, 2);
}

TEST_F(DrawTest, RotationAndGroupTransformCarryTheChildren) {
    auto g = Group(root, "G");
    Place(*g, {0.75f, 0.5f}, {1.0f, 1.0f}); // the group moves its children right by a quarter
    auto b = Fill(g, {1, 1, 1, 1}, "B");
    // A quarter of the width and half the height: 16 x 18 px unturned. Turned by 90 degrees on the
    // 16:9 canvas it keeps its shape in viewport units: 18 px wide and 16 rows high.
    Place(*b, {0.5f, 0.5f}, {0.25f, 0.5f}, 1.0f, 90.0f);
    Prepare();
    root->Draw(0.0f, false);
    const auto out = Output();
    const int cx = Col(0.75f), cy = kH / 2; // the centre after the group's move
    struct Case {
        int x, y;
        int value;
        const char* what;
    };
    const Case cases[] = {
        {cx, cy, 255, "centre"},
        {Col(0.5f) - 4, cy, 0, "the old centre is empty"},
        {cx + 8, cy, 255, "8.5 px right of the centre: inside once turned"},
        {cx - 9, cy, 255, "8.5 px left"},
        {cx + 9, cy, 0, "9.5 px right: outside"},
        {cx, cy + 7, 255, "7.5 rows up: inside"},
        {cx, cy + 8, 0, "8.5 rows up: outside once turned"},
        {cx, cy - 9, 0, "8.5 rows down: outside"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ExpectPixelNear(QvTest::PixelAt(out, kW, k.x, k.y), {k.value, k.value, k.value, 255}, 2);
    }
}

TEST_F(DrawTest, HiddenLayersAndOutOfRangeLayersAreNotComposited) {
    Fill(root, {0, 0, 1, 1}, "A");
    auto top = Fill(root, {1, 0, 0, 1}, "Top");
    top->Hided = true;
    auto late = Fill(root, {0, 1, 0, 1}, "Late");
    late->TimeLine->Pos = 5.0f;
    Prepare();
    root->Draw(1.0f, false);
    ExpectPixelNear(OutPixel(4, 4), {0, 0, 255, 255}, 1);
    root->Draw(6.0f, false);
    ExpectPixelNear(OutPixel(4, 4), {0, 255, 0, 255}, 1);
    // A hidden layer's own passes still ran: its target holds its picture.
    ExpectPixelNear(QvTest::PixelAt(top->RT->ReadRGBA8(), kW, 4, 4), {255, 0, 0, 255}, 1);
}

// The recorded walk: children bottom first, each after its subtree (plain layers as one run of
// quads into their parent, after their thumbnails are drawn; a plainly composited group draws its
// picture first and joins its parent's run as one more layer); the root lands in the output last
// through "_blend_trans"; during an export the output stays black.
TEST_F(DrawTest, TheWalkCompositesBottomFirstAndEndsInTheOutput) {
    Fill(root, {0, 0, 1, 1}, "A");
    auto g = Group(root, "G");
    Fill(g, {1, 0, 0, 1}, "B");
    Fill(g, {0, 1, 0, 1}, "C");
    Prepare();
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();

    auto at = [&](const std::string& s) {
        const auto p = trace.find(s);
        EXPECT_NE(p, std::string::npos) << "missing: " << s << "\n" << trace;
        return p;
    };
    const auto bIntoG = at("-> B.thumb mat Quorvel/RenderCommand/transform2d");
    const auto cIntoG = at("-> C.thumb mat Quorvel/RenderCommand/transform2d");
    const auto runIntoG = at("-> G mat Quorvel/RenderCommand/layer_run");
    const auto runIntoRoot = at("-> Root mat Quorvel/RenderCommand/layer_run clean -2c -1p ");
    const auto fill = at("SetRenderTarget Output\nClearRenderTarget color (0,0,0,1)");
    const auto final = at("Blit Root -> Output mat Quorvel/RenderCommand/_blend_trans");
    EXPECT_LT(bIntoG, cIntoG);
    EXPECT_LT(cIntoG, runIntoG);
    EXPECT_LT(runIntoG, runIntoRoot);
    EXPECT_LT(runIntoRoot, fill);
    EXPECT_LT(fill, final);
    EXPECT_EQ(trace.find("Blit G -> Root"), std::string::npos) << "the group's picture is in the root's run";
    EXPECT_EQ(trace.find("_blend_trans", trace.find('\n', final)), std::string::npos) << "the output draw comes last";
    EXPECT_EQ(trace.rfind("Blit "), final);
    ExpectPixelNear(OutPixel(4, 4), {0, 255, 0, 255}, 1);

    // An export in progress (the exporter's Exporting state) keeps the output black.
    const auto file = QvTest::ScratchFile("qv_draw_export_test.mp4");
    struct Source : Quorvel::Logic::TargetFrameSource {
        Source() : TargetFrameSource(32, 18) {}
        std::int64_t FrameCount() const override { return 3; }
        bool RenderInto(std::int64_t, const std::shared_ptr<Engine::RenderTexture>&, bool&) override { return true; }
        Quorvel::Logic::AudioMixSource* Audio() override { return nullptr; }
    };
    Quorvel::Logic::Exporter exporter;
    Quorvel::Logic::Exporter::Job job;
    job.source = std::make_shared<Source>();
    job.encoder.width = 32;
    job.encoder.height = 18;
    job.encoder.fps = 30;
    job.outputPath = file.string();
    job.mini = true;
    ASSERT_TRUE(exporter.Export(job));
    ASSERT_TRUE(exporter.Exporting());
    Quorvel::Logic::NodeServices::Get().IsExporting = [&] { return exporter.Exporting(); };
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(2.0f, false);
    const std::string exportTrace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_EQ(exportTrace.find("_blend_trans"), std::string::npos);
    EXPECT_EQ(exportTrace.find("Root.thumb"), std::string::npos) << "no thumbnails during an export";
    ExpectPixelNear(OutPixel(4, 4), {0, 0, 0, 255}, 0);
    ExpectPixelNear(QvTest::PixelAt(root->RT->ReadRGBA8(), kW, 4, 4), {0, 255, 0, 255}, 1); // the root still drew
    exporter.Stop(false);
    std::filesystem::remove(file);
}

TEST_F(DrawTest, RedrawingOneLayerRecompositesItsAncestorsFromTheSiblingsTargets) {
    Fill(root, {0, 0, 1, 1}, "A");
    auto g = Group(root, "G");
    auto b = Fill(g, {1, 0, 0, 1}, "B");
    Place(*b, {0.25f, 0.5f}, {0.5f, 1.0f});
    auto c = Fill(g, {0, 1, 0, 1}, "C");
    Place(*c, {0.75f, 0.5f}, {0.5f, 1.0f});
    Prepare();
    root->Draw(1.0f, false);
    // Change C and draw only C: B is not rendered again, yet the output shows both.
    std::dynamic_pointer_cast<Quorvel::Data::PColor>(c->Data->GetParam("_color"))->Color = {1, 1, 0, 1};
    Quorvel::Renderer::RenderTrace::Start();
    c->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_EQ(trace.find("-> B "), std::string::npos) << trace;
    EXPECT_NE(trace.find("-> G mat Quorvel/RenderCommand/layer_run"), std::string::npos)
        << "B's kept target and C's new one composited into G by one run" << trace;
    ExpectPixelNear(OutPixel(Col(0.2f), kMidRow), {255, 0, 0, 255}, 1);
    ExpectPixelNear(OutPixel(Col(0.8f), kMidRow), {255, 255, 0, 255}, 1);
}

// A moving layer with motion blur is smeared back towards where it was one frame earlier.
TEST_F(DrawTest, MotionBlurSmearsAMovingLayerAlongItsPath) {
    auto n = Fill(root, {1, 1, 1, 1}, "Bar");
    n->TimeLine->Duration = n->TimeLine->End = 0.2f; // one frame moves it a sixth of the width
    Place(*n, {0.5f, 0.5f}, {0.05f, 1.0f});
    auto* x = n->Transform()->Pos()->X();
    x->ForceAddKeyFrame(0.0f)->SetY(0.0f);
    x->ForceAddKeyFrame(1.0f)->SetY(1.0f);
    Prepare();
    const int behind = Col(0.5f - 1.0f / 12.0f); // half a frame back along the path
    root->Draw(0.1f, false);
    ExpectPixelNear(OutPixel(behind, kMidRow), {0, 0, 0, 255}, 1);
    const int sharp = OutPixel(Col(0.5f), kMidRow)[0];
    n->Transform()->GetParam("_more/_motion_blur/_enable")->Set(1.0f, false);
    root->Draw(0.1f, false);
    const int smeared = OutPixel(behind, kMidRow)[0];
    EXPECT_GT(smeared, 10);
    EXPECT_LT(smeared, 200);
    EXPECT_LT(OutPixel(Col(0.5f), kMidRow)[0], sharp) << "the bar's light is spread along its path";
}

// The root lands in the output as "_blend_trans" places it: read pixel for pixel while the view is
// neither zoomed nor panned, sampled through the placement once it is.
TEST_F(DrawTest, TheOutputIsTheRootsPictureThroughTheViewsPlacement) {
    Place(*Fill(root, {0.9f, 0.3f, 0.2f, 0.8f}, "A"), {0.45f, 0.5f}, {0.6f, 0.5f}, 0.7f, 20.0f);
    Place(*Fill(root, {0.2f, 0.6f, 0.9f, 1.0f}, "B"), {0.55f, 0.45f}, {0.4f, 0.6f}, 0.6f, -35.0f);
    Prepare();
    auto output = Quorvel::OpenProject::Current().Output;
    // The root's picture through the plain program, over opaque black.
    auto placed = [&] {
        auto t = output->Transform();
        const glm::vec2 ratio = t->GetViewportFixRatio(true);
        Engine::Material mat(*Quorvel::Renderer::RenderManager::GetMat("_blend_trans"));
        mat.SetMatrix("_trans_mat", t->GetTransMat(ratio, -1.0f, false, nullptr));
        mat.SetVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
        mat.SetTexture("_g_SrcTex", root->RT);
        mat.SetFloat("_blend_alpha", 1.0f);
        auto target = Engine::RenderTexture::Create(output->RT->Width(), output->RT->Height());
        Engine::Graphics::SetRenderTarget(target);
        Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        Engine::Graphics::Blit(root->RT, target, &mat);
        return target->ReadRGBA8();
    };
    root->Draw(1.0f, false);
    ASSERT_EQ(root->RT->Width(), output->RT->Width());
    const auto unmoved = Output();
    EXPECT_TRUE(unmoved == placed());

    output->Transform()->Scale()->Set(glm::vec2(1.7f, 1.7f), false);
    output->Transform()->Pos()->Set(glm::vec2(0.45f, 0.55f), false);
    root->Draw(1.0f, false);
    EXPECT_FALSE(Output() == unmoved);
    EXPECT_TRUE(Output() == placed());
}
