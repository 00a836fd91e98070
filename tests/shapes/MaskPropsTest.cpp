// The clipping mask and the colour key cutting a layer through the real draw cycle.
#include "draw/DrawFixture.h"

#include "engine/serial/Serializer.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "ops/OPNewProp.h"
#include "props/shapes/DataClippingMask.h"
#include "props/shapes/DataColorMask.h"
#include "props/shapes/DataHumanClip.h"
#include "props/shapes/DataShape2.h"
#include "props/shapes/DataShapeSplit.h"
#include "project/FileManager.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace QvTest;
using Quorvel::Data::DataClippingMask;
using Quorvel::Data::DataColorMask;

namespace {

// Draws small layer stacks and reads pixels back, to check what a clipping mask, a colour key and
// two legacy props do to a layer. Each test builds its layers under the root, attaches a prop,
// calls Prepare once and then draws; later parameter changes need only another draw. Two readings
// are used: the alpha of a layer's own picture shows what was cut from it, and the output pixel
// shows the stack as composed. Switches are set to 1 for on and -1 for off.
class MaskPropsTest : public DrawTest {
protected:
    // A white rectangle over the middle half of the canvas, as the bottom layer.
    void RectangleBelow() {
        auto below = Node::New<Quorvel::Logic::NodeShape2>(Quorvel::Logic::NodeShape2::EType{});
        below->Name = "Below";
        root->AddChild(below);
        auto shape = std::dynamic_pointer_cast<Quorvel::Data::DataShape2>(below->Props->front());
        shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(1.0f, false);
        shape->Get<Quorvel::Data::PVector2>("_size")->Set(glm::vec2(0.5f, 0.25f), false);
    }
    // The alpha of a layer's own picture after its passes (and its clipping).
    static int AlphaOf(const Node& layer, int x, int y) { return QvTest::PixelAt(layer.RT->ReadRGBA8(), kW, x, y)[3]; }
};

} // namespace

TEST_F(MaskPropsTest, AClippingMaskKeepsTheLayerWhereTheLayersBelowAreSet) {
    RectangleBelow();
    auto red = Fill(root, {1, 0, 0, 1}, "Red");
    Quorvel::Ops::OPNewProp op(red, DataClippingMask::kMenuPath);
    // Run directly and not through the queue, so the new prop can be taken from the operation on
    // the next line.
    op.Begin();
    auto clip = std::dynamic_pointer_cast<DataClippingMask>(op.Created());
    ASSERT_TRUE(clip);
    ASSERT_TRUE(red->IsClippingMask());
    Prepare();
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {255, 0, 0, 255}, 2);
    EXPECT_EQ(AlphaOf(*red, 2, 2), 0) << "nothing below: clipped away";
    // Black in the output as well: the red is really gone from the composed picture, not just from
    // the layer's alpha.
    EXPECT_EQ(OutPixel(2, 2)[0], 0);

    auto invert = clip->Get<Quorvel::Data::PBool>("_clipping_invert");
    invert->Set(1.0f, false);
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(2, 2), {255, 0, 0, 255}, 2);
    // Inverted, the red is cut out where the rectangle lies, so the white below shows through.
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {255, 255, 255, 255}, 2);
    // Switched off again (stored as -1): not inverted.
    invert->Set(-1.0f, false);
    root->Draw(1.0f, false);
    EXPECT_EQ(AlphaOf(*red, 2, 2), 0);

    // With the mask disabled the corner is red again, although nothing lies below it there.
    clip->Get<Quorvel::Data::PBool>("_clipping_enabled")->Set(-1.0f, false);
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(2, 2), {255, 0, 0, 255}, 2);
}

// With no layer below there is nothing to clip against. Treating that as an empty mask would clear
// the whole layer, so the corner must stay red.
TEST_F(MaskPropsTest, AClippingMaskOnTheBottomLayerHasNoEffect) {
    auto red = Fill(root, {1, 0, 0, 1}, "Red");
    red->Props->push_back(std::make_shared<DataClippingMask>(red.get()));
    Prepare();
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(2, 2), {255, 0, 0, 255}, 2);
}

TEST_F(MaskPropsTest, AColourKeyKeepsOnlyThePickedColour) {
    auto red = Fill(root, {1, 0, 0, 1}, "Red");
    Quorvel::Ops::OPNewProp op(red, DataColorMask::kMenuPath);
    op.Begin();
    auto key = std::dynamic_pointer_cast<DataColorMask>(op.Created());
    ASSERT_TRUE(key);
    auto picked = key->Get<Quorvel::Data::PColor>("_set_color");
    EXPECT_TRUE(picked->PickSourceOnly);

    // Blue picked: the ranges centre on its hue, saturation and value and the red layer goes.
    picked->Color = Quorvel::Data::Color(0, 0, 1, 1);
    // The colour was assigned directly, so the handler that moves the ranges is called by hand.
    // Without it they would still centre on the previous colour.
    key->OnSetColor("_set_color", Quorvel::Data::EDataChange{});
    const glm::vec3 h = key->Get<Quorvel::Data::PVector3>("_h_range")->EvalVec3();
    // Pure blue has a hue of 240 degrees, and 240 / 360 = 2/3; its saturation and value are both
    // 1. Red has hue 0, so it falls outside the range.
    EXPECT_NEAR(h.x, 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(h.y, 0.1f, 1e-6f) << "y and z stay";
    EXPECT_NEAR(key->Get<Quorvel::Data::PVector3>("_s_range")->EvalVec3().x, 1.0f, 1e-6f);
    EXPECT_NEAR(key->Get<Quorvel::Data::PVector3>("_l_range")->EvalVec3().x, 1.0f, 1e-6f);
    Prepare();
    root->Draw(1.0f, false);
    EXPECT_EQ(AlphaOf(*red, kW / 2, kH / 2), 0);
    EXPECT_EQ(OutPixel(kW / 2, kH / 2)[0], 0);

    key->Get<Quorvel::Data::PBool>("_invert")->Set(1.0f, false);
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {255, 0, 0, 255}, 2);

    // The inversion goes off before red is picked, so that the red pixel below is kept by the key
    // itself.
    key->Get<Quorvel::Data::PBool>("_invert")->Set(-1.0f, false);
    picked->Color = Quorvel::Data::Color(1, 0, 0, 1);
    key->OnSetColor("_set_color", Quorvel::Data::EDataChange{});
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {255, 0, 0, 255}, 2);
}

TEST_F(MaskPropsTest, LegacyClipAndSplitPropsLoadFromAnOldProjectAndLeaveTheImageUnchanged) {
    auto red = Fill(root, {1, 0, 0, 1}, "Red");
    auto clip = std::make_shared<Quorvel::Data::DataHumanClip>(red.get());
    clip->Get<Quorvel::Data::PFloat>("_edge_blend")->Set(4.0f, false);
    auto split = std::make_shared<Quorvel::Data::DataShapeSplit>();
    split->CP1 = std::make_shared<Quorvel::NPoint2>(0.25f, 0.75f);
    split->CPEdge2 = 3;
    red->Props->push_back(clip);
    red->Props->push_back(split);
    // A fatal assertion inside a helper only leaves the helper, so the macro is needed to stop the
    // test here if reopening fails.
    ASSERT_NO_FATAL_FAILURE(Reopen("legacy-clip.json"));
    // The layer and its props are fetched again from the root, so the checks look at what was
    // loaded and not at the objects built above.
    auto layer = root->Children().back();
    auto clip2 = layer->GetProp<Quorvel::Data::DataHumanClip>();
    auto split2 = layer->GetProp<Quorvel::Data::DataShapeSplit>();
    ASSERT_TRUE(clip2);
    ASSERT_TRUE(split2);
    EXPECT_FLOAT_EQ(clip2->Get<Quorvel::Data::PFloat>("_edge_blend")->Eval(), 4.0f);
    EXPECT_NE(clip2->GetName().find("(v1.0.0)"), std::string::npos);
    ASSERT_TRUE(split2->CP1);
    EXPECT_FLOAT_EQ(split2->CP1->Y(), 0.75f);
    EXPECT_EQ(split2->CPEdge2, 3);
    Prepare();
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {255, 0, 0, 255}, 2);
}

TEST_F(MaskPropsTest, TheColourKeysRefineAndFillCleanAndColourTheKeptPixels) {
    RectangleBelow(); // white in the middle, transparent around
    auto below = root->Children().back();
    auto key = std::make_shared<DataColorMask>(below.get());
    below->Props->push_back(key);
    key->OnSetColor("_set_color", Quorvel::Data::EDataChange{}); // white picked
    key->Get<Quorvel::Data::PBool>("_refine/_enable")->Set(1.0f, false);
    key->Get<Quorvel::Data::PFloat>("_refine/_blur")->Set(0.5f, false);
    Prepare();
    root->Draw(1.0f, false);
    EXPECT_EQ(AlphaOf(*below, kW / 2, kH / 2), 255) << "white is kept; denoise and blur keep a solid middle";
    // The rectangle covers the middle half, so a quarter of the width is right on its left edge. A
    // hard edge would give 0 or 255 there; a blurred one gives something in between, and the wide
    // bounds leave room for the exact falloff.
    const int edge = AlphaOf(*below, kW / 4, kH / 2);
    EXPECT_GT(edge, 40) << "the blur softens the edge";
    EXPECT_LT(edge, 215);

    key->Get<Quorvel::Data::PBool>("_fill/_enable")->Set(1.0f, false);
    key->Get<Quorvel::Data::PColor>("_fill/_color")->Color = Quorvel::Data::Color(0, 1, 0, 1);
    root->Draw(1.0f, false);
    // The fill replaces the colour of the kept pixels, so the white middle turns green and stays
    // opaque.
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {0, 255, 0, 255}, 2);
}
