// The curve colour props on the GPU: neutral props leave the picture as it is, each edit moves the
// channel or hue band it names, and an inner mask confines the change.
#include "CurveFixture.h"

#include "model/params/PBool.h"

#include <functional>

using namespace QvTest;
using namespace Quorvel::Data;

namespace {

// Small pictures of chosen colours are drawn through a prop's pass and the pixels that come back
// are judged. Most tests run a table of cases: a fresh prop is made, its points or parameters are
// set, the picture is passed through it, and a predicate decides whether the result holds, with
// the pixels printed when it does not. Enums name the pixels by their position in the input, so
// the order of the input colours and of the enum must agree. The mask test also replaces the
// shared hook that draws a mask.
std::string Show(const std::vector<Rgba>& px) {
    std::string s;
    for (const auto& p : px)
        s += "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ") ";
    return s;
}

} // namespace

TEST_F(CurveTest, NeutralPropsLeaveEveryLevelWithinTwoSteps) {
    const auto ramp = Ramp();
    std::vector<Rgba> hues = ramp;
    // Goes once round the hue circle while the value climbs from 40 to 40 + 63 * 3 = 229, so dark
    // and bright colours are both covered without reaching 255.
    for (int i = 0; i < 64; ++i) hues.push_back(Hue(i / 64.0f, 40 + i * 3));
    const std::vector<std::shared_ptr<Quorvel::Renderer::IRenderProperty>> props = {
        std::make_shared<DataColorCurve>(nullptr), std::make_shared<DataHSLCurve>(nullptr),
        std::make_shared<DataHSLAdjust>(nullptr)};
    for (const auto& prop : props) EXPECT_LE(MaxDifference(Pass(prop, hues), hues), 2) << prop->GetMaterial()->Name();
}

TEST_F(CurveTest, RgbCurvesMoveTheLevelsOfTheirChannels) {
    // The greys sit near a quarter, a half and three quarters of the range. The last pixel has
    // three different channels, to show which of them moved, and a half alpha, to show that alpha
    // is kept.
    const std::vector<Rgba> in = {{64, 64, 64, 255}, {128, 128, 128, 255}, {192, 192, 192, 255}, {128, 64, 200, 128}};
    enum { Dark, Mid, Light, Colour };
    struct Case {
        const char* what;
        const char* key;
        std::vector<glm::vec2> points;
        std::function<bool(const std::vector<Rgba>&)> holds;
    };
    // Expected levels are the curve's value times 255: the raised midpoint sends 128, about 0.5,
    // to 0.75 * 255 = 191; the inverted red curve sends 64 to 255 - 64 = 191; the lowered green
    // curve halves 192 to 96.
    const Case cases[] = {
        {"a raised master midpoint brightens every channel",
         "_colorcurve_points",
         {{0, 0}, {0.5f, 0.75f}, {1, 1}},
         [](const auto& o) {
             return std::abs(o[Mid][0] - 191) <= 2 && o[Mid][1] == o[Mid][0] && o[Mid][2] == o[Mid][0] &&
                    o[Dark][0] > 64 + 20 && o[Light][0] > 192 + 10 && o[Light][0] < 255;
         }},
        {"an inverted red curve inverts red only",
         "_colorcurve_points_r",
         {{0, 1}, {1, 0}},
         [](const auto& o) { return std::abs(o[Dark][0] - 191) <= 2 && o[Dark][1] == 64 && o[Colour][2] == 200; }},
        {"a lowered green curve darkens green only",
         "_colorcurve_points_g",
         {{0, 0}, {1, 0.5f}},
         [](const auto& o) { return std::abs(o[Light][1] - 96) <= 2 && o[Light][0] == 192 && o[Light][2] == 192; }},
        {"a flat blue curve above its last point holds that level",
         "_colorcurve_points_b",
         {{0, 0}, {0.25f, 0.5f}},
         [](const auto& o) {
             // Both pixels lie to the right of the last point at x = 0.25, so both take its level:
             // 0.5 * 255 is about 128.
             return std::abs(o[Mid][2] - 128) <= 2 && std::abs(o[Light][2] - 128) <= 2 && o[Light][0] == 192;
         }},
        {"a curve starting late holds its first level below it",
         "_colorcurve_points",
         {{0.5f, 0.25f}, {1, 1}},
         [](const auto& o) {
             // The first point's level is 0.25, about 64. Dark lies left of x = 0.5 and Mid only
             // just right of it (128 / 255 = 0.502), so both stay within the tolerance of 64.
             return std::abs(o[Dark][0] - 64) <= 2 && std::abs(o[Mid][0] - 64) <= 2 && o[Light][0] > 100;
         }},
    };
    for (const auto& c : cases) {
        // A new prop for each case, so that an earlier case's points cannot show in a later one.
        auto prop = std::make_shared<DataColorCurve>(nullptr);
        SetPoints(*prop, c.key, c.points);
        const auto out = Pass(prop, in);
        EXPECT_TRUE(c.holds(out)) << c.what << ": " << Show(out);
        EXPECT_EQ(out[Colour][3], 128) << c.what << ": alpha is kept";
    }
}

TEST_F(CurveTest, TheHueCurveChangesOnlyItsHueBand) {
    // A band around red (the first point) fading to neutral by a third of a turn either way.
    auto band = [](float y) { return std::vector<glm::vec2>{{0.0f, y}, {0.33f, 0.65f}, {0.67f, 0.65f}}; };
    // Green and blue lie at hues 0.333 and 0.667, just inside the flat stretch from 0.33 to 0.67,
    // so the neutral level 0.65 applies to them. The grey has no hue to select. The last pixel has
    // red's hue but little saturation, and only the smooth gradient cases look at it.
    const std::vector<Rgba> in = {
        {200, 60, 60, 255}, Hue(1 / 3.0f, 200), Hue(2 / 3.0f, 200), {128, 128, 128, 255}, {140, 120, 120, 255}};
    enum { Red, Green, Blue, Grey, Greyish };
    struct Case {
        const char* what;
        int mode;
        float y;
        // Extra set-up for a case; null for those that need only the points and the mode.
        std::function<void(DataHSLCurve&)> more;
        std::function<bool(const std::vector<Rgba>&)> holds;
    };
    // The neutral level is 0.65, and 0.3 is low enough to remove the saturation or brightness
    // entirely. The 86 in the amount case agrees with this scale: 0.55 is 0.1 below neutral out of
    // 0.35, doubled by the amount, so 200 * (1 - 2 * 0.1 / 0.35) is about 86.
    const Case cases[] = {
        {"lowered saturation fades red", 0, 0.3f, nullptr,
         [](const auto& o) { return Spread(o[Red]) <= 2 && o[Red][0] == 200; }},
        {"raised saturation deepens red", 0, 0.9f, nullptr,
         [&](const auto& o) { return Spread(o[Red]) > Spread(in[Red]) + 40 && o[Red][0] == 200; }},
        {"a raised hue turns red towards yellow", 1, 1.0f, nullptr,
         [](const auto& o) { return o[Red][1] > 150 && o[Red][0] >= 195 && o[Red][2] < 70; }},
        {"lowered brightness darkens red to black", 2, 0.3f, nullptr,
         [](const auto& o) {
             return std::max({o[Red][0], o[Red][1], o[Red][2]}) <= 2;
         }},
        {"the amount scales the change", 2, 0.55f, [](DataHSLCurve& p) { p.Get<PFloat>("_amount")->Set(2.0f, false); },
         [](const auto& o) { return std::abs(o[Red][0] - 86) <= 3; }},
        {"a smooth gradient spares nearly grey pixels", 2, 0.3f,
         [](DataHSLCurve& p) { p.Get<PBool>("_smooth_gradient")->SetBoolean(true); },
         [&](const auto& o) { return o[Greyish][0] > 70 && Spread(o[Red]) <= 2; }},
        {"without it they darken", 2, 0.3f, nullptr, [](const auto& o) { return o[Greyish][0] <= 2; }},
    };
    for (const auto& c : cases) {
        auto prop = std::make_shared<DataHSLCurve>(nullptr);
        SetPoints(*prop, "_hslcurve_points", band(c.y));
        prop->Get<PEnum>("_hslcurve_mode")->Set(static_cast<float>(c.mode), false);
        if (c.more) c.more(*prop);
        const auto out = Pass(prop, in);
        EXPECT_TRUE(c.holds(out)) << c.what << ": " << Show(out);
        // The nearly grey pixel is left out, since it shares red's hue and may change.
        for (int i : {Green, Blue, Grey})
            EXPECT_LE(MaxDifference({out[i]}, {in[i]}), 2) << c.what << ": pixel " << i << " untouched";
    }
}

TEST_F(CurveTest, HslAdjustTintsTheTonesItsWheelsName) {
    // One grey for each tone. Their channels start equal, so a difference between channels in the
    // result is tint added by the prop.
    const std::vector<Rgba> in = {{30, 30, 30, 255}, {128, 128, 128, 255}, {230, 230, 230, 255}};
    enum { Dark, Mid, Light };
    struct Case {
        const char* what;
        const char* tone;
        // The wheel's position: x is the hue as a fraction of a turn, y the saturation. Thus 0 is
        // red, 1/3 green and 2/3 blue.
        glm::vec2 colour;
        float range;
        std::function<bool(const std::vector<Rgba>&)> holds;
    };
    // The last two cases differ only in range, 0.2 against 0.95, and look at the same middle grey:
    // the narrow one must leave it grey, the wide one must colour it.
    const Case cases[] = {
        {"red shadows",
         "_shadow",
         {0.0f, 1.0f},
         0.8f,
         [](const auto& o) { return o[Dark][0] > o[Dark][1] + 40 && o[Light][0] == 230 && o[Light][1] == 230; }},
        {"green highlights",
         "_highlight",
         {1 / 3.0f, 1.0f},
         0.8f,
         [](const auto& o) { return o[Light][1] > o[Light][0] + 40 && Spread(o[Dark]) <= 2; }},
        {"blue midtones",
         "_midtone",
         {2 / 3.0f, 1.0f},
         0.8f,
         [](const auto& o) { return o[Mid][2] > o[Mid][0] + 40 && Spread(o[Dark]) <= 2 && Spread(o[Light]) <= 2; }},
        {"half the saturation tints less",
         "_midtone",
         {2 / 3.0f, 0.5f},
         0.8f,
         [](const auto& o) { return o[Mid][2] > o[Mid][0] + 20 && o[Mid][2] < o[Mid][0] + 90; }},
        {"a narrow shadow range spares the midtones",
         "_shadow",
         {0.0f, 1.0f},
         0.2f,
         [](const auto& o) { return o[Dark][0] > o[Dark][1] + 20 && Spread(o[Mid]) <= 2; }},
        {"a wide shadow range reaches them",
         "_shadow",
         {0.0f, 1.0f},
         0.95f,
         [](const auto& o) { return Spread(o[Mid]) > 20; }},
    };
    for (const auto& c : cases) {
        auto prop = std::make_shared<DataHSLAdjust>(nullptr);
        // The slash reaches into the tone's own group of parameters.
        prop->Get<PVector2>(std::string(c.tone) + "/_color")->Set(c.colour, false);
        prop->Get<PFloat>(std::string(c.tone) + "/_range")->Set(c.range, false);
        const auto out = Pass(prop, in);
        EXPECT_TRUE(c.holds(out)) << c.what << ": " << Show(out);
    }
}

TEST_F(CurveTest, AnInnerMaskConfinesEachPropsChange) {
    auto curve = std::make_shared<DataColorCurve>(nullptr);
    SetPoints(*curve, "_colorcurve_points_r", {{0, 1}, {1, 0}});
    auto hsl = std::make_shared<DataHSLCurve>(nullptr);
    // A single point gives the same level at every hue, so the edit does not depend on the pixel's
    // exact hue.
    SetPoints(*hsl, "_hslcurve_points", {{0.0f, 0.3f}});
    auto adjust = std::make_shared<DataHSLAdjust>(nullptr);
    adjust->Get<PVector2>("_midtone/_color")->Set(glm::vec2(2 / 3.0f, 1.0f), false);
    const std::vector<std::shared_ptr<ColourCurveProp>> props = {curve, hsl, adjust};

    int drawn = 0;
    // A stand-in shape generator: a temporary target whose left pixel is covered.
    Quorvel::Colour::ColourHooks::Get().BeginMask = [&](NData&, const Engine::RenderTargetIdentifier&) {
        // Counts the calls, so the test can tell that no mask is drawn while the switch is off and
        // exactly one per masked pass.
        ++drawn;
        // Two pixels wide like the pictures below, with point filtering, so the covered and
        // uncovered halves do not blend into each other.
        Quorvel::Renderer::RenderManager::GetTempRT("Shape_RT", 2, 1, Engine::FilterMode::Point);
        Cmd().Blit(Picture({{255, 255, 255, 255}, {0, 0, 0, 0}}), "Shape_RT");
        return std::string("Shape_RT");
    };
    // Both pixels are the same colour, so a difference between them in the masked result can come
    // only from the mask.
    const std::vector<Rgba> in = {{180, 90, 90, 255}, {180, 90, 90, 255}};
    for (const auto& prop : props) {
        const std::string name = prop->MaterialName();
        const auto unmasked = Pass(prop, in);
        // The right pixel must change clearly without a mask; otherwise finding it unchanged later
        // would prove nothing.
        EXPECT_GT(MaxDifference({unmasked[1]}, {in[1]}), 20)
            << name << ": the edit shows without a mask " << Show(unmasked);
        EXPECT_EQ(drawn, 0) << "no mask drawn while it is off";

        // The content of this mask does not matter, because the hook above ignores its arguments
        // and returns the fixed shape.
        prop->Mask = std::make_shared<NData>(nullptr);
        prop->UseMask = true;
        const auto out = Pass(prop, in);
        EXPECT_EQ(drawn, 1) << name;
        // The hook only creates the target; the pass that asked for it has to release it by the
        // name returned.
        EXPECT_NE(Cmd().LastRun().find("ReleaseTemporaryRT Shape_RT"), std::string::npos) << name;
        EXPECT_LE(MaxDifference({out[0]}, {unmasked[0]}), 1) << name << ": changed under the mask " << Show(out);
        EXPECT_LE(MaxDifference({out[1]}, {in[1]}), 1) << name << ": untouched outside it " << Show(out);
        // The next prop's unmasked pass expects the count to start at zero.
        drawn = 0;
    }
}
