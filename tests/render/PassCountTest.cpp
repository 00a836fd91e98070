// How many draws a frame takes: a plain layer is its source pass and one quad into its parent,
// while exporting, playing and editing alike; in the editor its thumbnail is drawn again only when
// the picture changed, and the general path's blend covers its bounds only.
#include "draw/DrawFixture.h"
#include "render/CompositingWay.h"

#include "model/params/PColor.h"
#include "props/effects/DataEffect.h"
#include "render/RenderManager.h"
#include "render/tasks/RTNode/RTNode.h"
#include "support/LivePreview.h"

using namespace QvTest;

namespace {
class PassCount : public DrawTest {
protected:
    // The passes a frame asks for: drawn, or left out because their target still holds them.
    long long DrawsOf(float t) {
        const long long before = Engine::Graphics::DrawCount() + Engine::Graphics::KeptDraws();
        root->Draw(t, false);
        return Engine::Graphics::DrawCount() + Engine::Graphics::KeptDraws() - before;
    }
};
// Each of the ways a run composites (CompositingWay).
class PassCountBothWays : public PassCount, public ::testing::WithParamInterface<bool> {};
} // namespace

TEST_P(PassCountBothWays, APlainLayerIsItsSourceAndOneQuadWhileExporting) {
    const CompositingWay way(GetParam());
    // The run of the three placed quads: one draw, or one per layer reading the root by fetch.
    const long long run = way.Fetches() ? 3 : 1;
    // Colours of each way's own: a colour's picture painted once is kept for the run of the program.
    const float blue = GetParam() ? 0.25f : 0.2f;
    for (int i = 0; i < 3; ++i)
        Place(*Fill(root, {0.3f * i, 0.5f, blue, 1.0f}, "F" + std::to_string(i)), {0.5f, 0.5f}, {0.5f, 0.5f}, 0.7f,
              10.0f * i);
    Prepare();
    auto& services = Quorvel::Logic::NodeServices::Get();
    services.IsExporting = [] { return true; };
    const long long barriers = Engine::Graphics::TextureBarriers();
    EXPECT_EQ(DrawsOf(1.0f), 3 + run) << "per layer the fill effect, then the placed quads blended into the root "
                                         "as one run";
    EXPECT_EQ(Engine::Graphics::TextureBarriers() - barriers, 0) << "the run begins on the clean root: nothing to read";
    EXPECT_TRUE(Quorvel::Renderer::RTNode::PicturesStale);

    // In the editor the same run, and per layer its thumbnail, drawn once (no layer is current: no
    // own picture); then the root's thumbnail (once, after the 3D layers) and the output draw.
    services.IsExporting = [] { return false; };
    EXPECT_EQ(DrawsOf(1.0f), 3 + run + 2);
    EXPECT_FALSE(Quorvel::Renderer::RTNode::PicturesStale);
    const auto full = Output();
    EXPECT_EQ(DrawsOf(1.0f), 1 + 2) << "nothing changed: the kept pictures stay, and a run made of what the "
                                       "last one was is one keyed draw in either way";
    EXPECT_EQ(Output(), full);
    // Repeated once more, the root still holds what that draw makes: it is kept, not drawn.
    const long long kept = Engine::Graphics::KeptDraws(), drawn = Engine::Graphics::DrawCount();
    EXPECT_EQ(DrawsOf(1.0f), 1 + 2);
    EXPECT_EQ(Engine::Graphics::KeptDraws() - kept, 2) << "the run and the root's thumbnail hold what they held";
    EXPECT_EQ(Engine::Graphics::DrawCount() - drawn, 1) << "the output alone is drawn";
    EXPECT_EQ(Output(), full);

    // A layer's redraw right after an exported frame composites no stale sibling pictures: the
    // whole tree is drawn.
    services.IsExporting = [] { return true; };
    root->Draw(1.0f, false);
    services.IsExporting = [] { return false; };
    root->Children().back()->Draw(1.0f, false);
    EXPECT_FALSE(Quorvel::Renderer::RTNode::PicturesStale);
    EXPECT_EQ(Output(), full);
}

INSTANTIATE_TEST_SUITE_P(Ways, PassCountBothWays, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Fetching" : "OneDraw"; });

// The general path (a group is drawn that way) blends over the picture's bounds only.
TEST_F(PassCount, AGroupBlendsOverItsChildrensBoundsOnly) {
    auto group = Group(root, "G");
    Place(*Fill(group, {0.3f, 0.5f, 0.2f, 1.0f}, "F0"), {0.5f, 0.5f}, {0.5f, 0.5f}, 0.7f);
    Prepare();
    for (bool fetch : {true, false}) {
        const CompositingWay way(fetch);
        SCOPED_TRACE(way.Name());
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(1.0f, false);
        const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
        // The group's picture is the one layer of the root's run.
        const auto blend = trace.find(std::string("Blit none -> Root mat Quorvel/RenderCommand/layer_run ") +
                                      (way.Fetches() ? "fetch" : "clean") + " -1p  pass -1 area ");
        ASSERT_NE(blend, std::string::npos) << trace;
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(trace.c_str() + trace.find("area ", blend), "area %d,%d %dx%d", &x, &y, &w, &h), 4);
        EXPECT_LT(w * h, kW * kH / 2) << "a group holding a half-size layer blends over its bounds";
        EXPECT_GE(w * h, kW * kH / 4);
    }
}

TEST_F(PassCount, AFillIsPaintedAgainOnlyWhenItsColourChanges) {
    auto fill = Fill(root, {0.2f, 0.6f, 0.3f, 1.0f}, "F");
    Place(*fill, {0.4f, 0.5f}, {0.5f, 0.5f}, 0.8f, 15.0f);
    Prepare();
    auto effect = fill->GetProp<Quorvel::Data::DataEffect>();
    ASSERT_NE(effect, nullptr);
    auto colour = std::dynamic_pointer_cast<Quorvel::Data::PColor>(effect->Params["_color"]);
    ASSERT_NE(colour, nullptr);
    auto& services = Quorvel::Logic::NodeServices::Get();
    services.IsExporting = [] { return true; };
    EXPECT_EQ(DrawsOf(1.0f), 2) << "the fill's first frame paints its colour";
    EXPECT_EQ(DrawsOf(1.0f), 1) << "then the kept picture is placed by one quad";

    // Another colour is painted again, and the frame is the one the editor's full passes give.
    colour->Color = Quorvel::Data::Color{0.9f, 0.1f, 0.4f, 1.0f};
    EXPECT_EQ(DrawsOf(1.0f), 2);
    const auto exported = root->RT->ReadRGBA8();
    services.IsExporting = [] { return false; };
    root->Draw(1.0f, false);
    EXPECT_EQ(root->RT->ReadRGBA8(), exported);
    const int w = root->RT->Width(), h = root->RT->Height();
    EXPECT_GT(QvTest::PixelAt(exported, w, w * 4 / 10, h / 2)[0], 220) << "the new colour shows";
}

TEST_F(PassCount, ThumbnailsWaitWhilePlayingAndFollowTheNextEditorDraw) {
    auto fill = Fill(root, {0.2f, 0.6f, 0.3f, 1.0f}, "F");
    Place(*fill, {0.5f, 0.5f}, {0.6f, 0.6f});
    Prepare();
    ASSERT_NE(root->UIRT, nullptr);
    ASSERT_NE(fill->UIRT, nullptr);
    // The centre of a thumbnail: the fill's colour there.
    auto centre = [](Engine::RenderTexture& thumb) {
        return QvTest::PixelAt(thumb.ReadRGBA8(), thumb.Width(), thumb.Width() / 2, thumb.Height() / 2);
    };
    root->Draw(1.0f, false);
    const auto rootThumb = root->UIRT->ReadRGBA8(), layerThumb = fill->UIRT->ReadRGBA8();
    EXPECT_NEAR(centre(*root->UIRT)[1], 153, 2) << "the root's thumbnail shows its picture";

    auto effect = fill->GetProp<Quorvel::Data::DataEffect>();
    auto colour = std::dynamic_pointer_cast<Quorvel::Data::PColor>(effect->Params["_color"]);
    ASSERT_NE(colour, nullptr);
    colour->Color = Quorvel::Data::Color{0.9f, 0.1f, 0.4f, 1.0f};
    QvTest::LivePreview preview;
    preview.Play();
    root->Draw(1.0f, false);
    EXPECT_NEAR(OutPixel(kW / 2, kH / 2)[0], 230, 2) << "the played frame shows the new colour";
    EXPECT_EQ(root->UIRT->ReadRGBA8(), rootThumb) << "no thumbnail is taken while playing";
    EXPECT_EQ(fill->UIRT->ReadRGBA8(), layerThumb);

    // The draw that follows the stop (or an edit) takes them again.
    preview.fm->StopPlaying(false);
    root->Draw(1.0f, false);
    for (auto* thumb : {root->UIRT.get(), fill->UIRT.get()}) {
        EXPECT_NEAR(centre(*thumb)[0], 230, 2) << thumb->Name();
        EXPECT_NEAR(centre(*thumb)[1], 26, 2) << thumb->Name();
    }
}

TEST_F(PassCount, OpaqueFillsOverCleanParentsDoNotReadThem) {
    // The root gets: an opaque fill, a half-transparent one, an opaque turned one, one in a blend
    // mode, then an opaque one again; a group holds one opaque fill.
    Place(*Fill(root, {0.9f, 0.2f, 0.1f, 1.0f}, "A"), {0.4f, 0.5f}, {0.5f, 0.5f});
    Place(*Fill(root, {0.1f, 0.7f, 0.9f, 1.0f}, "B"), {0.5f, 0.4f}, {0.5f, 0.6f}, 0.6f, 20.0f);
    Place(*Fill(root, {0.3f, 0.9f, 0.2f, 1.0f}, "C"), {0.6f, 0.6f}, {0.4f, 0.4f}, 1.0f, 35.0f);
    auto d = Fill(root, {0.8f, 0.8f, 0.3f, 1.0f}, "D");
    Place(*d, {0.45f, 0.55f}, {0.6f, 0.3f}, 1.0f, -15.0f);
    AddBlend(*d, 5);
    Place(*Fill(root, {0.2f, 0.1f, 0.6f, 1.0f}, "E"), {0.55f, 0.45f}, {0.3f, 0.5f}, 1.0f, 50.0f);
    auto group = Group(root, "G");
    Place(*Fill(group, {0.6f, 0.3f, 0.7f, 1.0f}, "H"), {0.3f, 0.3f}, {0.3f, 0.3f}, 1.0f, 10.0f);
    Prepare();
    auto& services = Quorvel::Logic::NodeServices::Get();
    services.IsExporting = [] { return true; };
    root->Draw(1.0f, false); // paints the fills' colours
    const long long barriers = Engine::Graphics::TextureBarriers();
    root->Draw(1.0f, false);
    EXPECT_EQ(Engine::Graphics::TextureBarriers() - barriers, 0)
        << "the run of A to E and the group's picture begins on the clean root, H on the clean group";
    const auto exported = root->RT->ReadRGBA8();

    // The editor's full passes give the same picture to the byte.
    services.IsExporting = [] { return false; };
    root->Draw(1.0f, false);
    EXPECT_EQ(root->RT->ReadRGBA8(), exported);
}

// A fill drawn by its own passes paints its own target: its program reads nothing of it, so no
// copy of the target is made (a 3D layer's fill, which keeps its own picture, is drawn that way).
TEST_F(PassCount, AFillPaintedIntoItsOwnTargetCopiesNothing) {
    auto fill = Fill(root, {0.9f, 0.2f, 0.1f, 1.0f}, "A");
    fill->Transform()->Enable3D = true; // its transform pass only copies: the fill is the one pass
    Prepare();
    Quorvel::Renderer::RTNode(fill.get(), false).Render(fill->RT, fill->RT);
    Quorvel::Renderer::RenderManager::EndRender();
    const int copies = Engine::Graphics::FeedbackCopies();
    Quorvel::Renderer::RTNode(fill.get(), false).Render(fill->RT, fill->RT);
    Quorvel::Renderer::RenderManager::EndRender();
    EXPECT_EQ(Engine::Graphics::FeedbackCopies() - copies, 0);
    ExpectPixelNear(PixelAt(fill->RT->ReadRGBA8(), kW, kW / 2, kH / 2), {230, 51, 26, 255}, 1);
}
