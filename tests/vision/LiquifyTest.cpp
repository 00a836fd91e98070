#include "support/ImageAsset.h"
#include "draw/DrawFixture.h"
#include "media/QVAssetImage.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "ops/OPManager.h"
#include "vision/paint/DataPainter.h"

#include <cmath>

using namespace Quorvel::Data;

namespace {

// A layer whose picture is a ramp: red 4 x column, so a sampled red tells the column it came from.
class LiquifyTest : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        Quorvel::Ops::OPManager::Main().Reset();
        auto image = QvTest::ImageAsset(QvTest::kW, QvTest::kH, [](int x, int) {
            return glm::u8vec4(static_cast<std::uint8_t>(4 * x), 0, 0, 255);
        });
        layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaImage>(image);
        layer->TimeLine->Duration = layer->TimeLine->End = 10.0f;
        root->AddChild(layer);
        liquify = std::make_shared<DataLiquify>(layer.get());
        layer->Props->push_back(liquify);
        liquify->OnAddedOrRemoved(true);
        Prepare();
    }
    void TearDown() override {
        Quorvel::Ops::OPManager::Main().Reset();
        QvTest::DrawTest::TearDown();
    }
    void Stroke(glm::vec2 from, glm::vec2 to, int events = 20) {
        liquify->BeginPaint(0.0f, from.x, from.y);
        for (int i = 1; i <= events; ++i) {
            const glm::vec2 p = from + (to - from) * (static_cast<float>(i) / events);
            liquify->Paint(p.x, p.y, true);
        }
        liquify->EndPaint();
        Quorvel::Ops::OPManager::Main().RunAll();
    }
    int Red() {
        root->Draw(0.0f, false);
        return OutPixel(QvTest::kW / 2, QvTest::kH / 2)[0];
    }
    const std::uint8_t* CentreTexel() const {
        const auto& c = liquify->Canvas();
        return c.At((c.Width() - 1) / 2, (c.Height() - 1) / 2);
    }
    std::shared_ptr<Quorvel::Logic::NodeMediaImage> layer;
    std::shared_ptr<DataLiquify> liquify;
};

TEST_F(LiquifyTest, APushMovesThePictureByTheDistanceAsked) {
    // The canvas is 128 x 72 (the project's full size); the brush 0.3 of 400/1280 of it.
    EXPECT_EQ(liquify->Canvas().Width(), 128);
    const std::uint8_t neutral[4] = {128, 128, 0, 255};
    EXPECT_TRUE(std::equal(neutral, neutral + 4, CentreTexel()));
    const int plain = Red();
    EXPECT_NEAR(plain, 4 * (QvTest::kW / 2), 2); // no strokes: unchanged

    liquify->Get<PFloat>("_strength")->Set(1.0f, false);
    for (int k = 0; k < 6; ++k) Stroke({0.3f, 0.5f}, {0.7f, 0.5f});
    const std::uint8_t* t = CentreTexel();
    EXPECT_GT(t[0], 150); // dragged towards +x
    EXPECT_NEAR(t[1], 128, 1);
    // Content moves by (R / 255 - 0.5) x strength of the layer's width: the centre now shows a
    // colour from further left.
    const float expected = (t[0] / 255.0f - 0.5f) * QvTest::kW;
    const float moved = (plain - Red()) / 4.0f;
    EXPECT_GT(expected, 2.0f);
    EXPECT_NEAR(moved, expected, 0.6f);
    // Half the strength, half the distance.
    liquify->Get<PFloat>("_strength")->Set(0.5f, false);
    EXPECT_NEAR((plain - Red()) / 4.0f, expected / 2.0f, 0.6f);

    // Undo of every stroke gives the untouched canvas back; the layer draws unchanged.
    for (int k = 0; k < 6; ++k) {
        Quorvel::Ops::OPManager::Main().Undo();
        Quorvel::Ops::OPManager::Main().RunAll();
    }
    liquify = std::dynamic_pointer_cast<DataLiquify>(layer->Props->back());
    ASSERT_TRUE(liquify);
    liquify->Restore();
    // The undo copy is taken before the stroke is added, so nothing of the strokes stays.
    EXPECT_TRUE(liquify->Strokes.empty());
    EXPECT_TRUE(std::equal(neutral, neutral + 4, CentreTexel()));
    EXPECT_NEAR(Red(), plain, 1);
}

TEST_F(LiquifyTest, EraseOffsetAndSpacing) {
    Stroke({0.3f, 0.5f}, {0.7f, 0.5f});
    EXPECT_NE(CentreTexel()[0], 128);
    // An erase tap at full intensity through the centre restores the zero vector there.
    liquify->Get<PBool>("_brush/_erase")->SetBoolean(true);
    liquify->BeginPaint(0.0f, 0.5f, 0.5f);
    liquify->Paint(0.5f, 0.5f, false);
    liquify->EndPaint();
    EXPECT_EQ(CentreTexel()[0], 128);
    EXPECT_EQ(CentreTexel()[1], 128);

    // With "_offset" (0.25, 0) a stroke at layer point (0.75, 0.9) lands at the canvas's middle.
    liquify->Get<PBool>("_brush/_erase")->SetBoolean(false);
    liquify->Get<PVector2>("_offset")->Set(glm::vec2(0.25f, 0.0f), false);
    liquify->Get<PFloat>("_brush/_size")->Set(0.1f, false); // 4 canvas pixels
    liquify->Get<PEnum>("_brush/_type")->Set(1.0f, false);  // bulge: a tap writes around its centre
    liquify->BeginPaint(0.0f, 0.75f, 0.9f);
    liquify->Paint(0.75f, 0.9f, false);
    liquify->EndPaint();
    const auto& c = liquify->Canvas();
    const int mid = (c.Width() - 1) / 2;
    const int row = static_cast<int>(0.9f * static_cast<float>(c.Height() - 1));
    EXPECT_NE(c.At(mid + 1, row)[0], 128);
    EXPECT_EQ(c.At(mid + 30, row)[0], 128);

    // Pressure sets the spacing: 1 gives 0.1 (a step of 0.05 of the brush diagonal), 0 gives 2.
    for (float pressure : {1.0f, 0.0f}) {
        liquify->Get<PFloat>("_brush/_pressure")->Set(pressure, false);
        liquify->BeginPaint(0.0f, 0.5f, 0.5f);
        EXPECT_FLOAT_EQ(liquify->Strokes.back()->Spacing, pressure == 1.0f ? 0.1f : 2.0f);
        liquify->EndPaint();
    }
}

} // namespace
