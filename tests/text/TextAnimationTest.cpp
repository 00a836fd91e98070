/*
 * Checks the list-driven text animation from the ordering of groups down to single vertices. The
 * prop holds a list of entries; an update gives each group of characters a progress from the
 * shared evolution and spacing, applies every enabled entry to the laid-out text and fills one
 * pipe per such entry with what it touched. The step tests skip the prop and hand settings and a
 * progress straight to the function that changes the characters. The layout is changed in place,
 * so a comparison needs a freshly made one.
 */
#include "TextLayoutFixture.h"

#include "core/Extension.h"
#include "engine/serial/Serializer.h"
#include "engine/textmesh/TextMesh.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/expr/SeededRandom.h"
#include "props/text/DataTextAnimation.h"
#include "props/text/SubtractiveRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using Quorvel::Data::DataTextAnimation;
using Quorvel::Data::PList;
using Quorvel::Text::TextPipe;
using Step = DataTextAnimation::StepSettings;

namespace {

// Both lists run by playing position: order[i] is the group that plays at position i and
// progress[i] is how far that group has got. The progress is therefore not indexed by group.
struct Order {
    std::vector<int> order;
    std::vector<float> progress;
};
Order GroupOrder(int direction, int n, float e, float s, float seed = 0) {
    Order o;
    DataTextAnimation::GroupOrder(direction, n, e, s, seed, o.order, o.progress);
    return o;
}

// A prop with one entry of `type`; `set` adjusts the entry.
struct Animation {
    // A new entry goes to the end of the list, so the last element is the one just made. Its type
    // is set afterwards, on top of the defaults it was created with.
    explicit Animation(int type) : prop(nullptr) {
        prop.OnNewDynamicList();
        entry = std::dynamic_pointer_cast<PList>(prop.Get<PList>("_animation_list")->List.back());
        Set("_type", static_cast<float>(type));
    }
    // Switches and choices are set as floats too. The key must name an animatable parameter of the
    // entry, because the result of the cast is used directly.
    void Set(const std::string& key, float v) {
        std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(entry->Get<Quorvel::Data::BaseParam>(key))->Set(v, false);
    }
    // Does the same for a parameter of the prop itself, such as the typewriter switch, which
    // applies to all entries.
    void Top(const std::string& key, float v) {
        std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(prop.GetParam(key))->Set(v, false);
    }
    // Changes info in place and returns the pipes, one for each enabled entry in list order.
    std::vector<TextPipe> Run(Engine::TextInfo& info) {
        Engine::TextMesh mesh; // white corners
        std::vector<TextPipe> pipes;
        prop.UpdateAnimations(mesh, info, pipes);
        return pipes;
    }
    DataTextAnimation prop;
    std::shared_ptr<PList> entry;
};

// Goes through the character's vertex index because a space has no quad: in "A B" the B is
// character 2, but its vertices start at 4.
int Alpha(const Engine::TextInfo& info, int character) {
    return info.meshInfo[0]
        .colors32[static_cast<size_t>(info.characterInfo[static_cast<size_t>(character)].vertexIndex)]
        .a;
}

} // namespace

// Direction 0 runs forwards, 1 backwards, 2 from the middle outwards and 3 from the ends inwards;
// an unknown value such as 7 falls back to forwards. In 2 and 3 the groups of a pair share one
// progress, and the step is n divided by the number of such rings: five groups make three rings
// 5/3 apart, four make two rings 2 apart.
TEST(TextAnimationOrder, DirectionsGiveTheirOrdersAndProgress) {
    const float e = 0.5f;
    struct Case {
        int direction, n;
        std::vector<int> order;
        std::vector<float> minus; // progress = e * n - minus
    } cases[] = {
        {0, 4, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {1, 4, {3, 2, 1, 0}, {0, 1, 2, 3}},
        {2, 5, {2, 1, 3, 0, 4}, {0, 5 / 3.0f, 5 / 3.0f, 10 / 3.0f, 10 / 3.0f}},
        {2, 4, {2, 1, 0, 3}, {0, 0, 2, 2}},
        {2, 2, {1, 0}, {0, 0}},
        {2, 3, {1, 0, 2}, {0, 1.5f, 1.5f}},
        {3, 5, {0, 4, 1, 3, 2}, {0, 0, 5 / 3.0f, 5 / 3.0f, 10 / 3.0f}},
        {3, 4, {0, 3, 1, 2}, {0, 0, 2, 2}},
        {7, 3, {0, 1, 2}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        const Order o = GroupOrder(c.direction, c.n, e, 0.0f);
        EXPECT_EQ(o.order, c.order) << c.direction << " n=" << c.n;
        // The sizes must match before the loop, which indexes both lists.
        ASSERT_EQ(o.progress.size(), c.minus.size());
        for (size_t i = 0; i < c.minus.size(); ++i)
            EXPECT_NEAR(o.progress[i], e * c.n - c.minus[i], 1e-5f) << c.direction << " " << i;
    }
    // One group: every direction plays it at E'.
    for (int d = 0; d <= 4; ++d) {
        // The only group is at position 0, where the spacing is multiplied by 0, so the -0.5 must
        // not show in the result.
        const Order o = GroupOrder(d, 1, 0.37f, -0.5f);
        EXPECT_EQ(o.order, std::vector<int>{0});
        EXPECT_NEAR(o.progress[0], 0.37f, 1e-6f) << d;
    }
    EXPECT_TRUE(GroupOrder(0, 0, 0.5f, 0.0f).order.empty());
    // Spacing: progress = E'N - i (1 + S).
    const Order spaced = GroupOrder(0, 10, 0.3f, -0.5f);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(spaced.progress[static_cast<size_t>(i)], 3.0f - 0.5f * i, 1e-5f);
}

TEST(TextAnimationOrder, RandomOrderIsAFixedShuffleOfTheSeed) {
    // 3.7 and 3.2 both become seed 3, so a seed that is dragged between whole numbers does not
    // reshuffle the text.
    const Order a = GroupOrder(4, 10, 0.5f, 0.0f, 3.7f), b = GroupOrder(4, 10, 0.5f, 0.0f, 3.2f);
    EXPECT_EQ(a.order, b.order) << "the seed is truncated";
    // Sorting the shuffled order must give 0 to 9 again, which proves that no group is lost or
    // played twice.
    std::vector<int> sorted = a.order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(10);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    EXPECT_NE(a.order, GroupOrder(4, 10, 0.5f, 0.0f, 4.0f).order);
    // Progress stays with the positions.
    EXPECT_EQ(a.progress, GroupOrder(0, 10, 0.5f, 0.0f).progress);
    // Pinned: saved projects must keep their order.
    EXPECT_EQ(GroupOrder(4, 6, 0.5f, 0.0f, 0.0f).order, (std::vector<int>{2, 0, 1, 3, 5, 4}));
    // Any change to the generator, to the number of draws or to the way the shuffle uses them
    // alters these lists.
    EXPECT_EQ(GroupOrder(4, 6, 0.5f, 0.0f, 7.0f).order, (std::vector<int>{1, 3, 0, 5, 4, 2}));
}

TEST(TextAnimationOrder, SubtractiveGeneratorStaysInRangeForExtremeSeeds) {
    // The smallest 32-bit integer is written as a subtraction because its positive counterpart
    // does not fit the type. For the same reason the generator can't simply negate that seed to
    // make it positive.
    for (int32_t seed : {0, 1, 161803398, 2147483647, -2147483647 - 1, -5}) {
        Quorvel::Text::SubtractiveRandom rng(seed);
        for (int i = 0; i < 200; ++i) {
            const int32_t v = rng.Sample();
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 2147483647);
        }
        EXPECT_GE(rng.Next(5), 0);
        EXPECT_LT(rng.Next(5), 5);
    }
    // Two generators with the same seed must run in step, so neither may share state with the
    // other.
    Quorvel::Text::SubtractiveRandom a(42), b(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a.Sample(), b.Sample());
}

TEST(TextAnimation, EntriesAreNamedByACounterThatOnlyGrows) {
    DataTextAnimation prop(nullptr);
    auto list = prop.Get<PList>("_animation_list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2u); // "_evolution", "_spacing"
    EXPECT_TRUE(list->DynamicOwner);
    prop.OnNewDynamicList();
    ASSERT_EQ(list->Count(), 3u);
    auto entry = list->Get<PList>(2);
    // The name is the localised label plus the counter, which goes up before it is used, so the
    // first entry ends in 1.
    EXPECT_EQ(entry->Name, Quorvel::Extension::LocString("_animation") + "1");
    EXPECT_TRUE(entry->DynamicChild && entry->DynamicChildEnabled);
    // Fields that depend on the entry's type find it by a path that contains the entry's name. Two
    // entries with the same name would make that path ambiguous.
    EXPECT_EQ(*entry->Get<Quorvel::Data::BaseParam>("_start_pos")->VisibilityDependEnumName,
              "_animation_list/" + entry->Name + "/_type");
    EXPECT_EQ(entry->Params().front()->Name, "_type");
    EXPECT_EQ(entry->Params().back()->Name, "_loop");
    // The two fixed parameters take positions 0 and 1, so this removes the first added entry. The
    // next one must still be numbered 2, although the list is as short as before.
    list->RemoveAt(2);
    prop.OnNewDynamicList();
    EXPECT_EQ(list->Get<PList>(2)->Name, Quorvel::Extension::LocString("_animation") + "2");
    EXPECT_EQ(prop.AddedDynamic, 2);
}

TEST(TextAnimation, NewPropHasNoPipesAndChangesNothingUnlessTypewriter) {
    DataTextAnimation prop(nullptr);
    auto info = QvTest::MakeLayout(U"AB");
    const auto before = info.meshInfo[0].colors32;
    Engine::TextMesh mesh;
    // Starts with three stale pipes to show that an update empties the list even when there is no
    // entry to run.
    std::vector<TextPipe> pipes(3);
    prop.UpdateAnimations(mesh, info, pipes);
    EXPECT_TRUE(pipes.empty());
    EXPECT_EQ(info.meshInfo[0].colors32, before);
    // With the typewriter on, a character stays hidden until some entry has started it. There are
    // no entries here, so nothing is ever shown.
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(prop.GetParam("_use_typewriter"))->Set(1, false);
    prop.UpdateAnimations(mesh, info, pipes);
    EXPECT_EQ(Alpha(info, 0), 0);
    EXPECT_EQ(Alpha(info, 1), 0);
}

TEST(TextAnimation, DefaultGradientEntryFadesGroupsInByProgress) {
    Animation anim(4);
    auto info = QvTest::MakeLayout(U"ABCDEFGHIJ");
    const auto pipes = anim.Run(info);
    ASSERT_EQ(pipes.size(), 1u);
    // Group i at 3 - 0.5 i: 5 at 0.5 and 6 at 0 are in flight (4 lands on 1 give or take rounding).
    const auto& cur = pipes[0].CurChars;
    ASSERT_GE(cur.size(), 2u);
    // Only the last two are compared, because character 4 may or may not be listed, depending on
    // how its progress rounds at 1.
    EXPECT_EQ(std::vector<int>(cur.end() - 2, cur.end()), (std::vector<int>{5, 6}));
    EXPECT_LE(cur.size(), 3u);
    ASSERT_EQ(pipes[0].CurPs.size(), cur.size());
    EXPECT_NEAR(pipes[0].CurPs[cur.size() - 2], 0.5f, 1e-5f);
    EXPECT_NEAR(pipes[0].CurPs[cur.size() - 1], 0.0f, 1e-5f);
    // Without the typewriter all characters count as visible, even those whose gradient has not
    // started.
    EXPECT_EQ(pipes[0].VisibleChars.size(), 10u);
    const int expected[] = {255, 255, 255, 255, 255, 128, 0, 0, 0, 0}; // 127.5 rounds to even
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Alpha(info, i), expected[i]) << i;

    // A delay of 0.2 on a second entry shifts its progress down by 0.2 N.
    anim.prop.OnNewDynamicList();
    auto second = std::dynamic_pointer_cast<PList>(anim.prop.Get<PList>("_animation_list")->List.back());
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(second->Get<Quorvel::Data::BaseParam>("_delay"))
        ->Set(0.2f, false);
    auto again = QvTest::MakeLayout(U"ABCDEFGHIJ");
    const auto two = anim.Run(again);
    ASSERT_EQ(two.size(), 2u);
    // Its groups sit 2 lower: 1 at 0.5 and 2 at 0.
    ASSERT_GE(two[1].CurChars.size(), 2u);
    // With the delay the progress is 3 - 2 - 0.5 i, which is 0.5 for group 1 and 0 for group 2,
    // the last one in flight.
    EXPECT_EQ(two[1].CurChars.back(), 2);
    EXPECT_NEAR(two[1].CurPs.back(), 0.0f, 1e-5f);
    // A switched-off entry gets no pipe.
    second->DynamicChildEnabled = false;
    EXPECT_EQ(anim.Run(again).size(), 1u);
}

TEST(TextAnimation, LettersCountSpacesAndTypewriterKeepsUnstartedGroupsHidden) {
    Animation anim(0); // position, axis Y, from -1 to 0
    anim.Set("_interpolation_type", 0);
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(
        anim.prop.Get<PList>("_animation_list")->Get<Quorvel::Data::BaseParam>("_spacing"))
        ->Set(0.0f, false);
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(
        anim.prop.Get<PList>("_animation_list")->Get<Quorvel::Data::BaseParam>("_evolution"))
        ->Set(0.5f, false);
    // The evolution of 0.5 over three groups gives 1.5 for the first, and a spacing of 0 makes
    // each later one a full 1 lower. The space is a group of its own, so B is at -0.5 and not at
    // 0.5.
    auto info = QvTest::MakeLayout(U"A B"); // progress 1.5, 0.5, -0.5
    anim.Run(info);
    const auto& v = info.meshInfo[0].vertices;
    EXPECT_NEAR(v[0].y, 0.0f, 1e-5f); // A done
    EXPECT_NEAR(v[4].y, -1.0f, 1e-5f) << "B, two group lengths behind, holds the start value";

    // Only this switch changes between the two runs, so B at -0.5 goes from holding its start
    // value to being hidden.
    anim.Top("_use_typewriter", 1);
    auto typed = QvTest::MakeLayout(U"A B");
    const auto pipes = anim.Run(typed);
    EXPECT_EQ(Alpha(typed, 0), 255);
    EXPECT_EQ(Alpha(typed, 2), 0);
    // The space has started at 0.5, but it has no ink and is not listed as visible.
    EXPECT_EQ(pipes[0].VisibleChars, std::vector<int>{0});
}

TEST(TextAnimationStep, PulseAndStrengthShapeTheEasedValue) {
    // The pulse is h * exp(1 - h) with h = k * x. It peaks at 1 where x = 1 / k, so at 0.2 for k =
    // 5, and has dropped to about 0.09 at x = 1.
    EXPECT_NEAR(DataTextAnimation::expImpulse(0.0f, 5.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(DataTextAnimation::expImpulse(0.2f, 5.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(DataTextAnimation::expImpulse(1.0f, 5.0f), 5.0f * std::exp(-4.0f), 1e-6f);

    // Position by the eased value: Pulse at c = 0.2 gives the end value, Linear past 1 clamps.
    struct Case {
        int interp;
        float strength, t, y;
    } cases[] = {{11, 1, 0.2f, 1.0f}, {0, 1, 1.7f, 1.0f}, {0, 1, -0.5f, 0.0f}, {11, 1, 1.0f, 5.0f * std::exp(-4.0f)}};
    for (const auto& c : cases) {
        auto info = QvTest::MakeLayout(U"A");
        Step s;
        s.type = 0, s.axis = 1, s.start = 0, s.end = 1, s.interp = c.interp, s.strength = c.strength;
        TextPipe pipe;
        DataTextAnimation::UpdateCharacters(s, info, {0}, 0, c.t, pipe);
        EXPECT_NEAR(info.meshInfo[0].vertices[0].y, c.y, 1e-5f) << c.interp << " " << c.t;
    }
}

TEST(TextAnimationStep, VertexKindsMoveTheQuadAboutItsAnchor) {
    // Runs at progress 1, and the steps below use the same start and end value, so the easing has
    // no influence on the geometry.
    auto run = [](Step s, const std::u32string& text = U"A") {
        auto info = QvTest::MakeLayout(text);
        TextPipe pipe;
        DataTextAnimation::UpdateCharacters(s, info, {0}, 0, 1.0f, pipe);
        return info.meshInfo[0].vertices;
    };
    Step skew;
    // The quad is 1 wide and 2 high, so its centre is at y = 1. The shear moves the top corner
    // right and the bottom corner left by the same amount.
    skew.type = 3, skew.axis = 0, skew.start = skew.end = 0.25f; // halved: 0.125 turns, 45 degrees
    auto v = run(skew);
    EXPECT_NEAR(v[2].x, 1.0f + 1.0f, 1e-5f) << "TR: x + tan 45 * (2 - 1)";
    EXPECT_NEAR(v[0].x, 0.0f - 1.0f, 1e-5f);
    // 1.0 is halved to half a turn, whose tangent is 0, so the quad must come back unsheared.
    skew.start = skew.end = 1.0f; // 180 degrees: no shear
    v = run(skew);
    EXPECT_NEAR(v[2].x, 1.0f, 1e-5f);

    Step rot;
    rot.type = 2, rot.axis = 2, rot.pivot = 1, rot.start = rot.end = 90.0f; // about BL
    v = run(rot);
    EXPECT_NEAR(v[3].x, 0.0f, 1e-5f); // BR (1, 0) turns to (0, 1)
    EXPECT_NEAR(v[3].y, 1.0f, 1e-5f);

    Step scale;
    // Axis 2 scales x and y together here, while in the rotation above it is the z axis. A scale
    // of 0 about the centre must bring all four corners to (0.5, 1).
    scale.type = 1, scale.axis = 2, scale.pivot = 0, scale.start = scale.end = 0.0f;
    v = run(scale);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(glm::length(v[static_cast<size_t>(k)] - glm::vec3(0.5f, 1.0f, 0.0f)), 0.0f, 1e-5f);
}

TEST(TextAnimationStep, ScaleOnAWordShrinksEachCharacterToItsOwnCentre) {
    Animation anim(1);
    // Both letters now form one group and share one progress, but each still has its own anchor.
    anim.Set("_base_on", 1);
    anim.Set("_start_scale", 0.5f);
    anim.Set("_end_scale", 0.5f);
    auto info = QvTest::MakeLayout(U"AB");
    anim.Run(info);
    for (int i = 0; i < 2; ++i) {
        const glm::vec3 c = QvTest::QuadCentre(info, i);
        // The quads stand 2 apart, with centres at 0.5 and 2.5. Scaling about the middle of the
        // word at 1.5 would pull them to 1 and 2 instead.
        EXPECT_NEAR(c.x, 2.0f * i + 0.5f, 1e-5f);
        const auto& v = info.meshInfo[0].vertices;
        EXPECT_NEAR(v[static_cast<size_t>(4 * i + 2)].x - v[static_cast<size_t>(4 * i)].x, 0.5f, 1e-5f);
    }
}

TEST(TextAnimationStep, RandomDrawsAreRepeatableAndLeaveTheSharedGeneratorAlone) {
    auto& rng = Quorvel::Data::SeededRandom::Shared();
    rng.Seed(99);
    // The state is taken before any step runs and compared at the end. A step that drew from the
    // shared generator would shift the random values of everything else that uses it.
    const auto state = rng.GetState();
    Step s;
    s.type = 0, s.axis = 0, s.start = 0, s.end = 0, s.randomize = 1, s.wiggleType = 3, s.frequency = 2, s.phase = 1,
    s.amplitude = 0.5f;
    auto once = [&](int group) {
        auto info = QvTest::MakeLayout(U"A");
        TextPipe pipe;
        DataTextAnimation::UpdateCharacters(s, info, {0}, group, 0.5f, pipe);
        return info.meshInfo[0].vertices[0].x;
    };
    const float a = once(0);
    EXPECT_EQ(a, once(0));
    // The group index takes part in the draw, so groups given the same settings and progress still
    // move differently.
    EXPECT_NE(a, once(1));
    // The start and end are 0, so what is left is the random offset of at most 1 plus the wiggle
    // of at most 0.5.
    EXPECT_LE(std::fabs(a), 1.5f);
    EXPECT_EQ(rng.GetState(), state);
}

TEST(TextAnimationStep, RandomColourStepsOncePerUnitOfProgressAtRandomize02) {
    Step s;
    s.type = 5, s.randomize = 0.2f;
    s.randomColors = {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1), glm::vec4(0, 0, 1, 1), glm::vec4(0, 0, 0, 1)};
    // Finds which of the four colours the character received. The group stays at 3 in every call,
    // so only the progress and the randomize value can change the answer; -1 means that none
    // matched.
    auto colourIndex = [&](float t) {
        auto info = QvTest::MakeLayout(U"A");
        TextPipe pipe;
        DataTextAnimation::UpdateCharacters(s, info, {0}, 3, t, pipe);
        const auto c = info.meshInfo[0].colors32[0];
        for (int k = 0; k < 4; ++k)
            if (glm::u8vec4(s.randomColors[static_cast<size_t>(k)] * 255.0f) == c) return k;
        return -1;
    };
    const int k0 = colourIndex(0.0f);
    ASSERT_GE(k0, 0);
    EXPECT_EQ(colourIndex(0.99f), k0);
    // At 0.2 the colour moves on at each whole number of progress, so 0.99 still shows the first
    // one and 2.5 is two further. The index wraps after the last colour.
    EXPECT_EQ(colourIndex(1.0f), (k0 + 1) % 4);
    EXPECT_EQ(colourIndex(2.5f), (k0 + 2) % 4);
    // With randomize at 0 the colour no longer depends on progress, so even 3.0 gives the first
    // one.
    s.randomize = 0;
    EXPECT_EQ(colourIndex(3.0f), k0);
}

TEST(TextAnimationStep, RandomTextSwapsGlyphsUntilItsDuration) {
    Step s;
    s.type = 6, s.duration = 0.9f, s.speed = 1.0f;
    auto info = QvTest::MakeLayout(U"ABC.");
    TextPipe pipe;
    DataTextAnimation::UpdateCharacters(s, info, {0, 1, 2, 3}, 0, 0.5f, pipe);
    // In the test layout the x of a quad's texture coordinates is its character index, so a whole
    // number from 0 to 3 tells which character's glyph the quad now shows.
    const auto& uv = info.meshInfo[0].uvs0;
    for (int q = 0; q < 3; ++q) {
        const float x = uv[static_cast<size_t>(4 * q)].x;
        EXPECT_EQ(x, std::floor(x));
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 3.0f);
        // All four corners must come from the same glyph; a mix would show pieces of two.
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(uv[static_cast<size_t>(4 * q + k)], uv[static_cast<size_t>(4 * q)]) << "one quad's corners";
    }
    EXPECT_EQ(uv[12].x, 3.0f) << "full stops keep their glyph";
    auto done = QvTest::MakeLayout(U"ABC");
    const auto before = done.meshInfo[0].uvs0;
    // A progress equal to the duration already counts as finished, so the text must be left with
    // its own glyphs.
    DataTextAnimation::UpdateCharacters(s, done, {0, 1, 2}, 0, 0.9f, pipe);
    EXPECT_EQ(done.meshInfo[0].uvs0, before);
}

TEST(TextAnimationStep, GradientWithRandomizeTargetsTheSweepingHue) {
    Step s;
    // An amplitude and frequency of 0 hold the wiggle still, which leaves the hue to follow from
    // the position alone.
    s.type = 4, s.randomize = 0.5f, s.wiggleType = 2, s.amplitude = 0.0f, s.frequency = 0.0f;
    s.startColor = glm::vec4(0.0f), s.endColor = glm::vec4(1.0f);
    auto info = QvTest::MakeLayout(U"A");
    TextPipe pipe;
    DataTextAnimation::UpdateCharacters(s, info, {0}, 0, 1.0f, pipe);
    // x = 0: hue 0 (red) at half saturation: (1, 0.5, 0.5).
    const auto c = info.meshInfo[0].colors32[0];
    // At progress 1 the sweeping hue has taken the place of the white end colour. The half
    // saturation gives 0.5 * 255 = 127.5, rounded to 128, and the alpha stays full.
    EXPECT_EQ(c, glm::u8vec4(255, 128, 128, 255));
}

TEST(TextAnimationStep, WiggleKeepsActingPastTheEndOnlyWhenLooping) {
    Step s;
    s.type = 0, s.axis = 0, s.start = -1, s.end = 0, s.wiggleType = 2, s.frequency = 1, s.phase = 1,
    s.amplitude = 0.2f * 0.4f;
    // The corner starts at x = 0, so the returned value is the offset itself: the move from -1 to
    // 0 plus the wiggle.
    auto x = [&](bool loop, float t) {
        s.loop = loop;
        auto info = QvTest::MakeLayout(U"A");
        TextPipe pipe;
        DataTextAnimation::UpdateCharacters(s, info, {0}, 0, t, pipe);
        return info.meshInfo[0].vertices[0].x;
    };
    EXPECT_NEAR(x(true, 1.7f), std::sin(1.7f + 1.0f) * 0.08f, 1e-5f);
    EXPECT_NEAR(x(false, 1.7f), 0.0f, 1e-6f);
    // Without looping the wiggle is weakened as the move goes on: at 0.5 half of it is left, and
    // past the end nothing.
    EXPECT_NEAR(x(false, 0.5f), -0.5f + 0.5f * std::sin(0.5f + 1.0f) * 0.08f, 1e-5f) << "fading out";
    // Before the start the move is held at -1, but a looping wiggle already runs, here with
    // sin(-0.5 + 1).
    EXPECT_NEAR(x(true, -0.5f), -1.0f + std::sin(-0.5f + 1.0f) * 0.08f, 1e-5f);
}

TEST(TextAnimation, ASavedPropKeepsItsCounterAndAnimatesTheSame) {
    auto original = std::make_shared<DataTextAnimation>(nullptr);
    original->OnNewDynamicList();
    original->OnNewDynamicList();
    auto list = original->Get<PList>("_animation_list");
    // Removing the first of two added entries leaves one entry but a counter of 2, so a counter
    // rebuilt from the length of the list would be wrong.
    list->RemoveAt(2);
    // The random direction brings the seeded shuffle into the comparison, so the order has to
    // survive saving as well.
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(original->GetParam("_direction"))->Set(4, false);
    const std::string json = Engine::Serial::Serialize(*original);
    std::string error;
    auto copy = Engine::Serial::Deserialize<DataTextAnimation>(json, &error);
    ASSERT_TRUE(copy) << error;
    EXPECT_EQ(copy->AddedDynamic, 2);
    auto entry = copy->Get<PList>("_animation_list")->Get<PList>(2);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->DynamicChild && entry->DynamicChildEnabled);

    Engine::TextMesh mesh;
    std::vector<TextPipe> pa, pb;
    // Each prop gets its own equal layout, because the first update would otherwise change the
    // input of the second.
    auto a = QvTest::MakeLayout(U"ABCDEF"), b = QvTest::MakeLayout(U"ABCDEF");
    original->UpdateAnimations(mesh, a, pa);
    copy->UpdateAnimations(mesh, b, pb);
    EXPECT_EQ(a.meshInfo[0].colors32, b.meshInfo[0].colors32);
    EXPECT_EQ(pa[0].CurChars, pb[0].CurChars);
    // The copy goes on counting from the saved value. Starting again from the one entry left would
    // give the name ending in 2 a second time.
    copy->OnNewDynamicList();
    EXPECT_EQ(copy->Get<PList>("_animation_list")->List.back()->Name,
              Quorvel::Extension::LocString("_animation") + "3");
}
