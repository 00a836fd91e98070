// The grading prop's parameters, panels, colour maths, curve segments and what a bake records.
#include "ColourFixture.h"

#include "core/Context.h"
#include "engine/serial/Serializer.h"
#include "model/OpenProject.h"

using namespace QvTest;
using namespace Quorvel::Data;

namespace {

// The keys come out in the map's iteration order, so comparing the result with a list checks the
// order of the parameters as well as their presence.
std::vector<std::string> Keys(const ParamMap& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

std::vector<std::string> Names(const PList& list) {
    std::vector<std::string> names;
    for (const auto& p : list.List) names.push_back(p->Name);
    return names;
}

// A new fixture object is built for each test, so changes to prop do not carry over. The open
// project's context is global, so TearDown clears it for the test that sets one. The prop is made
// with a null node and has no layer behind it.
class ColorGradingPropTest : public ::testing::Test {
protected:
    void TearDown() override { Quorvel::OpenProject::Current().Context.reset(); }
    std::shared_ptr<DataColorGrading> prop = std::make_shared<DataColorGrading>(nullptr);
};

} // namespace

TEST_F(ColorGradingPropTest, ParametersInOrderWithDefaultsRangesAndVisibility) {
    EXPECT_EQ(Keys(prop->Params),
              (std::vector<std::string>{"_editor", "_tone_mapping", "_colorwheels", "_whitebalance", "_tone", "_lift",
                                        "_gamma", "_gain", "_channel_mixer", "_curve_points_rgb", "_curve_points_r",
                                        "_curve_points_g", "_curve_points_b", "_curve_points_hh", "_curve_points_hs",
                                        "_curve_points_hl", "_curve_points_ss", "_curve_points_ls",
                                        "_curve_points_sl"}));
    EXPECT_EQ(*prop->Get<PEnum>("_editor")->Enums,
              (std::vector<std::string>{"_ColorWheels", "_HHCurve", "_HSCurve", "_HLCurve", "_SSCurve", "_LSCurve",
                                        "_SLCurve"}));
    EXPECT_EQ(*prop->Get<PEnum>("_tone_mapping")->Enums, (std::vector<std::string>{"_None", "_Neutral", "_ACES"}));
    EXPECT_EQ(Names(*prop->Get<PList>("_colorwheels")), (std::vector<std::string>{"_cclift", "_ccgamma", "_ccgain"}));
    EXPECT_EQ(Names(*prop->Get<PList>("_tone")),
              (std::vector<std::string>{"_exposure", "_color_filter", "_hue_shift", "_saturation", "_contrast"}));
    // White with alpha 0.5 is the wheels' neutral setting: the maths test below shows that it
    // gives a lift of 0 and a gain of 1.
    for (const char* key : {"_colorwheels/_cclift", "_colorwheels/_ccgain", "_lift", "_gain"})
        EXPECT_EQ(prop->Get<PColor>(key)->Color, Color(1, 1, 1, 0.5f)) << key;
    EXPECT_EQ(prop->Get<PFloat>("_tone/_contrast")->Value, -0.5f);

    // Clamped parameters stay in range; the mixer and the exposure are not clamped.
    struct Case {
        const char* key;
        float set, expect;
    };
    // Two of the inputs pass the upper limit and two the lower one, for example 250 becomes 100
    // and -300 becomes -100. The last two must come back exactly as set.
    const Case cases[] = {{"_whitebalance/_temperature", 250, 100}, {"_whitebalance/_tint", -300, -100},
                          {"_tone/_saturation", 150, 100},          {"_tone/_contrast", -120, -100},
                          {"_channel_mixer/_r_red", 180, 180},      {"_tone/_exposure", 1.5f, 1.5f}};
    for (const auto& c : cases) {
        prop->Get<PFloat>(c.key)->Set(c.set, false);
        EXPECT_EQ(prop->Get<PFloat>(c.key)->Value, c.expect) << c.key;
    }

    auto mixer = prop->Get<PList>("_channel_mixer");
    EXPECT_EQ(Names(*mixer), (std::vector<std::string>{"_output_channel", "_r_red", "_r_green", "_r_blue", "_g_red",
                                                       "_g_green", "_g_blue", "_b_red", "_b_green", "_b_blue"}));
    // Entry 0 is the channel selector itself, so the loop starts at 1. The nine weights then fall
    // into groups of three by integer division: entries 1 to 3 give 0, 4 to 6 give 1 and 7 to 9
    // give 2. So _g_red, at entry 4, shows only for output channel 1.
    for (size_t i = 1; i < mixer->List.size(); ++i) {
        EXPECT_EQ(mixer->List[i]->VisibilityDependEnumName,
                  std::optional<std::string>("_channel_mixer/_output_channel"));
        EXPECT_EQ(mixer->List[i]->VisibilityIndexs, std::optional<std::vector<int>>(std::vector<int>{int(i - 1) / 3}));
    }
    // The default mixer passes a channel through unchanged: its own weight is 100 and the weight
    // of another channel is 0.
    EXPECT_EQ(prop->Get<PFloat>("_channel_mixer/_g_green")->Value, 100.0f);
    EXPECT_EQ(prop->Get<PFloat>("_channel_mixer/_g_red")->Value, 0.0f);

    auto rgb = prop->Get<PList>("_curve_points_rgb");
    ASSERT_EQ(rgb->Count(), 2u);
    EXPECT_EQ(rgb->Get<PVector2>("point2")->EvalVec2(), glm::vec2(1, 1));
    // This curve rests on a flat line at 0.5, while the rgb curve above is a diagonal that ends at
    // (1, 1).
    auto hs = prop->Get<PList>("_curve_points_hs");
    EXPECT_EQ(hs->Get<PVector2>("point1")->EvalVec2(), glm::vec2(0, 0.5f));
    // Each component is clamped by itself, so (-1, 3) becomes (0, 1).
    hs->Get<PVector2>("point1")->Set(glm::vec2(-1.0f, 3.0f), false);
    EXPECT_EQ(hs->Get<PVector2>("point1")->EvalVec2(), glm::vec2(0, 1)) << "points stay in the unit square";
    EXPECT_EQ(prop->GetCommand(), Quorvel::Renderer::ERenderCommand::ColorGrading);
    EXPECT_TRUE(prop->HasMask());
}

TEST_F(ColorGradingPropTest, PanelRowsFollowTheEditorChoiceAndAnImportedTableHasNone) {
    struct Case {
        int editor;
        std::vector<std::string> rows;
    };
    // These three rows follow the editor's own row for all seven choices, so each expected list is
    // the case's row plus this tail.
    const std::vector<std::string> tail{"_whitebalance", "_tone", "_channel_mixer"};
    const Case cases[] = {{0, {"_colorwheels"}},     {1, {"_curve_points_hh"}}, {2, {"_curve_points_hs"}},
                          {3, {"_curve_points_hl"}}, {4, {"_curve_points_ss"}}, {5, {"_curve_points_ls"}},
                          {6, {"_curve_points_sl"}}};
    for (const auto& c : cases) {
        prop->Get<PEnum>("_editor")->Set(static_cast<float>(c.editor), false);
        auto want = c.rows;
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(Keys(prop->GetUIParams()), want) << c.editor;
    }
    // An older project: no wheel list (the top-level wheels show), no mixer.
    prop->Get<PEnum>("_editor")->Set(0.0f, false);
    // GetUIParams has to cope with keys missing from Params. Without the wheel list, the three
    // separate wheel colours take its place at the top, and the absent mixer simply drops out of
    // the tail.
    prop->Params.erase("_colorwheels");
    prop->Params.erase("_channel_mixer");
    EXPECT_EQ(Keys(prop->GetUIParams()),
              (std::vector<std::string>{"_lift", "_gamma", "_gain", "_whitebalance", "_tone"}));
}

TEST_F(ColorGradingPropTest, EditorTemplateByTableModeAndEditorChoice) {
    EXPECT_EQ(prop->GetEditor(), "Prefab/UI/Mireva/ColorGrading");
    // The first expectation above runs before this test sets a context. From here on the MINI
    // state picks the template by the _editor value: 0 gives the trackball and 2 the curves.
    Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
    Quorvel::OpenProject::Current().Context->SetUIState(Quorvel::EUIState::MINI);
    EXPECT_EQ(prop->GetEditor(), "Prefab/UI/Mireva/Trackball");
    prop->Get<PEnum>("_editor")->Set(2.0f, false);
    EXPECT_EQ(prop->GetEditor(), "Prefab/UI/Mireva/GradingCurves");
    // The file panel is chosen by the text alone, even when it holds no table.
    prop->CubeFile = "not a table";
    EXPECT_EQ(prop->GetEditor(), "Prefab/UI/Mireva/CustomLut");
}

TEST_F(ColorGradingPropTest, ResetRestoresValuesAndRefillsEveryCurveWithItsTwoPoints) {
    prop->Get<PFloat>("_tone/_exposure")->Set(0.7f, false);
    prop->Get<PColor>("_colorwheels/_ccgain")->Color = Color(0.2f, 0.3f, 0.4f, 0.9f);
    auto hh = prop->Get<PList>("_curve_points_hh");
    // The list is damaged in several ways before the reset: a third point is added and the first
    // one moved here, another curve is emptied, and a third curve is removed altogether.
    hh->Add(std::make_shared<PVector2>("point3", glm::vec2(0.5f, 0.9f), glm::vec2(0.0f), glm::vec2(1.0f), prop.get()));
    hh->Get<PVector2>("point1")->Set(glm::vec2(0.1f, 0.2f), false);
    prop->Get<PList>("_curve_points_r")->List.clear();
    prop->Params.erase("_curve_points_sl"); // an older project

    prop->ResetParameters();
    EXPECT_EQ(prop->Get<PFloat>("_tone/_exposure")->Value, 0.0f);
    EXPECT_EQ(prop->Get<PColor>("_colorwheels/_ccgain")->Color, Color(1, 1, 1, 0.5f));
    // hh was fetched before the reset, so a count of 2 also proves that the same list object is
    // refilled in place. Code that holds a pointer to a curve list can go on using it after
    // ResetParameters.
    ASSERT_EQ(hh->Count(), 2u);
    EXPECT_EQ(hh->Get<PVector2>("point1")->EvalVec2(), glm::vec2(0, 0.5f));
    EXPECT_EQ(hh->Get<PVector2>("point2")->EvalVec2(), glm::vec2(1, 0.5f));
    auto r = prop->Get<PList>("_curve_points_r");
    ASSERT_EQ(r->Count(), 2u);
    EXPECT_EQ(r->Get<PVector2>("point2")->EvalVec2(), glm::vec2(1, 1));
    EXPECT_FALSE(prop->Params.contains("_curve_points_sl")) << "a missing list is not made by a reset";
}

TEST_F(ColorGradingPropTest, WhiteBalanceWheelsAndLogEncoding) {
    const glm::vec3 neutral = DataColorGrading::ComputeColorBalance(0, 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(neutral[c], 1.0f, 2e-4f);
    // Warmer: the blue response drops against the red one.
    const glm::vec3 warm = DataColorGrading::ComputeColorBalance(60, 0);
    // The ratio of z to x is compared, not z alone, so a change in overall brightness could not
    // pass for a warmer balance.
    EXPECT_LT(warm.z / warm.x, neutral.z / neutral.x);
    // The expected value repeats the quadratic 2.87x - 3x² - 0.27509508, which is about 0.329 at
    // this x.
    EXPECT_FLOAT_EQ(DataColorGrading::StandardIlluminantY(0.31271f),
                    2.87f * 0.31271f - 3 * 0.31271f * 0.31271f - 0.27509508f);

    const glm::vec4 white(1, 1, 1, 0.5f);
    EXPECT_EQ(DataColorGrading::ColorToLift(white), glm::vec3(0.0f));
    EXPECT_EQ(DataColorGrading::ColorToInverseGamma(white), glm::vec3(1.0f));
    EXPECT_EQ(DataColorGrading::ColorToGain(white), glm::vec3(1.0f));
    // Levels: alpha above 0.5 raises, below lowers; a hue pushes its own channel.
    EXPECT_NEAR(DataColorGrading::ColorToLift({1, 1, 1, 1})[0], 0.2f, 1e-6f);
    // At alpha 0 the gain stops at 0.2 and does not reach 0, so the lowest level does not wipe the
    // channel out.
    EXPECT_NEAR(DataColorGrading::ColorToGain({1, 1, 1, 0})[1], 0.2f, 1e-6f);
    const glm::vec3 redGain = DataColorGrading::ColorToGain({1, 0, 0, 0.5f});
    EXPECT_GT(redGain.r, 1.0f);
    EXPECT_LT(redGain.g, 1.0f);
    // The same lowest level gives a gamma of 0.2, whose inverse is 5. A level of 0 would have made
    // this a division by zero.
    EXPECT_NEAR(DataColorGrading::ColorToInverseGamma({0, 0, 0, 0})[0], 1.0f / 0.2f, 1e-4f);

    // The samples lie on both sides of the cut near 0.01136, so both pieces of the encoding are
    // inverted. The tolerance grows with x, reaching 5e-5 at 4, while its fixed part keeps the
    // check usable at 0.
    for (float x : {0.0f, 0.005f, 0.011361f, 0.02f, 0.18f, 0.5f, 1.0f, 4.0f})
        EXPECT_NEAR(DataColorGrading::LogCToLinear(DataColorGrading::LinearToLogC(x)), x, 1e-5f + x * 1e-5f) << x;
    // The two pieces meet at the cut.
    EXPECT_NEAR(DataColorGrading::LinearToLogC(0.011361f), 0.1530537f, 1e-4f);
    // This input is only 0.000001 above the previous one, so both must encode to the same value
    // within the tolerance. A step here would break the continuity of the encoding.
    EXPECT_NEAR(DataColorGrading::LinearToLogC(0.011362f), 0.1530537f, 1e-4f);
}

TEST_F(ColorGradingPropTest, CurveSegmentsAreFlatAtBothEndsAndStopAtTwentySegments) {
    auto list = prop->Get<PList>("_curve_points_hs");
    // Both points are moved away from the edges, so the curve needs a flat piece from 0 to 0.2 and
    // another from 0.8 to 1.
    list->Get<PVector2>("point1")->Set(glm::vec2(0.2f, 0.3f), false);
    list->Get<PVector2>("point2")->Set(glm::vec2(0.8f, 0.6f), false);
    int segments = 0;
    auto s = DataColorGrading::GetShaderPoints(*list, segments);
    // Two points give one segment between them plus the two flat ends.
    EXPECT_EQ(segments, 3);
    // Each segment takes two vec4 entries, which hold four points: the one before, the start, the
    // end and the one after. For a flat end segment the outer points repeat its own start and end,
    // so entries 0 and 1 are (0, 0.3) twice and (0.2, 0.3) twice.
    EXPECT_EQ(s[0], glm::vec4(0, 0.3f, 0, 0.3f));
    EXPECT_EQ(s[1], glm::vec4(0.2f, 0.3f, 0.2f, 0.3f));
    // The middle segment runs from (0.2, 0.3) to (0.8, 0.6). Its outer points are the ends of the
    // flat pieces, at x = 0 and x = 1, carrying the heights of the neighbouring points.
    EXPECT_EQ(s[2], glm::vec4(0, 0.3f, 0.2f, 0.3f));
    EXPECT_EQ(s[3], glm::vec4(0.8f, 0.6f, 1, 0.6f));
    EXPECT_EQ(s[4], glm::vec4(0.8f, 0.6f, 0.8f, 0.6f));
    EXPECT_EQ(s[5], glm::vec4(1, 0.6f, 1, 0.6f));
    EXPECT_EQ(s[6], glm::vec4(0.0f));

    struct Case {
        int points, segments;
    };
    // With n points there are n + 1 segments, so 1 gives 2 and 19 gives exactly 20. No points give
    // no segments, and 30 points would need 31 but are cut to 20.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{19, 20}, Case{30, 20}}) {
        list->List.clear();
        for (int i = 0; i < c.points; ++i) {
            // The points are spaced evenly and strictly inside 0 to 1, so both flat ends keep a
            // real width. With 19 points they run from 0.05 to 0.95.
            const float x = (i + 1.0f) / (c.points + 1.0f);
            list->Add(std::make_shared<PVector2>("point" + std::to_string(i + 1), glm::vec2(x, 0.5f), glm::vec2(0.0f),
                                                 glm::vec2(1.0f), prop.get()));
        }
        s = DataColorGrading::GetShaderPoints(*list, segments);
        EXPECT_EQ(segments, c.segments) << c.points;
        if (c.points == 19) {
            EXPECT_EQ(s[39], glm::vec4(1, 0.5f, 1, 0.5f)) << "the closing flat segment fills the array";
        } else if (c.points == 30) {
            // Segment 20 is stored in entries 38 and 39. Entry 39 holds its end, point 20 at x =
            // 20/31, and the point after it at 21/31. The cut therefore leaves the curve without
            // its closing flat piece.
            EXPECT_EQ(s[39], glm::vec4(20.0f / 31, 0.5f, 21.0f / 31, 0.5f)) << "the 20th segment ends at point 20";
        }
    }
}

TEST_F(ColorGradingPropTest, APropRoundTripsThroughTheProjectFormat) {
    prop->Get<PFloat>("_tone/_exposure")->Set(0.4f, false);
    prop->Get<PEnum>("_tone_mapping")->Set(2.0f, false);
    prop->Get<PColor>("_colorwheels/_cclift")->Color = Color(0.9f, 0.2f, 0.1f, 0.7f);
    prop->Get<PList>("_curve_points_ls")->Get<PVector2>("point2")->Set(glm::vec2(1.0f, 0.8f), false);
    prop->CubeFileName = "looks.cube";
    // The prop is written and read as its base type NData, so the document itself must carry the
    // real class. The cast below fails if that is lost.
    const std::string json = Engine::Serial::Serialize(static_cast<const Engine::Serial::Object&>(*prop),
                                                       NData::StaticType());
    auto back = std::dynamic_pointer_cast<DataColorGrading>(Engine::Serial::Deserialize<NData>(json));
    ASSERT_TRUE(back);
    // OnFixRef runs on the loaded prop before its parameters are read; null stands for the missing
    // layer, as in the fixture's constructor call.
    back->OnFixRef(nullptr);
    EXPECT_EQ(back->Get<PFloat>("_tone/_exposure")->Eval(), 0.4f);
    // The enum was stored as index 2, the third name in the list _None, _Neutral, _ACES.
    EXPECT_EQ(back->Get<PEnum>("_tone_mapping")->GetEnumStr(), "_ACES");
    EXPECT_EQ(back->Get<PColor>("_colorwheels/_cclift")->EvalColor(), Color(0.9f, 0.2f, 0.1f, 0.7f));
    EXPECT_EQ(back->Get<PList>("_curve_points_ls")->Get<PVector2>("point2")->EvalVec2(), glm::vec2(1.0f, 0.8f));
    // _b_red is entry 7 of the mixer, so its visibility index is (7 - 1) / 3 = 2, as on a newly
    // made prop.
    EXPECT_EQ(back->Get<PFloat>("_channel_mixer/_b_red")->VisibilityIndexs,
              std::optional<std::vector<int>>(std::vector<int>{2}));
    EXPECT_EQ(back->CubeFileName, "looks.cube");
    // Only the file name was set, so a name without table text must survive loading without a
    // table being made up for it.
    EXPECT_TRUE(back->CubeFile.empty());
    // After one round trip the document is stable.
    const std::string again = Engine::Serial::Serialize(static_cast<const Engine::Serial::Object&>(*back),
                                                        NData::StaticType());
    auto back2 = Engine::Serial::Deserialize<NData>(again);
    ASSERT_TRUE(back2);
    // The second document is compared with the third, not with the first, so only the text written
    // from a loaded prop has to be stable. back2 is written straight after loading, without
    // OnFixRef.
    EXPECT_EQ(Engine::Serial::Serialize(static_cast<const Engine::Serial::Object&>(*back2), NData::StaticType()),
              again);
}
