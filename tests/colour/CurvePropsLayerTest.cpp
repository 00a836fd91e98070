// The curve props in a layer: the new-prop menu makes them, and the layer's pass sequence applies them.
#include "draw/DrawFixture.h"

#include "model/params/PList.h"
#include "ops/OPNewProp.h"
#include "props/colour/DataColorCurve.h"
#include "props/colour/DataHSLAdjust.h"
#include "props/colour/DataHSLCurve.h"

using namespace QvTest;
using namespace Quorvel::Data;

// One red layer is taken through both steps: the menu operation makes a prop of each curve kind on
// it, and the picture is read back from the root's output. The first draw, with nothing edited,
// must leave the fill's colour. The second follows a change to the points of the curve prop kept
// from the loop and must show that change alone.
TEST_F(DrawTest, TheNewPropMenuMakesTheCurvePropsAndTheLayerDrawsThroughThem) {
    auto layer = Fill(root, {0.8f, 0.2f, 0.2f, 1}, "Red");
    struct Case {
        const char* path;
        std::function<bool(const std::shared_ptr<NData>&)> kind;
    };
    const Case cases[] = {
        {"_NewProp/_ColorCorrection/_ColorCurve",
         [](const auto& p) { return !!std::dynamic_pointer_cast<DataColorCurve>(p); }},
        {"_NewProp/_ColorCorrection/_HSLCurve",
         [](const auto& p) { return !!std::dynamic_pointer_cast<DataHSLCurve>(p); }},
        {"_NewProp/_ColorCorrection/_HSLAdjust",
         [](const auto& p) { return !!std::dynamic_pointer_cast<DataHSLAdjust>(p); }},
    };
    std::shared_ptr<DataColorCurve> curve;
    for (const auto& c : cases) {
        Quorvel::Ops::OPNewProp op(layer, c.path);
        op.Begin();
        auto made = op.Created();
        ASSERT_TRUE(made) << c.path;
        EXPECT_TRUE(c.kind(made)) << c.path;
        EXPECT_EQ(made->Node, layer.get());
        EXPECT_EQ(Quorvel::Ops::OPNewProp::EffectPathOfMenu(c.path), "");
        // Only the first case yields this type, so the prop edited further down is the one made
        // there.
        if (!curve) curve = std::dynamic_pointer_cast<DataColorCurve>(made);
    }
    Prepare();
    root->Draw(1.0f, false);
    // The fill's 0.8 and 0.2 come out as 204 and 51 of 255.
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {204, 51, 51, 255}, 2);

    // An inverted red curve turns the red layer dark in red.
    auto red = curve->Get<PList>("_colorcurve_points_r");
    red->Get<PVector2>("point1")->Set(glm::vec2(0, 1), false);
    red->Get<PVector2>("point2")->Set(glm::vec2(1, 0), false);
    root->Draw(1.0f, false);
    // Inverted, red 0.8 becomes 1 - 0.8 = 0.2, which is 51; green and blue were 51 already.
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {51, 51, 51, 255}, 2);
}
