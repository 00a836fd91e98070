// Effect props drawn on the GPU: a saved project with effects, the real single-pass effects, the
// globals of the effect pass, the inner-mask hook and the effect browser's thumbnails.
#include "support/ProjectTree.h"
#include "model/ProjectConfig.h"
#include "EffectFixture.h"

#include "core/Env.h"
#include "model/OpenProject.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/ParamServices.h"
#include "project/FileManager.h"

#include <cmath>

using namespace QvTest;
using Quorvel::Data::NData;
using Quorvel::Data::PColor;
using Quorvel::Data::PFloat;
using Quorvel::Renderer::RenderManager;
using QvTest::ExpectPixelNear;

namespace {

// A missing key fails the ASSERT, which leaves only this helper: the calling test runs on with the
// parameter unchanged.
void SetFloat(DataEffect& e, const std::string& key, float v) {
    auto p = e.Get<Quorvel::Data::AnimParam>(key);
    ASSERT_NE(p, nullptr) << key;
    p->Set(v, false);
}
void SetColor(DataEffect& e, const std::string& key, Quorvel::Data::Color c) {
    auto p = e.Get<PColor>(key);
    ASSERT_NE(p, nullptr) << key;
    // Both copies of the colour are written so that they stay in step.
    p->Color = c;
    p->OriColor = c;
}


// The first line at or after `from` that starts with `prefix`; -1 when none.
int Find(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
    // Matches at the start of a line only. The search includes the line at `from`, so passing an
    // earlier result on checks that one line comes no earlier than another.
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<size_t>(i)].rfind(prefix, 0) == 0) return i;
    return -1;
}

} // namespace

// The tree is built, written to a file, read back and only then drawn, so the picture depends on
// what serialization kept and on OnFixRef finding the effects' assets again.
TEST_F(EffectTest, AProjectWithEffectPropsLoadsAndRenders) {
    // Bottom: blue through "shift channels" (red from blue, green full, blue off) = yellow. Right
    // half: red, inverted to cyan, then an effect whose asset is gone.
    auto bottom = FillWith({0, 0, 1, 1}, "_Effect/_ShiftChannels", "Bottom");
    bottom->Get<Quorvel::Data::PEnum>("_take_red_from")->Set(2, false);
    bottom->Get<Quorvel::Data::PEnum>("_take_green_from")->Set(5, false);
    bottom->Get<Quorvel::Data::PEnum>("_take_blue_from")->Set(6, false);
    auto right = FillWith({1, 0, 0, 1}, "_Effect/_AssetStore/_Stylize/_Invert", "Right");
    auto* rightLayer = right->Layer();
    // The centre is at 0.75 and the width is 0.5, so the layer spans 0.5 to 1: pixels 32 to 63 of
    // the 64 across.
    Place(*rightLayer, {0.75f, 0.5f}, {0.5f, 1.0f});
    // The prop is made with a real path first so that it gets its parameters. Only then is the
    // path changed to one that has no asset, as in a project that outlived an effect.
    auto gone = std::make_shared<DataEffect>("_Effect/_AssetStore/_Stylize/_Invert", rightLayer);
    gone->DataPath = "_Effect/_AssetStore/_Stylize/_Retired";
    rightLayer->Props->push_back(gone);

    const fs::path file = fs::temp_directory_path() / ("qv-effects-project-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // read.
    std::ofstream(file) << Engine::Serial::Serialize(*root);
    std::string error;
    auto loaded = Quorvel::Project::FileManager::ReadProjectFile(file, &error);
    // Removed before the result is checked, so a failed load leaves no file behind.
    fs::remove(file);
    ASSERT_NE(loaded, nullptr) << error;
    LogCapture log;
    ASSERT_TRUE(loaded->OnFixRef(&error)) << error;
    EXPECT_TRUE(log.Has("can't load asset effect. maybe version patch failed?_Effect/_AssetStore/_Stylize/_Retired"));
    QvTest::ProjectTree::Adopt(loaded);
    // From here on the test draws the copy that was read back, not the tree built above.
    root = loaded;
    Prepare();
    root->Draw(1.0f, false);

    const auto pic = Picture();
    ExpectPixelNear(Pixel(pic, 8, 32), {255, 255, 0, 255}, 2);
    // Cyan also shows that the prop without an asset leaves the picture alone: a second inversion
    // would have turned it back to red.
    ExpectPixelNear(Pixel(pic, 56, 32), {0, 255, 255, 255}, 2);
    // The prop without asset is still there, with its path and parameters.
    auto props = *root->Children()[1]->Props;
    auto kept = std::dynamic_pointer_cast<DataEffect>(props.back());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->DataPath, "_Effect/_AssetStore/_Stylize/_Retired");
    // No asset describes this parameter any more, yet its saved value must survive loading, or
    // saving again would lose it.
    EXPECT_TRUE(kept->Params.contains("_amount"));
}

// Each row gets its own layer in one tree, and a single draw renders them all. Each layer is then
// judged by its own picture.
TEST_F(EffectTest, SinglePassEffectsChangeThePictureAsDesigned) {
    using Quorvel::Data::Color;
    struct Case {
        const char* what;
        glm::vec4 fill;
        const char* path;
        // Null leaves the effect at the defaults from its asset.
        std::function<void(DataEffect&)> setup;
        std::vector<int> centre;
    };
    // Expected values follow from the fill. The tint ramp uses brightness: 0.2126 * 0.2 + 0.7152 *
    // 0.4 + 0.0722 * 0.6 = 0.372, times 255 is 95, all in red. Desaturated red keeps 0.2126 * 255
    // = 54 in each colour channel. Brightness is added: 0.2 + 0.2 = 0.4 gives 102. The toon steps
    // are thirds: 0.3, 0.6 and 0.9 land on 85, 170 and 255.
    const Case cases[] = {
        {"invert", {1, 0, 0, 1}, "_Effect/_AssetStore/_Stylize/_Invert", nullptr, {0, 255, 255, 255}},
        {"half invert",
         {1, 0, 0, 1},
         "_Effect/_AssetStore/_Stylize/_Invert",
         [](DataEffect& e) { SetFloat(e, "_amount", 0.5f); },
         {128, 128, 128, 255}},
        {"fill colour",
         {1, 0, 0, 1},
         "_Effect/_AssetStore/_Stylize/_FillColor",
         [](DataEffect& e) { SetColor(e, "_color", Color(0, 1, 0, 1)); },
         {0, 255, 0, 255}},
        {"tint ramp",
         {0.2f, 0.4f, 0.6f, 1},
         "_Effect/_Tint",
         [](DataEffect& e) { SetColor(e, "_map_white_to", Color(1, 0, 0, 1)); },
         {95, 0, 0, 255}},
        {"neutral correction", {0.8f, 0.2f, 0.4f, 1}, "_Effect/_BasicCorrection", nullptr, {204, 51, 102, 255}},
        {"desaturated",
         {1, 0, 0, 1},
         "_Effect/_BasicCorrection",
         [](DataEffect& e) { SetFloat(e, "_saturation", -1); },
         {54, 54, 54, 255}},
        {"brighter",
         {0.2f, 0.2f, 0.2f, 1},
         "_Effect/_BasicCorrection",
         [](DataEffect& e) { SetFloat(e, "_brightness", 0.2f); },
         {102, 102, 102, 255}},
        {"dark keyed out", {0.05f, 0.05f, 0.05f, 1}, "_Effect/_LumaKey", nullptr, {-1, -1, -1, 0}},
        {"bright kept by the dark key", {0.9f, 0.9f, 0.9f, 1}, "_Effect/_LumaKey", nullptr, {230, 230, 230, 255}},
        {"bright keyed out",
         {0.9f, 0.9f, 0.9f, 1},
         "_Effect/_LumaKey",
         [](DataEffect& e) { e.Get<Quorvel::Data::PEnum>("_key_type")->Set(1, false); },
         {-1, -1, -1, 0}},
        {"soften keeps a flat colour",
         {0.3f, 0.6f, 0.9f, 1},
         "_Effect/_Soften",
         [](DataEffect& e) { SetFloat(e, "_amount", 3); },
         {77, 153, 230, 255}},
        {"edges of a flat colour",
         {0.3f, 0.6f, 0.9f, 1},
         "_Effect/_AssetStore/_Stylize/_FindEdges",
         nullptr,
         {0, 0, 0, 255}},
        {"relief of a flat colour",
         {0.3f, 0.6f, 0.9f, 1},
         "_Effect/_AssetStore/_Stylize/_Emboss",
         nullptr,
         {128, 128, 128, 255}},
        {"green keyed out", {0.05f, 0.95f, 0.05f, 1}, "_Effect/_ChromaKey", nullptr, {-1, -1, -1, 0}},
        {"red kept by the green key", {0.9f, 0.1f, 0.1f, 1}, "_Effect/_ChromaKey", nullptr, {230, 26, 26, 255}},
        {"toon steps", {0.3f, 0.6f, 0.9f, 1}, "_Effect/_AssetStore/_Stylize/_Toon", nullptr, {85, 170, 255, 255}},
        {"blur keeps a flat colour",
         {0.3f, 0.6f, 0.9f, 1},
         "_Effect/_AssetStore/_Blur/_DirectionalBlur",
         nullptr,
         {77, 153, 230, 255}},
        {"vignette leaves the centre",
         {1, 1, 1, 1},
         "_Effect/_AssetStore/_Stylize/_Vignette",
         nullptr,
         {255, 255, 255, 255}},
    };
    // Points into the table above, which must stay in place until the results have been compared.
    std::vector<std::pair<const Case*, std::shared_ptr<DataEffect>>> made;
    for (const auto& c : cases) {
        auto e = FillWith(c.fill, c.path, c.what);
        // Without this check, rows that expect an unchanged colour, such as the neutral
        // correction, would pass even if their effect had no asset.
        ASSERT_NE(e->AE(), nullptr) << c.path;
        if (c.setup) c.setup(*e);
        made.emplace_back(&c, e);
    }
    Prepare();
    root->Draw(1.0f, false);
    for (const auto& [c, e] : made) {
        SCOPED_TRACE(c->what);
        auto* layer = e->Layer();
        // The layers cover one another in the project's output, so each is read from its own
        // picture.
        const auto pic = OwnPicture(*layer);
        const auto got = Pixel(pic, 32, 32);
        for (size_t k = 0; k < 4; ++k) // -1: any value (the colour of a transparent pixel)
            if (c->centre[k] >= 0) EXPECT_NEAR(got[k], c->centre[k], 2) << "channel " << k;
        // A white centre is also what no effect at all would give. The dark corners show that the
        // vignette was drawn.
        if (std::string(c->what) == "vignette leaves the centre") {
            EXPECT_LT(Pixel(pic, 0, 0)[0], 160);
            EXPECT_LT(Pixel(pic, 63, 63)[0], 160);
        }
    }
}

TEST_F(EffectTest, GeometricEffectsMoveThePicture) {
    // A four-colour gradient fill: red top left, yellow top right, blue bottom left, green bottom right.
    auto gradient = [&](const std::string& name) {
        auto n = Node::New<NodeFill>("_Fill/_Pattern/_4ColorGradient", Quorvel::Data::Color(0, 0, 0, 1));
        n->Name = name;
        root->AddChild(n);
        return n;
    };
    auto plain = gradient("plain");
    auto mirrored = gradient("mirrored");
    mirrored->Props->push_back(std::make_shared<DataEffect>("_Effect/_AssetStore/_Distort/_Mirror", mirrored.get()));
    auto mosaic = gradient("mosaic");
    auto cells = std::make_shared<DataEffect>("_Effect/_AssetStore/_Displacement/_Mosaic", mosaic.get());
    // The value is set before the first draw; the project is 128 wide and previewed at 64, which
    // halves the cell.
    SetFloat(*cells, "_size", 32); // full-size pixels: 16 preview pixels
    mosaic->Props->push_back(cells);
    auto stripes = Node::New<NodeFill>("_Fill/_Pattern/_Stripes", Quorvel::Data::Color(0, 0, 0, 1));
    root->AddChild(stripes);
    // A fill node carries its pattern in Data, not among its Props, so the colour is set there.
    SetColor(*stripes->Data, "_color", Quorvel::Data::Color(0, 0, 0, 1)); // black over the white fill below
    Prepare();
    root->Draw(1.0f, false);

    const auto p = OwnPicture(*plain);
    // Rows are read bottom first.
    EXPECT_GT(Pixel(p, 0, 63)[0], 240); // red top left
    // Yellow at the top right is strong in red too; the low green tells red from yellow. The low
    // red at the bottom right does the same for green.
    EXPECT_LT(Pixel(p, 0, 63)[1], 15);
    EXPECT_GT(Pixel(p, 0, 0)[2], 240);  // blue bottom left
    EXPECT_GT(Pixel(p, 63, 0)[1], 240); // green bottom right
    EXPECT_LT(Pixel(p, 63, 0)[0], 15);

    const auto m = OwnPicture(*mirrored);
    // The left half is reflected onto the right, so column x shows column 63 - x: 63 shows 0 and
    // 40 shows 23. Column 10 lies in the left half and stays as it was.
    ExpectPixelNear(Pixel(m, 63, 63), Pixel(p, 0, 63), 3);
    ExpectPixelNear(Pixel(m, 40, 10), Pixel(p, 23, 10), 3);
    ExpectPixelNear(Pixel(m, 10, 10), Pixel(p, 10, 10), 1);

    const auto c = OwnPicture(*mosaic);
    // One cell covers pixels 16 to 31 in both directions. Its first and last pixels must have one
    // colour, and pixel 15 already belongs to the next cell.
    for (int y : {16, 20, 31})
        for (int x : {16, 25, 31}) ExpectPixelNear(Pixel(c, x, y), Pixel(c, 16, 16), 1);
    EXPECT_NE(Pixel(c, 15, 16), Pixel(c, 16, 16));

    // Black stripes over white, half of every period: half the picture's brightness remains, and
    // most pixels are plainly one or the other.
    const auto s = OwnPicture(*stripes);
    double sum = 0;
    int between = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int v = Pixel(s, x, y)[0];
            sum += v;
            // Counts the pixels that are neither plainly black nor plainly white. The average
            // alone would also accept an even grey; this rules it out.
            if (v > 40 && v < 215) ++between;
        }
    EXPECT_NEAR(sum / (kSize * kSize), 127.5, 13.0);
    EXPECT_LT(between, kSize * kSize / 3);
}

TEST_F(EffectTest, DistortionsBendInsideTheirRadiusOnly) {
    auto gradient = [&](const std::string& path) {
        auto n = Node::New<NodeFill>("_Fill/_Pattern/_4ColorGradient", Quorvel::Data::Color(0, 0, 0, 1));
        root->AddChild(n);
        // An empty path leaves the gradient untouched, as the reference for the others.
        if (!path.empty()) n->Props->push_back(std::make_shared<DataEffect>(path, n.get()));
        return n;
    };
    auto plain = gradient("");
    auto twirl = gradient("_Effect/_AssetStore/_Distort/_Twirl");
    auto bulge = gradient("_Effect/_AssetStore/_Distort/_PinchBulge");
    auto barrel = gradient("_Effect/_AssetStore/_Distort/_LensDistortion");
    auto polar = gradient("_Effect/_AssetStore/_Distort/_PolarCoordinates");
    // White on the right half only, its channels split sideways by 0.05 of the frame (3.2 pixels).
    auto split = FillWith({1, 1, 1, 1}, "_Effect/_AssetStore/_RGB/_ChromaticAberration", "Split");
    SetFloat(*split, "_amount", 0.05f);
    Place(*split->Layer(), {0.75f, 0.5f}, {0.5f, 1.0f});
    // The same half, smeared sideways over 20 full-size pixels (10 here).
    auto smear = FillWith({1, 1, 1, 1}, "_Effect/_AssetStore/_Blur/_DirectionalBlur", "Smear");
    Place(*smear->Layer(), {0.75f, 0.5f}, {0.5f, 1.0f});
    Prepare();
    root->Draw(1.0f, false);

    const auto p = OwnPicture(*plain);
    for (const auto& n : {twirl, bulge}) {
        SCOPED_TRACE(n == twirl ? "twirl" : "bulge");
        const auto d = OwnPicture(*n);
        // Radius 0.5 of the frame height: the corners lie outside, a point between centre and rim moves.
        for (auto [x, y] : {std::pair{0, 0}, {63, 63}, {0, 63}}) ExpectPixelNear(Pixel(d, x, y), Pixel(p, x, y), 1);
        // Sums the change over the three colour channels, since the direction of the shift, and so
        // the channel that changes, differs between the two effects. Pixel (40, 40) is about 11
        // pixels from the centre, well inside the radius of 32.
        int moved = 0;
        for (int c = 0; c < 3; ++c) moved += std::abs(Pixel(d, 40, 40)[c] - Pixel(p, 40, 40)[c]);
        EXPECT_GT(moved, 20);
    }
    // Barrel distortion keeps the centre and pulls the corners in from beyond the picture.
    const auto b = OwnPicture(*barrel);
    ExpectPixelNear(Pixel(b, 32, 32), Pixel(p, 32, 32), 2);
    // Alpha 0 means the corner was looked up outside the source, where there is nothing to show.
    EXPECT_EQ(Pixel(b, 0, 0)[3], 0);
    EXPECT_EQ(Pixel(b, 63, 63)[3], 0);
    // Polar coordinates: the centre shows the bottom row, the middle of the top edge the top row.
    const auto q = OwnPicture(*polar);
    // Blue and green are added because the test doesn't fix which point of the bottom row lands in
    // the centre. Low red is what sets that row apart from the top one.
    EXPECT_GT(Pixel(q, 32, 32)[2] + Pixel(q, 32, 32)[1], 200); // blue to green
    EXPECT_LT(Pixel(q, 32, 32)[0], 40);
    EXPECT_GT(Pixel(q, 32, 63)[0], 200); // red to yellow
    const auto m = OwnPicture(*smear->Layer());
    ExpectPixelNear(Pixel(m, 48, 32), {255, 255, 255, 255}, 2);
    EXPECT_LT(Pixel(m, 26, 32)[3], 8);
    // The edge is at 32 and the smear is 10 pixels wide, so alpha ramps from about 27 to 37. These
    // columns lie on the ramp and must be partly transparent, while 26 is just outside it and 48
    // is fully covered.
    for (int x : {29, 31, 33, 35}) {
        SCOPED_TRACE(x);
        EXPECT_GT(Pixel(m, x, 32)[3], 20);
        EXPECT_LT(Pixel(m, x, 32)[3], 235);
    }
    // The ramp must rise towards the inside of the layer.
    EXPECT_LT(Pixel(m, 30, 32)[3], Pixel(m, 34, 32)[3]);
    const auto s = OwnPicture(*split->Layer());
    // Red is looked up 3.2 pixels to the right and blue 3.2 to the left. At 30, red reads 33.2,
    // inside the white, while green and blue read outside. At 33, red and green read inside, but
    // blue reads 29.8, outside, which leaves yellow. At 48 all three are inside.
    ExpectPixelNear(Pixel(s, 30, 32), {255, 0, 0, 255}, 2);   // left of the edge: red from inside
    ExpectPixelNear(Pixel(s, 33, 32), {255, 255, 0, 255}, 2); // right of it: blue from outside is gone
    ExpectPixelNear(Pixel(s, 48, 32), {255, 255, 255, 255}, 2);
}

// Each search starts where the previous one ended, so the test checks the order of the commands as
// well as their presence. Whatever is set after the blit comes too late for it.
TEST_F(EffectTest, ThePassSetsItsGlobalsBeforeTheEffectRenders) {
    auto e = FillWith({1, 0, 0, 1}, "_Effect/_AssetStore/_Stylize/_Invert");
    Prepare();
    // Tracing starts after Prepare, so the lines come from this one draw.
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(2.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    const auto lines = Lines(trace);
    const int amount = Find(lines, "SetGlobalFloat _amount = 1.000000");
    ASSERT_GE(amount, 0) << trace;
    const int mask = Find(lines, "SetGlobalInt _use_inner_mask = 0", amount);
    const int src = Find(lines, "SetGlobalTexture _SourceTex = ", mask);
    // The resolution is the project's full 128, although the preview target is 64 wide.
    const int res = Find(lines, "SetGlobalVector _resolution = (128,128,0,0)", src);
    const int node = Find(lines, "SetGlobalVector _node_size = (1,1,0,0)", res);
    const int cur = Find(lines, "SetGlobalFloat _cur_time = 2.000000", node);
    const float fps = Quorvel::ProjectConfig::Instance().FPS();
    char prev[64];
    // The expected _prev_time is one frame above the current time: at 25 frames per second,
    // 2.040000. The format writes six decimals, as the trace does for floats.
    std::snprintf(prev, sizeof prev, "SetGlobalFloat _prev_time = %f", 2.0f + 1.0f / fps);
    const int prevAt = Find(lines, prev, cur);
    const int ratio = Find(lines, "SetGlobalVector _viewport_ratio = ", prevAt);
    const int blit = Find(lines, "Blit ", ratio);
    for (int at : {mask, src, res, node, cur, prevAt, ratio, blit}) EXPECT_GE(at, 0) << trace;
    // The next lines index the trace with this value, so the test must stop here if there was no
    // blit.
    ASSERT_GE(blit, 0);
    EXPECT_NE(lines[static_cast<size_t>(blit)].find("mat Quorvel/Effects/_Invert pass 0"), std::string::npos);
    const glm::vec2 r = e->Layer()->Transform()->GetViewportFixRatio(false);
    // Vectors appear in the trace without padded decimals, as in (1,1,0,0), so the expected text
    // is built with a stream and not with %f.
    std::ostringstream want;
    want << "SetGlobalVector _viewport_ratio = (" << r.x << "," << r.y << ",0,0)";
    EXPECT_EQ(lines[static_cast<size_t>(ratio)], want.str());
    // No texture wrap for this effect, and no mask drawn.
    EXPECT_EQ(Find(lines, "SetGlobalTexture _SourceTexMirror"), -1);
    EXPECT_EQ(Find(lines, "SetGlobalTexture _Mask"), -1);
}

TEST_F(EffectTest, TheInnerMaskConfinesTheEffect) {
    float coverage = 0;
    int begins = 0;
    // Replaces the hook that draws the mask. It records into the shared command buffer and returns
    // the name of the temporary target, which the pass then binds as _Mask and releases. The
    // lambda refers to locals of this test, so it must not run after the test body; TearDown
    // resets the hooks.
    Quorvel::Data::EffectMaskHooks::Get().Begin = [&](NData&, const Engine::RenderTargetIdentifier&) {
        ++begins;
        auto& cmd = *RenderManager::SharedCommandBuffer;
        cmd.GetTemporaryRT("test_mask", kSize, kSize);
        cmd.SetRenderTarget("test_mask");
        // The mask's coverage is carried in alpha. A plain clear is enough, as the test needs only
        // all or nothing.
        cmd.ClearRenderTarget(false, true, glm::vec4(0, 0, 0, coverage));
        return std::string("test_mask");
    };
    auto covered = FillWith({1, 0, 0, 1}, "_Effect/_AssetStore/_Stylize/_Invert", "Covered");
    covered->UseMask = true;
    covered->SetMask(std::make_shared<NData>(covered->Node));
    auto key = FillWith({1, 0, 0, 1}, "_Effect/_ChromaKey", "Key"); // offers no mask: never drawn
    key->UseMask = true;
    key->SetMask(std::make_shared<NData>(key->Node));
    Prepare();
    // Coverage 0 must leave the fill red, and coverage 1 must let the inversion through
    // everywhere, giving cyan.
    for (float c : {0.0f, 1.0f}) {
        SCOPED_TRACE(c);
        coverage = c;
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(1.0f, false);
        const auto lines = Lines(Quorvel::Renderer::RenderTrace::Stop());
        EXPECT_GE(Find(lines, "SetGlobalTexture _Mask = test_mask"), 0);
        // A target that was never released would stay allocated after the pass.
        EXPECT_GE(Find(lines, "ReleaseTemporaryRT test_mask"), 0);
        const auto pic = OwnPicture(*covered->Layer());
        ExpectPixelNear(Pixel(pic, 32, 32),
                        c > 0 ? std::vector<int>{0, 255, 255, 255} : std::vector<int>{255, 0, 0, 255}, 2);
    }
    // Two draws with one mask each. If the key effect had its mask drawn as well, the count would
    // be 4.
    EXPECT_EQ(begins, 2);
}

TEST_F(EffectTest, ThumbnailsAre128SquarePicturesOfTheEffect) {
    auto layer = Fill(root, {1, 0, 0, 1}, "L");
    Prepare();
    auto source = QvTest::FilledTarget(64, 64, {1, 0, 0, 1});
    auto checker = QvTest::FilledTarget(2, 2, {0, 0, 1, 1});
    auto& tree = Quorvel::Data::ParamServices::Get().Tree;
    // The services are shared by the whole process, so the checker is kept here and put back at
    // the end.
    auto savedChecker = tree.Checker;
    // Blue differs from the red source, so the pixels show which of the two an effect was drawn
    // over.
    tree.Checker = [&] { return std::shared_ptr<Engine::Texture>(checker); };
    auto thumbnail = [&](const std::string& path) {
        // The effect only refers to the layer and is never added to its Props, so the tree stays
        // as it was.
        DataEffect e(path, layer.get());
        auto preview = RenderManager::CreateRT(128, 128);
        Engine::Graphics::SetRenderTarget(preview);
        // Green comes neither from the source nor from the checker, so a thumbnail that was never
        // drawn can be recognised.
        Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(0, 1, 0, 1));
        RenderManager::BeginRender();
        e.AE()->RenderToPreview(source, preview);
        RenderManager::EndRender();
        EXPECT_EQ(preview->Width(), 128);
        EXPECT_EQ(preview->Height(), 128);
        // Read only after EndRender, once the drawing is finished.
        return preview->ReadRGBA8();
    };
    auto invert = thumbnail("_Effect/_AssetStore/_Stylize/_Invert");
    for (auto [x, y] : {std::pair{0, 0}, {64, 64}, {127, 127}})
        ExpectPixelNear(QvTest::PixelAt(invert, 128, x, y), {0, 255, 255, 255}, 1);

    // A fill effect is drawn over the checker, not over the layer.
    auto stripes = thumbnail("_Fill/_Pattern/_Stripes");
    int white = 0, blue = 0, other = 0;
    for (int i = 0; i < 128 * 128; ++i) {
        const auto px = QvTest::PixelAt(stripes, 128, i % 128, i / 128);
        // A white stripe is high in red and blue, and the checker is high in blue only. The red
        // source would count as `other`, as would blended stripe edges, which is why that count
        // must stay under an eighth.
        if (px[0] > 200 && px[2] > 200) ++white;
        else if (px[0] < 55 && px[2] > 200) ++blue;
        else ++other;
    }
    EXPECT_GT(white, 128 * 128 / 3);
    EXPECT_GT(blue, 128 * 128 / 3);
    EXPECT_LT(other, 128 * 128 / 8);

    // On Android two assets draw no thumbnail at all.
    TempAssets tmp;
    // The asset uses the inverting shader, so if it is drawn at all the red source comes out cyan.
    tmp.Asset("_Effect/_AssetStore/_Test/_Coin", R"({"Shader":"Quorvel/Effects/_Invert"})");
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Android);
    auto coin = thumbnail("_Effect/_AssetStore/_Test/_Coin");
    // The platform is put back as soon as the thumbnail is made, so the setting doesn't reach the
    // code below.
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    // Still the green of the clear: nothing was drawn over it.
    ExpectPixelNear(QvTest::PixelAt(coin, 128, 64, 64), {0, 255, 0, 255}, 1);
    // The same asset and source now give cyan, so only the platform made the difference.
    auto coinHere = thumbnail("_Effect/_AssetStore/_Test/_Coin");
    ExpectPixelNear(QvTest::PixelAt(coinHere, 128, 64, 64), {0, 255, 255, 255}, 1);
    // The replacement refers to a local of this test, so it must be gone before the test returns.
    tree.Checker = savedChecker;
}
