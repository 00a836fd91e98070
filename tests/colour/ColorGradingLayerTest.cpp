// A grading prop in a layer's pass sequence: the layer is drawn, baked and graded in one frame.
#include "draw/DrawFixture.h"

#include "model/params/PFloat.h"
#include "ops/OPNewProp.h"
#include "props/colour/DataColorGrading.h"

using namespace QvTest;
using Quorvel::Data::DataColorGrading;

TEST_F(DrawTest, AGradingPropGradesItsLayerInThePassSequence) {
    auto layer = Fill(root, {0.8f, 0.2f, 0.2f, 1}, "Red");
    auto grading = std::make_shared<DataColorGrading>(layer.get());
    // Full desaturation gives a result that is easy to check: the red fill must come out with
    // three nearly equal channels, whatever the exact grey is.
    grading->Get<Quorvel::Data::PFloat>("_tone/_saturation")->Set(-100.0f, false);
    layer->Props->push_back(grading);
    grading->OnAddedOrRemoved(true);
    Prepare();
    root->Draw(1.0f, false);

    const auto px = OutPixel(kW / 2, kH / 2);
    EXPECT_LE(std::abs(px[0] - px[1]), 2) << px[0] << " " << px[1] << " " << px[2];
    EXPECT_LE(std::abs(px[1] - px[2]), 2);
    // Black would also have equal channels, so this lower bound shows that the layer was really
    // drawn.
    EXPECT_GT(px[0], 40);
    EXPECT_EQ(px[3], 255);
    EXPECT_TRUE(grading->InternalLogLut()) << "baked while the layer drew";

    // Hidden, the prop leaves the layer as it is.
    grading->Hided = true;
    // The same prepared tree is drawn again with only the flag changed. The expected 204 and 51
    // are the fill's 0.8 and 0.2 times 255.
    root->Draw(1.0f, false);
    const auto plain = OutPixel(kW / 2, kH / 2);
    QvTest::ExpectPixelNear(plain, {204, 51, 51, 255}, 2);
}

TEST_F(DrawTest, TheNewPropMenuEntryAddsAGradingProp) {
    auto layer = Fill(root, {0.2f, 0.4f, 0.6f, 1}, "Blue");
    // The count is taken before Begin, which does the insertion, so the test holds even if a new
    // layer already carries props.
    const size_t before = layer->Props->size();
    Quorvel::Ops::OPNewProp op(layer, "_NewProp/_ColorCorrection/_ColorGrading");
    op.Begin();
    auto made = std::dynamic_pointer_cast<DataColorGrading>(op.Created());
    ASSERT_TRUE(made);
    EXPECT_EQ(layer->Props->size(), before + 1);
    EXPECT_EQ(made->Node, layer.get());
    EXPECT_EQ(Quorvel::Ops::OPNewProp::EffectPathOfMenu("_NewProp/_ColorCorrection/_ColorGrading"), "");
}
