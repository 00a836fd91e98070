// The colour-grading prop's panel: the lift, gamma and gain wheels and the grading curves behind
// the tag bar of the prop's "_editor" options.
#include "ColourPanelFixture.h"

#include "engine/gpu/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/expr/ColorConversion.h"
#include "props/colour/DataColorGrading.h"
#include "ui/colour/GradingCurve.h"
#include "ui/colour/GradingEditors.h"
#include "ui/colour/Trackball.h"
#include "ui/kit/UITag.h"

#include <cmath>

using namespace QvTest;
using Quorvel::Data::DataColorGrading;
using Quorvel::Data::PColor;
using Quorvel::Data::PList;
using Quorvel::Data::PVector2;
using Quorvel::UI::ColorGradingEditor;
using Quorvel::UI::Trackball;

namespace {

// The prop is held here so that the tests can compare its stored values with what the widgets
// show. Panel pointers come from the row, and a re-show can happen after each edit, so the curve
// tests fetch the panel again with Panel() before they go on.
class GradingPanelTest : public ColourPanelTest {
protected:
    ColorGradingEditor* OpenGrading() {
        // Made without an owner; Open() pushes the prop into the layer and ties it there with
        // OnFixRef before its row is selected.
        prop = std::make_shared<DataColorGrading>(nullptr);
        return Open<ColorGradingEditor>(prop);
    }
    glm::vec4 ColourOf(const char* key) const {
        // The key is a path: "_cclift" reads "_colorwheels/_cclift". The result is dereferenced
        // unchecked, so the key must name an existing colour.
        const auto c = prop->Get<PColor>(std::string("_colorwheels/") + key)->Color;
        return {c.r, c.g, c.b, c.a};
    }
    // Both positions are in the same space as the pointer positions given to Drag, so distances
    // compare directly with pixels dragged and with Radius().
    static float Distance(const Trackball* w) { return glm::distance(w->HandlePosition(), w->Center()); }

    std::shared_ptr<DataColorGrading> prop;
};

TEST_F(GradingPanelTest, ANewPropOpensOnNeutralWheels) {
    ColorGradingEditor* e = OpenGrading();
    ASSERT_NE(e, nullptr) << "the prop row embeds the grading panel";
    EXPECT_EQ(e->LastTag(), "_ColorWheels");
    ASSERT_TRUE(e->Trackball->Owner()->ActiveInHierarchy());
    EXPECT_FALSE(e->GradingCurves->Owner()->ActiveInHierarchy());
    struct Case {
        Trackball* wheel;
        const char* display;
    };
    // Neutral differs by wheel: lift is an offset, so it rests at 0, while gamma and gain rest at
    // 1. All three sliders still stand in the middle, at 0.5.
    for (const Case& c : {Case{e->Trackball->Lift, "0.00  0.00  0.00"}, Case{e->Trackball->Gamma, "1.00  1.00  1.00"},
                          Case{e->Trackball->Gain, "1.00  1.00  1.00"}}) {
        EXPECT_LT(Distance(c.wheel), 0.5f);
        EXPECT_FLOAT_EQ(c.wheel->Slider->Slider->Value(), 0.5f);
        EXPECT_EQ(c.wheel->Display->Text(), c.display);
    }
    if (gpu) {
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-grading-wheels.png")));
    }
}

TEST_F(GradingPanelTest, AWheelDragSetsHueAndSaturationInOneUndoStep) {
    ColorGradingEditor* e = OpenGrading();
    ASSERT_NE(e, nullptr);
    // Without a GL context this is empty, so the pictures are compared only under the gpu checks.
    const auto before = Graded(prop);
    const size_t undos = UndoCount();
    Trackball* lift = e->Trackball->Lift;
    const glm::vec2 centre = lift->Center();
    // Upwards by 200 pixels: the handle follows at 30 %, towards hue 0 (red) at the top.
    ui->Drag(centre, centre + glm::vec2(0, 200), 20);
    RunOps();
    Settle(kDelays);
    EXPECT_EQ(UndoCount(), undos + 1);
    const glm::vec4 c = ColourOf("_cclift");
    const Quorvel::Data::Hsv hsv = Quorvel::Data::RgbToHsv({c.r, c.g, c.b});
    // Hue 0 at full value keeps red at 1 and lowers green and blue equally; the more saturation,
    // the lower those two.
    EXPECT_NEAR(c.r, 1.0f, 1e-4f);
    EXPECT_NEAR(c.g, c.b, 1e-4f);
    // 200 pixels of pointer travel at 30 % move the handle 60 pixels, and the saturation is that
    // way as a fraction of the radius.
    EXPECT_NEAR(hsv.s, 60.0f / lift->Radius(), 0.12f) << "30 % of the pointer's way, over the radius";
    EXPECT_FLOAT_EQ(c.a, 0.5f) << "the offset stays";
    // The handle shows the stored colour; the display shows its lift.
    EXPECT_NEAR(Distance(lift), hsv.s * lift->Radius(), 1.0f);
    EXPECT_GT(lift->HandlePosition().y, centre.y);
    const glm::vec3 l = Trackball::ColorToLift(c);
    // The text is built from the stored colour with the display's own format, two decimals and two
    // spaces between, so it need not assume an exact saturation.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f  %.2f  %.2f", double(l.x), double(l.y), double(l.z));
    EXPECT_EQ(lift->Display->Text(), expected);
    // Pulling towards red raises red and lowers green, so the lift has both signs rather than only
    // brightening.
    EXPECT_GT(l.x, 0.0f);
    EXPECT_LT(l.y, 0.0f);
    if (gpu) {
        const auto after = Graded(prop);
        EXPECT_NE(after, before) << "the lift reaches the graded picture";
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-grading-lift.png")));
    }

    Undo();
    // Neutral is white with alpha 0.5: no saturation, and the offset in the middle.
    EXPECT_EQ(ColourOf("_cclift"), glm::vec4(1, 1, 1, 0.5f)) << "one undo takes back the whole drag";
    if (gpu) {
        EXPECT_EQ(Graded(prop), before);
    }
}

TEST_F(GradingPanelTest, FarOutsideTheWheelTheSaturationStaysOneAndTheHandleOnTheRim) {
    ColorGradingEditor* e = OpenGrading();
    ASSERT_NE(e, nullptr);
    Trackball* gain = e->Trackball->Gain;
    const glm::vec2 centre = gain->Center();
    // Leftwards: a quarter turn counter-clockwise from the top.
    ui->Drag(centre, centre - glm::vec2(3000, 0), 30);
    RunOps();
    Settle(kDelays);
    const glm::vec4 c = ColourOf("_ccgain");
    const Quorvel::Data::Hsv hsv = Quorvel::Data::RgbToHsv({c.r, c.g, c.b});
    // 30 % of 3000 pixels is 900, well past the rim, so the saturation is held at 1 and the handle
    // at one radius from the centre. The direction still counts, which gives the hue.
    EXPECT_NEAR(hsv.s, 1.0f, 1e-3f);
    EXPECT_NEAR(hsv.h, 0.25f, 0.01f);
    EXPECT_NEAR(Distance(gain), gain->Radius(), 1.0f);
    EXPECT_EQ(ColourOf("_cclift"), glm::vec4(1, 1, 1, 0.5f)) << "the other wheels keep theirs";
}

TEST_F(GradingPanelTest, TheOffsetSliderWritesTheAlphaWithoutAnUndoEntry) {
    ColorGradingEditor* e = OpenGrading();
    ASSERT_NE(e, nullptr);
    const size_t undos = UndoCount();
    Trackball* gamma = e->Trackball->Gamma;
    // Set from code, not by a pointer drag; the value goes into the colour's alpha and leaves red,
    // green and blue alone.
    gamma->Slider->Slider->SetValue(0.8f);
    Settle();
    EXPECT_FLOAT_EQ(ColourOf("_ccgamma").a, 0.8f);
    EXPECT_EQ(UndoCount(), undos);
    const glm::vec3 g = Trackball::ColorToInverseGamma(ColourOf("_ccgamma"));
    // With a white wheel the result is one over twice the alpha: 0.5 gives 1, and 0.8 gives 1 /
    // 1.6 = 0.625.
    EXPECT_NEAR(g.x, 1.0f / 1.6f, 1e-4f);
    // 0.625 lies on the edge between two printed values, so a tiny change in the calculation could
    // show 0.63 here.
    EXPECT_EQ(gamma->Display->Text(), "0.62  0.62  0.62");

    // Within 0.01 of the middle the opening panel snaps it to 0.5.
    prop->Get<PColor>("_colorwheels/_ccgamma")->Color.a = 0.505f;
    // The alpha was assigned directly on the prop, so the panel is shown again by hand. 0.505 is
    // 0.005 from the middle and therefore snaps.
    Reshow();
    EXPECT_FLOAT_EQ(ColourOf("_ccgamma").a, 0.5f);
}

TEST_F(GradingPanelTest, AHueCurveTagShowsAFlatCurveThatResets) {
    ColorGradingEditor* e = OpenGrading();
    ASSERT_NE(e, nullptr);
    // The fixture's listener on the Edited event counts these, so the difference tells how often
    // the panel was shown again.
    const int before = resets;
    e->OnSelectTag("_HSCurve");
    Settle();
    EXPECT_EQ(resets, before + 1) << "a new tag shows the panels again";
    // The choice is stored in the prop, which is how the panel finds its tag again after a
    // re-show.
    EXPECT_EQ(prop->Get<Quorvel::Data::PEnum>("_editor")->GetEnumStr(), "_HSCurve");
    e = Panel<ColorGradingEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->LastTag(), "_HSCurve");
    ASSERT_TRUE(e->GradingCurves->Owner()->ActiveInHierarchy());
    Quorvel::UI::GradingCurve* curve = e->GradingCurves->Curve;
    EXPECT_EQ(curve->Type, Quorvel::UI::GradingCurve::EType::HS);
    ASSERT_EQ(curve->PointList.size(), 2u);
    // At() maps fractions of the widget to the screen. Only x is used from the first call and only
    // y from the second, so the other coordinate is left at 0.
    for (float x : {0.1f, 0.5f, 0.9f}) EXPECT_NEAR(curve->LineYAt(At(curve, {x, 0}).x), At(curve, {0, 0.5f}).y, 1.0f);
    if (gpu) {
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-grading-hs-curve.png")));
    }

    // A point added and dragged, then the reset: back to (0, 0.5) and (1, 0.5).
    ASSERT_TRUE(curve->AddPointAt(At(curve, {0.5f, 0}).x));
    RunOps();
    Settle(kDelays);
    // This one list is read before and after the reset, so the test also relies on the reset
    // changing the list in place.
    auto list = prop->Get<PList>("_curve_points_hs");
    ASSERT_EQ(list->Count(), 3u);
    e = Panel<ColorGradingEditor>();
    curve = e->GradingCurves->Curve;
    ui->Drag(ScreenOf(curve->PointList[1]->Owner()), At(curve, {0.5f, 0.9f}));
    RunOps();
    Settle(kDelays);
    // The new point lies between the ends at x = 0 and x = 1, so it has index 1.
    EXPECT_NEAR(std::dynamic_pointer_cast<PVector2>(list->List[1])->EvalVec2().y, 0.9f, 0.02f);
    // The last point of a grading curve stays; a double click deletes while more than one is left.
    e->OnReset();
    RunOps();
    Settle(kDelays);
    // With the middle point gone, index 1 is the right end again.
    ASSERT_EQ(list->Count(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<PVector2>(list->List[0])->EvalVec2(), glm::vec2(0, 0.5f));
    EXPECT_EQ(std::dynamic_pointer_cast<PVector2>(list->List[1])->EvalVec2(), glm::vec2(1, 0.5f));

    // Choosing the tag shown already re-shows nothing.
    e = Panel<ColorGradingEditor>();
    const int shown = resets;
    e->OnSelectTag("_HSCurve");
    EXPECT_EQ(resets, shown);
}

// Under each grading curve a strip shows its input along x: the hues for the hue curves, grey to
// full colour for the saturation curves, black to white for lightness.
TEST_F(GradingPanelTest, EachCurveShowsItsInputUnderIt) {
    ColorGradingEditor* e = OpenGrading();
    ASSERT_NE(e, nullptr);
    struct Case {
        const char* tag;
        // the strip's colour at x = 0, 1/3 and 1 (the strongest channel, or -1 for grey)
        int at0, atThird;
        // Grey alone does not tell black from white, so the lightness strip has its ends checked
        // too.
        bool darkToBright;
    };
    // Along the hues, a third of a turn is green, channel 1. On the saturation strip a third of
    // the way is already tinted red, channel 0.
    const Case cases[] = {
        {"_HSCurve", 0, 1, false},
        {"_HLCurve", 0, 1, false},
        {"_SSCurve", -1, 0, false},
        {"_LSCurve", -1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        e = Panel<ColorGradingEditor>();
        ASSERT_NE(e, nullptr);
        e->OnSelectTag(c.tag);
        Settle(kDelays);
        e = Panel<ColorGradingEditor>();
        auto* curve = e->GradingCurves->Curve;
        ASSERT_NE(curve->Bkg, nullptr);
        ASSERT_TRUE(curve->Bkg->Owner()->ActiveInHierarchy());
        auto strip = std::dynamic_pointer_cast<Engine::Texture2D>(curve->Bkg->texture);
        ASSERT_TRUE(strip);
        const auto& px = strip->RawData();
        const int n = strip->Width();
        const auto texel = [&](float x) {
            // Rounds to the nearest texel, four bytes each. Scaling by n - 1 makes x = 1 the last
            // texel and not one past it; with 256 texels, x = 1/3 gives texel 85, byte 340.
            const size_t i = static_cast<size_t>(std::lround(x * (n - 1))) * 4;
            return glm::ivec3(px[i], px[i + 1], px[i + 2]);
        };
        const auto expectStrongest = [](glm::ivec3 v, int channel) {
            if (channel < 0) {
                // Two levels of slack allow for rounding to bytes.
                EXPECT_LE(std::abs(v.r - v.g), 2) << "grey";
                EXPECT_LE(std::abs(v.g - v.b), 2) << "grey";
                return;
            }
            for (int ch = 0; ch < 3; ++ch)
                if (ch != channel) EXPECT_GT(v[channel], v[ch] + 60) << "channel " << ch;
        };
        expectStrongest(texel(0.0f), c.at0);
        expectStrongest(texel(1.0f / 3.0f), c.atThird);
        if (c.darkToBright) {
            EXPECT_LT(texel(0.0f).r, 10);
            EXPECT_GT(texel(1.0f).r, 245);
        }
    }
}

} // namespace
