// The stateful trail and RGB radial effects: the path arrays, the disable rule, that the light
// lands where the path is at the evolution, and that the state persists, advances per render and
// clears on reset.
#include "EffectRun.h"

#include "model/params/PBool.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/effects/AERGBRadial.h"
#include "props/effects/AERandomRipples.h"
#include "props/effects/AETrail.h"

using namespace QvTest;
using Quorvel::AE::AERGBRadial;
using Quorvel::AE::AETrail;
using Quorvel::Data::PPath;

namespace {
constexpr const char* kTrail = "_Effect/_AssetStore/_Shine/_TrailLight";
constexpr const char* kRadial = "_Effect/_AssetStore/_RGB/_RGBRadial";
// Opaque black input, so light found in the output can only come from the effect or its kept
// state.
Pic Black() {
    return Pic::Make(kSize, kSize, [](int, int) { return glm::vec4(0, 0, 0, 1); });
}
} // namespace

TEST(TrailPath, ArraysHoldOneEntryPerSegmentAndAlwaysAHundred) {
    PPath path("_shape_path", nullptr);
    // 120 open points would make 119 segments, more than the arrays take. The handles are offsets
    // of 0.001 forward and back from each point, small enough to tell a control from its anchor.
    for (int i = 0; i < 120; ++i) path.AddPoint({0.01f * i, 0.0f}, {0.001f, 0.0f}, {-0.001f, 0.0f}, 0);
    auto a = AETrail::BuildPathArrays(path, 0.0f);
    // The count stops at 99 while both arrays keep 100 entries. Segments use indices 0 to 98, so
    // entry 99 stays zero, as checked below.
    EXPECT_EQ(a.segments, 99);
    EXPECT_EQ(a.p0s.size(), 100u);
    EXPECT_EQ(a.p1s.size(), 100u);
    // Segment 3: start (0.03, 0) with its control, end (0.04, 0) with the second control.
    EXPECT_NEAR(a.p0s[3].x, 0.03f, 1e-6f);
    // xy holds the anchor and zw the control: 0.03 + 0.001 = 0.031 at the start, and 0.04 - 0.001
    // = 0.039 for the control that belongs to the end point.
    EXPECT_NEAR(a.p0s[3].z, 0.031f, 1e-6f);
    EXPECT_NEAR(a.p1s[3].x, 0.04f, 1e-6f);
    EXPECT_NEAR(a.p1s[3].z, 0.039f, 1e-6f);
    EXPECT_EQ(a.p0s[99], glm::vec4(0.0f));

    PPath square("_shape_path", nullptr);
    // Three points despite the variable's name: two segments while open, and closing adds a third
    // from (1, 1) back to (0, 0).
    for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1)}) square.AddPoint(p, {0, 0}, {0, 0}, 0);
    EXPECT_EQ(AETrail::BuildPathArrays(square, 0.0f).segments, 2);
    square.Closed->Set(1, false);
    auto closed = AETrail::BuildPathArrays(square, 0.0f);
    EXPECT_EQ(closed.segments, 3);
    EXPECT_EQ(glm::vec2(closed.p1s[2]), glm::vec2(0, 0)) << "the closing segment ends at the first point";
}

TEST(TrailPath, AnOpenPathShowsOnlyInsideItsEnds) {
    // Both limits are tested from each side: 0.0001 is still inside and 0.00005 is not; 0.99 is
    // inside and 0.995 is not. A closed path has no ends, so even 0 and 1 count as inside.
    const std::tuple<bool, float, bool> cases[] = {{false, 0.00005f, true}, {false, 0.0001f, false},
                                                   {false, 0.99f, false},   {false, 0.995f, true},
                                                   {true, 0.0f, false},     {true, 1.0f, false}};
    for (auto [closed, e, outside] : cases)
        EXPECT_EQ(AETrail::OutsideOpenPath(closed, e), outside) << closed << " " << e;
}

TEST_F(EffectTest, TrailLightLandsWhereThePathIsAndPersists) {
    auto e = Effect(kTrail); // a new prop follows a circle of radius 0.2 around the centre
    auto* trail = dynamic_cast<AETrail*>(e->AE());
    ASSERT_NE(trail, nullptr);
    auto path = e->Get<PPath>("_shape_path");
    // Four anchors make the quarter values of the evolution fall on anchors, so the expected
    // pixels can be worked out by hand.
    ASSERT_EQ(path->P0s->List.size(), 4u);
    SetValue(*e, "_evolution", 0.25f); // the second anchor, (0.2, 0) from the centre
    // A fade of 1 keeps old light at full strength, which the persistence check further down
    // needs.
    SetValue(*e, "_fade", 1.0f);
    const Pic out = RunEffect(e, Black());
    EXPECT_GT(out.At(45, 32, 0), 120) << LastRun(); // 0.7 of the width
    // Column 19 is the opposite anchor, 0.3 * 64 = 19.2, and (32, 45) is a neighbouring one. Both
    // are dark because the head has not been there.
    EXPECT_LT(out.At(19, 32, 0), 5);
    EXPECT_LT(out.At(32, 45, 0), 5);
    EXPECT_EQ(CountRun("_TrailLight pass 0"), 2);
    // The flag is -1 when light is drawn and 1 when it is not, as the radius of zero shows at the
    // end.
    EXPECT_EQ(CountRun("SetGlobalInt _disable = -1"), 1);

    // The state keeps the light after the head moved on (no fade), until playback starts.
    SetValue(*e, "_evolution", 0.75f);
    const Pic both = RunEffect(e, Black());
    EXPECT_GT(both.At(45, 32, 0), 120);
    EXPECT_GT(both.At(19, 32, 0), 120);
    // The reset drops the state at once, and the next render builds a new one. Only the light at
    // the current evolution comes back.
    e->ResetForPlaying();
    EXPECT_FALSE(trail->State().Exists());
    const Pic fresh = RunEffect(e, Black());
    EXPECT_LT(fresh.At(45, 32, 0), 5);
    EXPECT_GT(fresh.At(19, 32, 0), 120);

    // No radius: no new light.
    SetValue(*e, "_radius", 0.0f);
    // Without this reset the light kept at column 19 would still be there and hide whether new
    // light was added.
    e->ResetForPlaying();
    EXPECT_LT(RunEffect(e, Black()).At(19, 32, 0), 5);
    EXPECT_EQ(CountRun("SetGlobalInt _disable = 1"), 1);
}

TEST_F(EffectTest, TrailOnAOnePointPathCopiesAndKeepsItsState) {
    auto e = Effect(kTrail);
    auto* trail = dynamic_cast<AETrail*>(e->AE());
    auto path = e->Get<PPath>("_shape_path");
    // An anchor and its two controls share one index across three lists, so they are removed
    // together from the end; otherwise the lists would no longer match.
    while (path->P0s->List.size() > 1) {
        path->P0s->RemoveAt(path->P0s->List.size() - 1);
        path->P1s->RemoveAt(path->P1s->List.size() - 1);
        path->P2s->RemoveAt(path->P2s->List.size() - 1);
    }
    // Varying columns and three different channels make the byte comparison notice a shift, a
    // channel swap or a change of level.
    const Pic in = Pic::Make(kSize, kSize, [](int x, int) { return glm::vec4(x / 64.0f, 0.3f, 0.6f, 1.0f); });
    EXPECT_EQ(RunEffect(e, in).px, in.px);
    EXPECT_TRUE(trail->State().Exists()) << "the state is made before the copy";
    EXPECT_EQ(CountRun("pass 0"), 0);
}

TEST_F(EffectTest, RGBRadialStreaksOutwardRedFurthestAndBlendBelowOneHundredthCopies) {
    auto e = Effect(kRadial);
    auto* radial = dynamic_cast<AERGBRadial*>(e->AE());
    ASSERT_NE(radial, nullptr);
    SetValue(*e, "_frequency", 0.1f);
    SetValue(*e, "_decay", 1.0f);
    // A white dot right of the centre.
    const Pic dot = Pic::Make(kSize, kSize, [](int x, int y) {
        // A 4 by 4 dot in columns 40 to 43, eight pixels right of the centre at 32, so outward
        // means towards higher columns.
        return x >= 40 && x < 44 && y >= 30 && y < 34 ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1);
    });
    Pic out;
    for (int i = 0; i < 3; ++i) out = RunEffect(e, dot); // redrawing the same frame advances the state
    // Outward the streak is red first, then yellow-white; inward nothing.
    EXPECT_GT(out.At(48, 31, 0), 200) << LastRun();
    EXPECT_GT(out.At(48, 31, 0), out.At(48, 31, 2) + 100);
    EXPECT_LT(out.At(36, 31, 0), 5);
    EXPECT_EQ(CountRun("_RGBRadial pass 0"), 2);

    // 0.009 copies the layer exactly and 0.01 already applies the effect, so the limit itself
    // belongs to the active side. The state exists even in the copying case.
    SetValue(*e, "_blend", 0.009f);
    EXPECT_EQ(RunEffect(e, dot).px, dot.px);
    EXPECT_TRUE(radial->State().Exists());
    SetValue(*e, "_blend", 0.01f);
    EXPECT_NE(RunEffect(e, dot).px, dot.px);
    e->ResetForPlaying();
    EXPECT_FALSE(radial->State().Exists());
}

TEST_F(EffectTest, RippleTrailBendsTheLayerWhereThePathRanAndFadesWithoutDistortion) {
    // Declared before the effect, so it is destroyed after it and the asset outlives its user.
    TempAssets assets;
    assets.Asset("_Effect/_AssetStore/_Test/_TrailRipple",
                 R"({"Class": "AETrailRipple", "Shader": "Quorvel/Effects/_TrailRipple", "Params": [
        {"Name": "_shape_path", "Type": 13},
        {"Name": "_evolution", "Type": 0, "Float": 0.25, "FloatMin": 0, "FloatMax": 1},
        {"Name": "_radius", "Type": 0, "Float": 0.03, "FloatMin": 0, "FloatMax": 0.2},
        {"Name": "_distortion", "Type": 0, "Float": 30, "FloatMin": 0, "FloatMax": 100},
        {"Name": "_damping", "Type": 0, "Float": 0.98, "FloatMin": 0, "FloatMax": 1}]})");
    auto e = Effect("_Effect/_AssetStore/_Test/_TrailRipple");
    // Diagonal stripes three pixels wide, at about 26 and 230 of 255: a small sideways or vertical
    // shift moves pixels across an edge and changes them by far more than the limit of 30.
    const Pic stripes = Pic::Make(kSize, kSize, [](int x, int y) {
        return glm::vec4(glm::vec3(((x + y) / 3) % 2 ? 0.9f : 0.1f), 1.0f);
    });
    Pic out;
    for (int i = 0; i < 3; ++i) out = RunEffect(e, stripes);
    EXPECT_EQ(CountRun("SetGlobalInt _fade = -1"), 1) << LastRun();
    EXPECT_EQ(CountRun("SetGlobalVector _resolution = (64,64,0,0)"), 1);
    // Both count changed pixels, since each comparison adds 0 or 1. The near window, columns 40 to
    // 50 and rows 26 to 37, encloses (45, 32); the far one is the top left corner.
    int near = 0, far = 0;
    for (int y = 26; y < 38; ++y)
        for (int x = 40; x < 51; ++x) near += std::abs(out.At(x, y) - stripes.At(x, y)) > 30;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) far += std::abs(out.At(x, y) - stripes.At(x, y)) > 30;
    EXPECT_GT(near, 5) << "the ripple bends the stripes around the path's point at 0.25";
    EXPECT_EQ(far, 0);
    SetValue(*e, "_distortion", 0.0f);
    // The earlier ripples live in the state, so it is dropped before the layer can be expected to
    // come through unchanged.
    e->ResetForPlaying();
    EXPECT_EQ(RunEffect(e, stripes).px, stripes.px);
    EXPECT_EQ(CountRun("SetGlobalInt _fade = 1"), 1);
}

TEST_F(EffectTest, RandomRipplesCountRendersAndSpreadWavesUntilPlaybackStarts) {
    TempAssets assets;
    assets.Asset("_Effect/_AssetStore/_Test/_RandomRipples",
                 R"({"Class": "AERandomRipples", "Shader": "Quorvel/Effects/_RandomRipples", "Params": [
        {"Name": "_interval", "Type": 0, "Float": 4, "FloatMin": 1, "FloatMax": 60},
        {"Name": "_drop_size", "Type": 0, "Float": 0.08, "FloatMin": 0, "FloatMax": 1},
        {"Name": "_strength", "Type": 0, "Float": 40, "FloatMin": 0, "FloatMax": 200},
        {"Name": "_damping", "Type": 0, "Float": 0.98, "FloatMin": 0, "FloatMax": 1}]})");
    auto e = Effect("_Effect/_AssetStore/_Test/_RandomRipples");
    auto* rr = dynamic_cast<Quorvel::AE::AERandomRipples*>(e->AE());
    ASSERT_NE(rr, nullptr);
    const Pic stripes = Pic::Make(kSize, kSize, [](int x, int y) {
        return glm::vec4(glm::vec3(((x + y) / 3) % 2 ? 0.9f : 0.1f), 1.0f);
    });
    RunEffect(e, stripes);
    // The shader gets the counter as it was before this render: 0 on the first and 1 on the
    // second, after which Frame() is 2.
    EXPECT_EQ(CountRun("SetGlobalInt _frame = 0"), 1) << LastRun();
    const Pic later = RunEffect(e, stripes); // the same frame again still counts
    EXPECT_EQ(CountRun("SetGlobalInt _frame = 1"), 1);
    EXPECT_EQ(rr->Frame(), 2);
    EXPECT_GT(MaxDiff(later.px, stripes.px), 60) << "the first drop bends the stripes";
    EXPECT_EQ(rr->State().First->Width(), 2 * kSize) << "the full render size";
    e->ResetForPlaying();
    // The reset clears the counter together with the textures, so playback starts again from frame
    // 0.
    EXPECT_EQ(rr->Frame(), 0);
    EXPECT_FALSE(rr->State().Exists());
}
