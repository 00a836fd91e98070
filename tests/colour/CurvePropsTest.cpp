// The curve colour props on the processor side: parameters, the globals a pass records, the segment
// arrays, the four-point curve formula and the project round trip.
#include "CurveFixture.h"

#include "engine/serial/Serializer.h"
#include "model/params/PBool.h"
#include "props/colour/GIMPCurve.h"

using namespace QvTest;
using namespace Quorvel::Data;
using Quorvel::Colour::GetGIMPCurvePoint;
using Quorvel::Colour::MakeGIMPCurve;

namespace {

// What a prop sends to its shader is checked here without looking at pixels. A prop's globals are
// recorded into a command buffer, whose text dump is then searched, while the segment arrays and
// the four-point curve are computed by calling their functions directly. The round trip test uses
// the same recording to compare a prop before saving and after loading. The last test watches the
// calls a prop passes on to its inner mask.
bool Has(const std::string& dump, const std::string& part) { return dump.find(part) != std::string::npos; }

// The globals one SetShader records.
std::string Recorded(Quorvel::Renderer::IRenderProperty& prop, Engine::CommandBuffer& cmd) {
    // The caller's buffer is cleared before recording, so that the dump holds this call's globals
    // alone, and again afterwards, so that they do not leak into later use of the buffer.
    cmd.Clear();
    auto source = Engine::Texture2D::Create(2, 2);
    prop.SetShader(source, cmd);
    std::string dump = cmd.Dump();
    cmd.Clear();
    return dump;
}

// Compares with a tolerance, because the expected values include midpoints and sums that need not
// be exact in floating point.
void ExpectVec(const glm::vec4& got, const glm::vec4& want, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << what << " component " << i;
}

} // namespace

TEST_F(CurveTest, NewPropsHoldTheirParametersEditorsAndMaterials) {
    auto curve = std::make_shared<DataColorCurve>(nullptr);
    for (const char* key : DataColorCurve::kCurves) {
        auto list = curve->Get<PList>(key);
        ASSERT_TRUE(list) << key;
        ASSERT_EQ(list->Count(), 2u);
        EXPECT_EQ(list->Get<PVector2>("point1")->EvalVec2(), glm::vec2(0, 0));
        EXPECT_EQ(list->Get<PVector2>("point2")->EvalVec2(), glm::vec2(1, 1));
    }
    // Addresses a point through its list, and sets it outside the unit square on both axes.
    curve->Get<PVector2>("_colorcurve_points_g/point1")->Set(glm::vec2(-0.5f, 1.5f), false);
    EXPECT_EQ(curve->Get<PVector2>("_colorcurve_points_g/point1")->EvalVec2(), glm::vec2(0, 1))
        << "clamped to the unit square";

    auto hsl = std::make_shared<DataHSLCurve>(nullptr);
    EXPECT_EQ(hsl->Get<PList>("_hslcurve_points")->Count(), 0u);
    EXPECT_EQ(*hsl->Get<PEnum>("_hslcurve_mode")->Enums,
              (std::vector<std::string>{"_HueSaturation", "_HueHue", "_HueBrightness"}));
    // The amount is held between 1 and 5, so its default is also its lowest value: 9 comes back as
    // 5 and 0 as 1. It can strengthen a change but not weaken it.
    auto amount = hsl->Get<PFloat>("_amount");
    EXPECT_EQ(amount->Value, 1.0f);
    amount->Set(9.0f, false);
    EXPECT_EQ(amount->Value, 5.0f);
    amount->Set(0.0f, false);
    EXPECT_EQ(amount->Value, 1.0f);
    auto smooth = hsl->Get<PBool>("_smooth_gradient");
    ASSERT_TRUE(smooth);
    EXPECT_FALSE(smooth->Boolean());
    EXPECT_EQ(smooth->VisibilityDependEnumName, std::optional<std::string>("_hslcurve_mode"));
    // The switch shows for the modes at positions 0 and 2, saturation and brightness, and not for
    // the hue mode at 1.
    EXPECT_EQ(smooth->VisibilityIndexs, std::optional<std::vector<int>>(std::vector<int>{0, 2}));

    auto adjust = std::make_shared<DataHSLAdjust>(nullptr);
    for (const char* tone : DataHSLAdjust::kTones) {
        const std::string key(tone);
        EXPECT_EQ(adjust->Get<PVector2>(key + "/_color")->EvalVec2(), glm::vec2(0, 0)) << key;
        auto range = adjust->Get<PFloat>(key + "/_range");
        EXPECT_FLOAT_EQ(range->Value, 0.8f);
        // A range of 1 is cut to 0.99. The shader gets one minus the range, so that value stays at
        // 0.01 or more and does not reach zero.
        range->Set(1.0f, false);
        EXPECT_FLOAT_EQ(range->Value, 0.99f) << key;
    }

    struct Case {
        std::shared_ptr<ColourCurveProp> prop;
        const char* editor;
        const char* material;
    };
    const Case cases[] = {{curve, "Prefab/UI/Mireva/ColorCurve", "color_curve"},
                          {hsl, "Prefab/UI/Mireva/HSLCurve", "hsl_curve"},
                          {adjust, "Prefab/UI/Mireva/HSLAdjust", "hsl_adjust"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.prop->GetEditor(), c.editor);
        EXPECT_EQ(c.prop->GetCommand(), Quorvel::Renderer::ERenderCommand::ColorCurve);
        EXPECT_TRUE(c.prop->HasMask());
        auto mat = c.prop->GetMaterial();
        ASSERT_TRUE(mat) << c.material << " compiles";
        // Equality means that the prop uses the very material the manager returns for this name
        // and folder, not one of its own.
        EXPECT_EQ(mat, Quorvel::Renderer::RenderManager::GetMat(c.material, "Quorvel/RenderCommand/"));
    }
    // A clone made as a base type would lose the hue curve's own behaviour, so the type of the
    // copy is checked.
    EXPECT_TRUE(std::dynamic_pointer_cast<DataHSLCurve>(hsl->Clone())) << "the hue curve clones as itself";
}

TEST_F(CurveTest, ANewRgbCurvePropSendsThreeSegmentsPerCurve) {
    auto prop = std::make_shared<DataColorCurve>(nullptr);
    const std::string dump = Recorded(*prop, Cmd());
    // Two points make three segments: one leading to the first point, one between the two, one
    // leading away from the last.
    for (const char* count : DataColorCurve::kSegCounts)
        EXPECT_TRUE(Has(dump, std::string(count) + " = 3")) << count << dump;
    // Each segment takes two entries, so an array of 40 has room for 20 segments.
    for (const char* key : DataColorCurve::kCurves) EXPECT_TRUE(Has(dump, std::string(key) + " = vec4[40]")) << key;
    EXPECT_TRUE(Has(dump, "_use_inner_mask = 0"));

    int segments = 0;
    // The two entries of a segment describe its two ends: the end itself in xy, and the neighbour
    // or handle belonging to it in zw. An end without a neighbour repeats itself, as in the middle
    // segment here. The outer segments have no width, since the points already sit at 0 and 1.
    const auto seg = DataColorCurve::GetShaderPoints(*prop->Get<PList>("_colorcurve_points"), segments);
    ASSERT_EQ(segments, 3);
    ExpectVec(seg[0], {0, 0, 0, 0}, "flat to the first point");
    ExpectVec(seg[1], {0, 0, 0, 0}, "");
    ExpectVec(seg[2], {0, 0, 0, 0}, "the identity line, no neighbours");
    ExpectVec(seg[3], {1, 1, 1, 1}, "");
    ExpectVec(seg[4], {1, 1, 1, 1}, "flat from the last point");
    ExpectVec(seg[5], {1, 1, 1, 1}, "");

    // A list emptied by hand sends no segment rather than a black curve.
    prop->Get<PList>("_colorcurve_points_b")->List.clear();
    EXPECT_TRUE(Has(Recorded(*prop, Cmd()), "_colorcurve_segs_b = 0"));
}

TEST_F(CurveTest, TheHueCurveSegmentsCloseTheCircleInHueOrder) {
    auto prop = std::make_shared<DataHSLCurve>(nullptr);
    auto list = prop->Get<PList>("_hslcurve_points");
    struct Case {
        const char* what;
        std::vector<glm::vec2> points;
        // Two entries per segment, start then end. In each, xy is the point and zw a handle at the
        // segment's middle hue with that point's level. From (0.2, 0.9) to (0.7, 0.4) the middle
        // is 0.45, giving (0.2, 0.9, 0.45, 0.9) and (0.7, 0.4, 0.45, 0.4).
        std::vector<glm::vec4> expect;
    };
    // The last segment always ends at the first hue plus one, which closes the circle: with points
    // at 0.2 and 0.7 it runs from 0.7 to 1.2. An empty list still yields one segment, at the
    // neutral level 0.65, unlike the channel curves, which then send none.
    const Case cases[] = {
        {"no point: the neutral line", {}, {{0.25f, 0.65f, 0.75f, 0.65f}, {1.25f, 0.65f, 0.75f, 0.65f}}},
        {"one point: once around", {{0.3f, 0.8f}}, {{0.3f, 0.8f, 0.8f, 0.8f}, {1.3f, 0.8f, 0.8f, 0.8f}}},
        {"points out of order are sorted",
         {{0.7f, 0.4f}, {0.2f, 0.9f}},
         {{0.2f, 0.9f, 0.45f, 0.9f}, {0.7f, 0.4f, 0.45f, 0.4f}, {0.7f, 0.4f, 0.95f, 0.4f}, {1.2f, 0.9f, 0.95f, 0.9f}}},
    };
    for (const auto& c : cases) {
        SetPoints(*prop, "_hslcurve_points", c.points);
        int count = -1;
        const auto seg = DataHSLCurve::GetShaderPoints(*list, count);
        EXPECT_EQ(count, static_cast<int>(c.expect.size() / 2)) << c.what;
        for (size_t i = 0; i < c.expect.size(); ++i) ExpectVec(seg[i], c.expect[i], c.what);
        // The array keeps its fixed size whatever the number of points, and the entries after the
        // last segment must be zero.
        for (size_t i = c.expect.size(); i < seg.size(); ++i) ExpectVec(seg[i], glm::vec4(0), c.what);
    }

    // More points than the array holds (a hand-edited file): ten segments, still closed.
    std::vector<glm::vec2> many;
    for (int i = 0; i < 14; ++i) many.push_back({i / 14.0f, 0.5f});
    SetPoints(*prop, "_hslcurve_points", many);
    int count = 0;
    const auto seg = DataHSLCurve::GetShaderPoints(*list, count);
    EXPECT_EQ(count, 10);
    // Entry 19 is the end of the tenth segment. The first hue is 0, so it must be 1; simply
    // cutting the list off would leave the eleventh point's 10/14 = 0.71 and a gap in the circle.
    EXPECT_NEAR(seg[19].x, 1.0f, 1e-6f) << "the last segment ends at the first hue a turn on";
}

TEST_F(CurveTest, TheHueCurveSendsModeAmountAndSwitchOnlyWhenItHasTheSwitch) {
    auto prop = std::make_shared<DataHSLCurve>(nullptr);
    prop->Get<PEnum>("_hslcurve_mode")->Set(2.0f, false);
    prop->Get<PFloat>("_amount")->Set(3.0f, false);
    prop->Get<PBool>("_smooth_gradient")->SetBoolean(true);
    std::string dump = Recorded(*prop, Cmd());
    // No point was added, so this is the single neutral segment.
    EXPECT_TRUE(Has(dump, "_hslcurve_segs = 1")) << dump;
    EXPECT_TRUE(Has(dump, "_hslcurve_points = vec4[20]"));
    EXPECT_TRUE(Has(dump, "_hslcurve_mode = 2"));
    EXPECT_TRUE(Has(dump, "_smooth_gradient = 1"));
    EXPECT_TRUE(Has(dump, "_amount = 3.000000"));

    prop->Get<PBool>("_smooth_gradient")->SetBoolean(false); // stored as -1: off all the same
    EXPECT_TRUE(Has(Recorded(*prop, Cmd()), "_smooth_gradient = 0"));

    prop->Params.erase("_smooth_gradient"); // a project from an older version
    dump = Recorded(*prop, Cmd());
    EXPECT_FALSE(Has(dump, "_smooth_gradient"));
    // The amount is still among the parameters and set to 3, yet it is not sent: the prop sends it
    // only together with the switch.
    EXPECT_FALSE(Has(dump, "_amount"));
    EXPECT_TRUE(Has(dump, "_hslcurve_mode = 2"));
}

TEST_F(CurveTest, HslAdjustSendsEachWheelAndTheInverseOfItsRange) {
    auto prop = std::make_shared<DataHSLAdjust>(nullptr);
    prop->Get<PVector2>("_midtone/_color")->Set(glm::vec2(0.25f, 0.5f), false);
    prop->Get<PFloat>("_highlight/_range")->Set(0.3f, false);
    const std::string dump = Recorded(*prop, Cmd());
    // A wheel is sent as four numbers, with the hue and saturation in the first two and zeros in
    // the rest.
    EXPECT_TRUE(Has(dump, "_shadow = (0,0,0,0)")) << dump;
    EXPECT_TRUE(Has(dump, "_midtone = (0.25,0.5,0,0)"));
    // The value sent is one minus the range: the untouched shadow range of 0.8 gives 0.2, and the
    // highlight range of 0.3 gives 0.7.
    EXPECT_TRUE(Has(dump, "_shadow_range = 0.200000"));
    EXPECT_TRUE(Has(dump, "_highlight_range = 0.700000"));
    EXPECT_TRUE(Has(dump, "_use_inner_mask = 0"));
}

TEST_F(CurveTest, TheFourPointCurveFollowsItsNeighbours) {
    const glm::vec2 a(0.2f, 0.1f), b(0.6f, 0.9f);
    // Neighbours equal to the ends: the straight line for any hardness.
    for (float hardness : {1.0f, 3.0f, 15.0f})
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            // The arguments run from left to right along the curve: the neighbour before, the
            // start, the end, the neighbour after, then the position from 0 to 1 and the hardness.
            const glm::vec2 p = GetGIMPCurvePoint(a, a, b, b, t, hardness);
            EXPECT_NEAR(p.x, 0.2f + 0.4f * t, 1e-6f);
            EXPECT_NEAR(p.y, 0.1f + 0.8f * t, 1e-5f) << hardness << " " << t;
        }
    // With neighbours level with the far ends, the tangents are flat: an S between the points.
    const glm::vec2 before(0.0f, 0.9f), after(0.8f, 0.1f);
    const glm::vec2 mid = GetGIMPCurvePoint(before, a, b, after, 0.5f, 3.0f);
    // The two flat ends mirror each other, so halfway along the curve is at the middle level, (0.1
    // + 0.9) / 2 = 0.5.
    EXPECT_NEAR(mid.y, 0.5f, 1e-5f);
    EXPECT_GT(GetGIMPCurvePoint(before, a, b, after, 0.1f, 3.0f).y, 0.1f);
    EXPECT_LT(GetGIMPCurvePoint(before, a, b, after, 0.1f, 3.0f).y, GetGIMPCurvePoint(a, a, b, b, 0.1f, 3.0f).y)
        << "slower start than the straight line";
    // Harder ends stay closer to the end levels near the ends.
    const float soft = GetGIMPCurvePoint({0, 0}, a, b, {1, 1.7f}, 0.9f, 3.0f).y;
    const float hard = GetGIMPCurvePoint({0, 0}, a, b, {1, 1.7f}, 0.9f, 15.0f).y;
    EXPECT_NE(soft, hard);
    // Neighbours with the same x as an end give a finite curve.
    const glm::vec2 same = GetGIMPCurvePoint({0.2f, 0.5f}, {0.2f, 0.1f}, {0.2f, 0.9f}, {0.2f, 0.3f}, 0.5f, 3.0f);
    EXPECT_TRUE(std::isfinite(same.y));

    // The line points: segments + 1 points from the index on, through the transform.
    std::vector<glm::vec2> line(61 * 2, glm::vec2(-1));
    // Sixty segments need 61 points. Written from index 61 they fill 61 to 121, exactly the end of
    // the 122 entries. The transform doubles each point, so the first x is 0.2 * 2 = 0.4 and the
    // last y is 0.9 * 2 = 1.8.
    ASSERT_TRUE(MakeGIMPCurve(line, a, a, b, b, 60, 61, 3.0f, [](glm::vec2 p) { return p * 2.0f; }));
    EXPECT_EQ(line[60], glm::vec2(-1)) << "before the index untouched";
    EXPECT_NEAR(line[61].x, 0.4f, 1e-6f);
    EXPECT_NEAR(line[121].y, 1.8f, 1e-5f);
    std::vector<glm::vec2> shortLine(61);
    // Has to exist before the call below, so that it catches the message.
    ErrorLog errors;
    // From index 1 the 61 points would end at index 61, one past the last entry of this line. The
    // call must refuse, log one error and leave the line as it was.
    EXPECT_FALSE(MakeGIMPCurve(shortLine, a, a, b, b, 60, 1, 3.0f));
    EXPECT_EQ(errors.Lines().size(), 1u);
    EXPECT_EQ(shortLine[1], glm::vec2(0)) << "nothing written";
}

TEST_F(CurveTest, PropsSurviveTheProjectRoundTrip) {
    auto curve = std::make_shared<DataColorCurve>(nullptr);
    SetPoints(*curve, "_colorcurve_points_r", {{0, 0.1f}, {0.4f, 0.7f}, {1, 0.9f}});
    curve->Mask = std::make_shared<NData>(nullptr);
    curve->UseMask = true;
    auto hsl = std::make_shared<DataHSLCurve>(nullptr);
    // The points are stored out of hue order on purpose; they are sorted only when the segments
    // are made.
    SetPoints(*hsl, "_hslcurve_points", {{0.6f, 0.9f}, {0.1f, 0.4f}});
    hsl->Get<PEnum>("_hslcurve_mode")->Set(1.0f, false);
    auto adjust = std::make_shared<DataHSLAdjust>(nullptr);
    adjust->Get<PVector2>("_shadow/_color")->Set(glm::vec2(0.5f, 0.75f), false);
    adjust->Get<PFloat>("_shadow/_range")->Set(0.4f, false);

    const std::vector<std::shared_ptr<NData>> props = {curve, hsl, adjust};
    for (const auto& prop : props) {
        auto* render = dynamic_cast<Quorvel::Renderer::IRenderProperty*>(prop.get());
        const std::string before = Recorded(*render, Cmd());
        // Serialized as the base type, the way a list of mixed props would be, so the text has to
        // carry the concrete type for loading to restore it.
        const std::string json = Engine::Serial::Serialize(static_cast<const Engine::Serial::Object&>(*prop),
                                                           NData::StaticType());
        auto back = Engine::Serial::Deserialize<NData>(json);
        ASSERT_TRUE(back);
        // Compares addresses, so both props must report the same type object.
        EXPECT_EQ(&back->GetTypeInfo(), &prop->GetTypeInfo());
        back->OnFixRef(nullptr);
        auto* backRender = dynamic_cast<Quorvel::Renderer::IRenderProperty*>(back.get());
        ASSERT_TRUE(backRender);
        // Equal dumps mean that the loaded prop records the same globals as the saved one,
        // including the mode, the wheels and the ranges.
        EXPECT_EQ(Recorded(*backRender, Cmd()), before) << json;
        EXPECT_EQ(back->UseMask, prop->UseMask);
        // Compares only whether a mask is present, not what it contains.
        EXPECT_EQ(static_cast<bool>(back->GetMask()), static_cast<bool>(prop->GetMask()));
    }
    auto back = std::dynamic_pointer_cast<DataColorCurve>(Engine::Serial::Deserialize<NData>(
        Engine::Serial::Serialize(static_cast<const Engine::Serial::Object&>(*curve), NData::StaticType())));
    ASSERT_TRUE(back);
    // Reads a point by its name, so the check does not depend on how the dump prints arrays: the
    // second of three points must keep both its key and its value.
    EXPECT_EQ(back->Get<PVector2>("_colorcurve_points_r/point2")->EvalVec2(), glm::vec2(0.4f, 0.7f));
}

namespace {
// An inner mask that counts what its owner forwards to it.
class CountingMask : public NData {
public:
    CountingMask() : NData(nullptr) {}
    int fixed = 0, fetched = 0, resized = 0, added = 0, removed = 0;
    void OnFixRef(Quorvel::Logic::NodeBase* node) override {
        // The base behaviour is kept here and the call is counted on top; the other overrides only
        // count.
        NData::OnFixRef(node);
        ++fixed;
    }
    void OnFetched(float) override { ++fetched; }
    void ResetResolution() override { ++resized; }
    void OnAddedOrRemoved(bool add) override { ++(add ? added : removed); }
};
} // namespace

TEST_F(CurveTest, TheInnerMaskFollowsItsPropsLife) {
    const std::vector<std::shared_ptr<ColourCurveProp>> props = {std::make_shared<DataColorCurve>(nullptr),
                                                                 std::make_shared<DataHSLCurve>(nullptr),
                                                                 std::make_shared<DataHSLAdjust>(nullptr)};
    for (const auto& prop : props) {
        // Must do no harm while there is no mask. The call is not repeated to a mask set later,
        // which is why the count of additions below is 1 and not 2.
        prop->OnAddedOrRemoved(true); // without a mask: nothing to forward
        auto mask = std::make_shared<CountingMask>();
        prop->SetMask(mask);
        EXPECT_EQ(prop->GetMask(), mask);
        // The mask switch is never turned on here, so the mask has to receive these calls even
        // while it is not used for drawing.
        prop->OnFixRef(nullptr);
        prop->OnFetched(1.0f);
        prop->ResetResolution();
        prop->OnAddedOrRemoved(true);
        prop->OnAddedOrRemoved(false);
        // Exactly one of each: zero would mean that the mask was forgotten, two that it was told
        // twice.
        EXPECT_EQ(mask->fixed, 1);
        EXPECT_EQ(mask->fetched, 1);
        EXPECT_EQ(mask->resized, 1);
        EXPECT_EQ(mask->added, 1);
        EXPECT_EQ(mask->removed, 1) << prop->MaterialName();
    }
}
