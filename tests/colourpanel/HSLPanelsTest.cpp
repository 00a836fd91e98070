// The hue-curve panel (points on a circle) and the HSL adjust panel (a wheel per tone).
#include "ColourPanelFixture.h"
#include "gpu/GpuTestContext.h"

#include "engine/ui/Slider.h"
#include "model/params/PFloat.h"
#include "props/colour/DataHSLAdjust.h"
#include "props/colour/DataHSLCurve.h"
#include "ui/colour/HSLAdjust.h"
#include "ui/colour/HSLCurve.h"
#include "ui/colour/HSLEditors.h"

#include <cmath>
#include <numbers>

using namespace QvTest;
using Quorvel::Data::PList;
using Quorvel::Data::PVector2;
using Quorvel::UI::HSLAdjust;
using Quorvel::UI::HSLAdjustEditor;
using Quorvel::UI::HSLCurve;
using Quorvel::UI::HSLCurveEditor;

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A screen point at a hue (fraction of a turn) and a radius (fraction of half the width).
glm::vec2 Polar(const Quorvel::UI::MRWidget* w, float hue, float radius) {
    return w->Center() + radius * w->Size().x * 0.5f * glm::vec2(std::cos(kTwoPi * hue), std::sin(kTwoPi * hue));
}

class HSLPanelsTest : public ColourPanelTest {
protected:
    HSLCurveEditor* OpenCurve() {
        curveProp = std::make_shared<Quorvel::Data::DataHSLCurve>(nullptr);
        return Open<HSLCurveEditor>(curveProp);
    }
    HSLAdjustEditor* OpenAdjust() {
        adjustProp = std::make_shared<Quorvel::Data::DataHSLAdjust>(nullptr);
        return Open<HSLAdjustEditor>(adjustProp);
    }
    std::shared_ptr<PList> Points() const { return curveProp->Get<PList>("_hslcurve_points"); }
    glm::vec2 Point(size_t i) const { return std::dynamic_pointer_cast<PVector2>(Points()->List[i])->EvalVec2(); }

    std::shared_ptr<Quorvel::Data::DataHSLCurve> curveProp;
    std::shared_ptr<Quorvel::Data::DataHSLAdjust> adjustProp;
};

TEST_F(HSLPanelsTest, ANewHueCurveIsTheNeutralCircleAndAClickAddsAPointOnIt) {
    HSLCurveEditor* e = OpenCurve();
    ASSERT_NE(e, nullptr) << "the prop row embeds the hue-curve panel";
    HSLCurve* c = e->Curve;
    EXPECT_TRUE(c->PointList.empty());
    const float neutral = HSLCurve::kNeutral * c->Size().x * 0.5f;
    ASSERT_FALSE(c->LinePoints().empty());
    for (glm::vec2 p : c->LinePoints()) EXPECT_NEAR(glm::distance(p, c->Center()), neutral, 1.0f);
    if (gpu) {
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-hsl-curve-empty.png")));
    }

    // A click near the rim at a quarter turn adds a point there, on the neutral radius.
    const size_t undos = UndoCount();
    ui->Tap(Polar(c, 0.25f, 0.9f));
    RunOps();
    Settle();
    ASSERT_EQ(Points()->Count(), 1u);
    EXPECT_EQ(UndoCount(), undos + 1);
    EXPECT_NEAR(Point(0).x, 0.25f, 0.01f);
    EXPECT_NEAR(Point(0).y, HSLCurve::kNeutral, 1e-4f);
    c = Panel<HSLCurveEditor>()->Curve;
    ASSERT_EQ(c->PointList.size(), 1u);
    EXPECT_NEAR(glm::distance(ScreenOf(c->PointList[0]->Owner()), Polar(c, 0.25f, HSLCurve::kNeutral)), 0.0f, 1.5f);
    // The curve runs from the point once around back to it.
    EXPECT_NEAR(glm::distance(c->LinePoints().front(), c->LinePoints().back()), 0.0f, 1.0f);

    // Dragged beyond the rim it stops at radius 1, towards the centre at 0.3.
    for (const auto& [to, radius] : {std::pair{1.6f, 1.0f}, std::pair{0.05f, HSLCurve::INNER}}) {
        c = Panel<HSLCurveEditor>()->Curve;
        ui->Drag(ScreenOf(c->PointList[0]->Owner()), Polar(c, 0.25f, to));
        RunOps();
        Settle();
        EXPECT_NEAR(Point(0).y, radius, 0.01f) << to;
        EXPECT_NEAR(Point(0).x, 0.25f, 0.01f);
    }
    EXPECT_EQ(UndoCount(), undos + 3) << "each drag is one step";
    if (gpu) {
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-hsl-curve.png")));
    }
    Undo();
    EXPECT_NEAR(Point(0).y, 1.0f, 0.01f);
}

// The circle shows the hues around it, where the points' angles put them: red to the right, then
// green and blue counter-clockwise; the curve shows over them.
TEST_F(HSLPanelsTest, TheHueCurveShowsEachHueAtItsAngle) {
    HSLCurveEditor* e = OpenCurve();
    ASSERT_NE(e, nullptr);
    if (!gpu) GTEST_SKIP() << "no headless GL context";
    HSLCurve* c = e->Curve;
    std::vector<unsigned char> px;
    ASSERT_TRUE(ui->Capture(px));
    const int width = 900;
    const auto at = [&](float hue, float radius) {
        const glm::vec2 p = Polar(c, hue, radius);
        return PixelAt(std::vector<std::uint8_t>(px.begin(), px.end()), width, static_cast<int>(p.x),
                       static_cast<int>(p.y));
    };
    struct Case {
        float hue;
        int channel; // the strongest one there
    };
    for (const Case& k : {Case{0.0f, 0}, Case{1.0f / 3.0f, 1}, Case{2.0f / 3.0f, 2}}) {
        SCOPED_TRACE(k.hue);
        const auto rim = at(k.hue, 0.94f);
        for (int ch = 0; ch < 3; ++ch)
            if (ch != k.channel) EXPECT_GT(rim[k.channel], rim[ch] + 100) << "channel " << ch;
        // Inside, the same hue, dimmed so that the curve reads over it.
        const auto inside = at(k.hue, 0.5f);
        EXPECT_LT(inside[k.channel], rim[k.channel] / 2);
        for (int ch = 0; ch < 3; ++ch)
            if (ch != k.channel) EXPECT_GE(inside[k.channel], inside[ch]) << "channel " << ch;
        // The neutral curve shows over them.
        const auto onLine = at(k.hue + 0.05f, HSLCurve::kNeutral);
        for (int ch = 0; ch < 3; ++ch) EXPECT_GT(onLine[ch], 200) << "channel " << ch;
    }
}

TEST_F(HSLPanelsTest, AHueCurveTakesNoTenthPointAndMiddlePointsKeepTheirOrder) {
    HSLCurveEditor* e = OpenCurve();
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 9; ++i) {
        HSLCurve* c = Panel<HSLCurveEditor>()->Curve;
        ASSERT_TRUE(c->AddPointAt(Polar(c, (i + 0.5f) / 9.0f, 0.65f))) << i;
        RunOps();
        Settle();
    }
    ASSERT_EQ(Points()->Count(), 9u);
    HSLCurve* c = Panel<HSLCurveEditor>()->Curve;
    EXPECT_FALSE(c->AddPointAt(Polar(c, 0.99f, 0.65f)));
    EXPECT_EQ(Points()->Count(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(Points()->List[i]->Name, "point" + std::to_string(i));

    // The fifth point dragged far round stops at its neighbour's hue.
    Quorvel::UI::MRHandler* fifth = nullptr;
    for (Quorvel::UI::MRHandler* h : c->PointList)
        if (h->Index == 4) fifth = h;
    ASSERT_NE(fifth, nullptr);
    ui->Drag(ScreenOf(fifth->Owner()), Polar(c, 0.9f, 0.8f), 20);
    RunOps();
    Settle();
    EXPECT_LE(Point(4).x, Point(5).x + 1e-4f);
    EXPECT_GE(Point(4).x, Point(3).x - 1e-4f);

    // A double click deletes, down to no point at all.
    c = Panel<HSLCurveEditor>()->Curve;
    ui->DoubleTap(c->PointList[0]->Owner());
    RunOps();
    Settle();
    EXPECT_EQ(Points()->Count(), 8u);
}

TEST_F(HSLPanelsTest, TheAdjustPanelOpensOnTheMidtonesAndAWheelDragSetsHueAndSaturation) {
    HSLAdjustEditor* e = OpenAdjust();
    ASSERT_NE(e, nullptr) << "the prop row embeds the HSL adjust panel";
    EXPECT_EQ(e->Shown(), e->Middle);
    EXPECT_TRUE(e->Middle->Owner()->ActiveInHierarchy());
    EXPECT_FALSE(e->Shadow->Owner()->ActiveInHierarchy());
    for (const char* tone : {"_shadow/_range", "_midtone/_range", "_highlight/_range"})
        EXPECT_FLOAT_EQ(adjustProp->Get<Quorvel::Data::PFloat>(tone)->Eval(), 0.8f) << tone;
    EXPECT_FLOAT_EQ(e->Middle->Slider->Slider->Value(), 0.8f);

    ui->Tap(e->TShadow->Owner());
    Settle();
    ASSERT_EQ(e->Shown(), e->Shadow);
    HSLAdjust* w = e->Shadow;
    const size_t undos = UndoCount();
    // From the centre far out at a third of a turn: saturation 1 there.
    ui->Drag(w->Center() + glm::vec2(1, 1), Polar(w, 1.0f / 3, 3.0f), 20);
    RunOps();
    Settle();
    EXPECT_EQ(UndoCount(), undos + 1);
    const glm::vec2 v = adjustProp->Get<PVector2>("_shadow/_color")->EvalVec2();
    EXPECT_NEAR(v.x, 1.0f / 3, 0.01f);
    EXPECT_NEAR(v.y, 1.0f, 1e-4f);
    EXPECT_EQ(adjustProp->Get<PVector2>("_midtone/_color")->EvalVec2(), glm::vec2(0.0f));
    e = Panel<HSLAdjustEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Shown(), e->Shadow) << "the panel shown again keeps the tone";
    EXPECT_NEAR(glm::distance(ScreenOf(e->Shadow->Point->Owner()), Polar(e->Shadow, 1.0f / 3, 1.0f)), 0.0f, 1.5f);
    if (gpu) {
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-hsl-adjust.png")));
    }

    // The range slider writes the tone's range directly.
    e->Shadow->Slider->Slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(adjustProp->Get<Quorvel::Data::PFloat>("_shadow/_range")->Eval(), 0.3f);
    EXPECT_EQ(UndoCount(), undos + 1);
    Undo();
    EXPECT_EQ(adjustProp->Get<PVector2>("_shadow/_color")->EvalVec2(), glm::vec2(0.0f));
}

} // namespace
