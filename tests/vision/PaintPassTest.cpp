#include "draw/DrawFixture.h"
#include "model/params/PBool.h"
#include "vision/paint/DataPaint.h"
#include "vision/paint/DataRotoBrush.h"

using namespace Quorvel::Data;

namespace {

// The passes of the painting props drawn for real.
class PaintPassTest : public QvTest::DrawTest {};

TEST_F(PaintPassTest, ForegroundIsRedEraseIsGreenAndNothingIsUndone) {
    SetResolution(1920, 1080);
    auto fill = Fill(root, {0.0f, 0.0f, 1.0f, 1.0f}, "Fill");
    auto roto = std::make_shared<DataRotoBrush>(fill.get());
    fill->Props->push_back(roto);
    const auto& c = roto->Canvas();
    ASSERT_EQ(c.Width(), 1920);
    auto px = [&](int x, int y) { return std::vector<int>(c.At(x, y), c.At(x, y) + 4); };
    EXPECT_EQ(px(5, 5), (std::vector<int>{0, 0, 0, 255}));
    // A tap at the default size paints a red disc of radius 15 (1920 / 1280 x 0.1 x 100).
    roto->BeginPaint(0.0f, 0.5f, 0.5f);
    roto->Paint(0.5f, 0.5f, false);
    roto->EndPaint();
    int cx = 0, cy = 0;
    c.Centre({0.0f, 0.0f}, cx, cy);
    EXPECT_EQ(px(cx + 15, cy), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(px(cx + 17, cy), (std::vector<int>{0, 0, 0, 255}));
    // An erase stroke over it turns the pixels green, not black.
    roto->Get<PBool>("_erase")->SetBoolean(true);
    roto->BeginPaint(0.0f, 0.5f, 0.5f);
    roto->Paint(0.5f, 0.5f, false);
    roto->EndPaint();
    EXPECT_EQ(px(cx, cy), (std::vector<int>{0, 255, 0, 255}));
    ASSERT_EQ(roto->Strokes.size(), 2u);
    EXPECT_EQ(roto->Strokes[1]->Type, 1);
    // Rebuilt from its strokes, the canvas is the same.
    const auto painted = c.Texels();
    roto->ResetResolution();
    EXPECT_EQ(c.Texels(), painted);
}

TEST_F(PaintPassTest, WithoutALearnedMaskTheLayerIsUnchanged) {
    auto fill = Fill(root, {0.0f, 0.0f, 1.0f, 1.0f}, "Fill");
    auto roto = std::make_shared<DataRotoBrush>(fill.get());
    fill->Props->push_back(roto);
    Prepare();
    root->Draw(0.0f, false);
    QvTest::ExpectPixelNear(OutPixel(QvTest::kW / 2, QvTest::kH / 2), {0, 0, 255, 255}, 1);
    // A learned mask cuts the layer where it is empty.
    auto mask = Engine::Texture2D::Create(2, 1, Engine::TextureFormat::RGBA8);
    const std::uint8_t px[8] = {255, 0, 0, 255, 0, 0, 0, 255}; // left half kept
    mask->LoadRawData(px, sizeof px);
    mask->Apply();
    roto->RotoMask = mask;
    root->Draw(0.0f, false);
    QvTest::ExpectPixelNear(OutPixel(4, QvTest::kH / 2), {0, 0, 255, 255}, 1);
    QvTest::ExpectPixelNear(OutPixel(QvTest::kW - 4, QvTest::kH / 2), {0, 0, 0, 255}, 1);
}

TEST_F(PaintPassTest, APaintCanvasInTheLayersListReplacesItsPicture) {
    auto fill = Fill(root, {0.0f, 0.0f, 1.0f, 1.0f}, "Fill");
    auto paint = std::make_shared<DataPaint>(fill.get(), 10.0f);
    fill->Props->push_back(paint);
    paint->BeginPaint(0.0f, 0.5f, 0.5f, false);
    paint->Paint(0.5f, 0.5f, false);
    paint->EndPaint();
    Prepare();
    root->Draw(0.0f, false);
    QvTest::ExpectPixelNear(OutPixel(QvTest::kW / 2, QvTest::kH / 2), {255, 255, 255, 255}, 2);
    QvTest::ExpectPixelNear(OutPixel(3, 3), {0, 0, 0, 255}, 1); // unpainted: transparent over black
}

} // namespace
