// The loupe: where it goes for a finger in each layout, the eyedropper's pixel patch, the
// enlarged patch of a render target, and hiding under a second finger.
#include "ShellFixture.h"
#include "support/Gpu.h"

#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/ui/Image.h"
#include "ui/viewport/UIScreenMagnifier.h"

namespace {

using Quorvel::UI::UIScreenMagnifier;

// The y axis points up, so "above" adds to y. Portrait centres the loupe at x = 300 and moves it
// by po, about 352.9, so a finger at y 300 puts it at 652.9. In a landscape pane the centre stays
// half a loupe (90) inside the screen: x at most 1600 - 90 = 1510 and y at most 900 - 90 = 810.
TEST(MagnifierPlace, KeepsTheLoupeOffTheFingerAndOnScreen) {
    const glm::vec2 portrait(600, 1000), landscape(1600, 900), loupe(180, 180);
    // The vertical distance from the finger is the screen's shorter side over 1.7 in portrait, and
    // over 3 for the landscape eyedropper, here 300.
    const float po = 600 / 1.7f, lo = 900 / 3.0f;
    struct {
        const char* name;
        glm::vec2 screen, finger;
        bool landscape, full, fromTex;
        float paneX;
        glm::vec2 at;
    } cases[] = {
        {"portrait, finger low: above it", portrait, {100, 300}, false, false, false, 0, {300, 300 + po}},
        {"portrait, finger high: below it", portrait, {500, 900}, false, false, false, 0, {300, 900 - po}},
        {"portrait, finger near the top edge", portrait, {50, 990}, false, false, false, 0, {300, 990 - po}},
        {"portrait, finger at the very bottom", portrait, {50, 2}, false, false, false, 0, {300, 2 + po}},
        {"landscape pane: beside, same height", landscape, {1000, 450}, true, false, false, 1150, {1150, 450}},
        {"landscape pane: kept inside the top", landscape, {1000, 880}, true, false, false, 1150, {1150, 810}},
        {"landscape pane near the right edge", landscape, {1000, 450}, true, false, false, 1580, {1510, 450}},
        {"full screen, finger right: left edge", landscape, {1200, 450}, true, true, false, 0, {90, 450}},
        {"full screen, finger left: right edge", landscape, {200, 450}, true, true, false, 0, {1510, 450}},
        {"full screen, within a sixth of the centre", landscape, {600, 450}, true, true, false, 0, {90, 450}},
        {"eyedropper: above or below, y not clamped",
         landscape,
         {1000, 850},
         true,
         false,
         true,
         1150,
         {1150, 850 - lo}},
        {"eyedropper in full screen keeps the pane rule",
         landscape,
         {1000, 100},
         true,
         true,
         true,
         1150,
         {1150, 100 + lo}},
    };
    for (const auto& c : cases) {
        const glm::vec2 at = UIScreenMagnifier::Place(c.finger, c.screen, loupe, c.landscape, c.full, c.paneX,
                                                      c.fromTex);
        EXPECT_NEAR(at.x, c.at.x, 0.01f) << c.name;
        EXPECT_NEAR(at.y, c.at.y, 0.01f) << c.name;
    }
}

// Red holds the column and green the row, so a pixel read back tells which source pixel it came
// from. This works only for sizes up to 256, as the values are cut to 8 bits.
std::shared_ptr<Engine::Texture2D> Gradient(int w, int h) {
    auto tex = Engine::Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t px[4] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200, 255};
            tex->SetPixel32(x, y, px);
        }
    return tex;
}

TEST(MagnifierPatch, CopiesFiftyPixelsAroundTheCentreAndBlackOutside) {
    auto src = Gradient(120, 80);
    auto dst = Engine::Texture2D::Create(UIScreenMagnifier::ZOOM_PIXELS, UIScreenMagnifier::ZOOM_PIXELS);
    std::uint8_t px[4];
    // The patch starts 25 pixels before the truncated centre: 60 - 25 = 35 and 40 - 25 = 15. Its
    // last pixel is 49 further on, at (84, 64). Rounding 60.7 up to 61 would shift the red values
    // by one.
    UIScreenMagnifier::CopyPatch(*src, glm::vec2(60.7f, 40.2f), *dst); // truncated to (60, 40)
    dst->GetPixel32(0, 0, px);
    EXPECT_EQ(px[0], 35);
    EXPECT_EQ(px[1], 15);
    dst->GetPixel32(49, 49, px);
    EXPECT_EQ(px[0], 84);
    EXPECT_EQ(px[1], 64);

    // With the centre at (0, 0), patch pixel p shows source pixel p - 25. So (24, 40) asks for x =
    // -1, (40, 24) for y = -1 and (24, 24) for both, and one coordinate outside is enough to give
    // opaque black.
    UIScreenMagnifier::CopyPatch(*src, glm::vec2(0.0f), *dst);
    for (glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(24, 40), glm::ivec2(40, 24), glm::ivec2(24, 24)}) {
        dst->GetPixel32(p.x, p.y, px);
        EXPECT_TRUE(px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 255) << p.x << "," << p.y;
    }
    dst->GetPixel32(25, 25, px);
    // Red and green are 0 at the source's origin, so only the constant blue tells it from the
    // black outside.
    EXPECT_EQ(px[2], 200) << "the centre pixel is the image's (0, 0)";
    EXPECT_EQ(px[0], 0);
}

// Only the test that shows a loupe needs the shell; placement and patch copying are static calls
// that do without it.
class MagnifierTest : public QvTest::ShellTest {};

TEST_F(MagnifierTest, RenderTargetLoupeShowsTheEnlargedPatchAndASecondFingerHidesIt) {
    if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    auto src = Gradient(200, 200);
    src->Apply();
    UIScreenMagnifier* loupe = UIScreenMagnifier::Instance();
    ASSERT_NE(loupe, nullptr);
    // The second argument is a fraction of the source, so 0.5 of 200 is pixel 100. The third is
    // the finger's place on the screen.
    loupe->ShowRT(src, glm::vec2(0.5f, 0.5f), glm::vec2(600, 300));
    EXPECT_TRUE(loupe->Shown());
    auto rt = std::dynamic_pointer_cast<Engine::RenderTexture>(loupe->Preview->texture);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->Width(), UIScreenMagnifier::ZoomRTSize);
    const std::vector<std::uint8_t> px = rt->ReadRGBA8();
    // Four bytes per pixel, row after row. The lambda returns a pointer into px, so px must stay
    // alive and unchanged while it is used.
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * rt->Width() + x) * 4]; };
    // 50 source pixels (75..125) over 128: the corners read about 75 and 125, the centre 100.
    EXPECT_NEAR(at(0, 0)[0], 75, 2);
    EXPECT_NEAR(at(127, 127)[1], 125, 2);
    EXPECT_NEAR(at(64, 64)[0], 100, 2);
    const glm::vec2 centre = Engine::UI::RectOf(loupe->Owner())->WorldRect().Center();
    EXPECT_NEAR(centre.x, 400, 0.5f) << "landscape without an editor: the screen's centre";
    EXPECT_NEAR(centre.y, 300, 0.5f);
    ui->Step();
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("magnifier.png"), glm::vec4(0.2f, 0.2f, 0.25f, 1.0f)));

    // rt still points at the first call's target, so reading the new patch through it also relies
    // on ShowRT drawing into the same render texture again.
    loupe->ShowRT(src, glm::vec2(0.0f), glm::vec2(600, 300));
    const std::vector<std::uint8_t> edge = rt->ReadRGBA8();
    EXPECT_EQ(edge[0] + edge[1] + edge[2], 0) << "outside the source is black";
    EXPECT_EQ(edge[3], 255);

    ui->Touch(0, glm::vec2(300, 300), true);
    ui->Step();
    EXPECT_TRUE(loupe->Shown()) << "one finger keeps it";
    ui->Touch(1, glm::vec2(500, 300), true);
    ui->Step();
    EXPECT_FALSE(loupe->Shown()) << "two fingers hide it";
    // Both fingers are lifted, and a frame run, so that no touch is left held when the test ends.
    ui->Touch(1, glm::vec2(500, 300), false);
    ui->Touch(0, glm::vec2(300, 300), false);
    ui->Step();
}

} // namespace
