/*
 * Checks how animation entries turn one evolution value into a matrix and a colour per glyph.
 * Entries are added to a dynamic list with numbered names; PlayOrder decides which glyph starts
 * when, and UpdateCharacters applies one entry's settings to one glyph of a shared record. The
 * cases go from the parameter table through whole updates to the static helpers, and end with the
 * text prop picking up the animation prop from its layer. A record is changed in place, so a case
 * that starts over builds a new one.
 */
#include "core/Extension.h"
#include "core/StringTable/StringTable.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "props/text3d/DataText3D.h"
#include "props/text3d/DataTextAnimation3D.h"
#include "props/text3d/SubtractiveRandom.h"
#include "support/Text.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Quorvel::Data;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeViewText3D;
using Anim = DataTextAnimation3D;

namespace {

// Besides the string setup it holds helpers that build a glyph record with identity matrices and
// white colours, add a list entry, set a parameter and test where a matrix sends a point.
class DataTextAnimation3DTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QvTest::UseEnglishStrings(); }
    // A record of n glyphs, glyph i centred at (i, 0.5, 0.25) with extents (0.4, 0.5, 0.25).
    static TextInfo3D Info(int n) {
        TextInfo3D info;
        for (int i = 0; i < n; ++i) {
            info.Characters.push_back(i);
            Halvane::Extrudo::GlyphBox b;
            b.Center = {static_cast<float>(i), 0.5f, 0.25f};
            b.Extents = {0.4f, 0.5f, 0.25f};
            info.Bounds.push_back(b);
            info.Mats.emplace_back(1.0f);
            info.Colors.emplace_back(1.0f);
        }
        return info;
    }
    // The new entry is appended, so it is the last element of the list. The fixed parameters come
    // before the entries, which is why the first entry is not at index 0.
    std::shared_ptr<PList> NewEntry(Anim& a) {
        a.OnNewDynamicList();
        auto list = a.Get<PList>("_animation_list");
        return std::dynamic_pointer_cast<PList>(list->List.back());
    }
    // Goes through the common AnimParam type, so one helper sets choices such as "_type" as well
    // as floats such as "_start_rot".
    static void Set(PList& entry, const char* key, float v) { entry.Get<AnimParam>(key)->Set(v, false); }
    // Compares a transformed point instead of matrix cells, which keeps the expected values
    // readable and allows for rounding.
    static void ExpectPoint(const glm::mat4& m, glm::vec3 p, glm::vec3 expected, const std::string& what) {
        const glm::vec3 got(m * glm::vec4(p, 1.0f));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 1e-4f) << what << " component " << k;
    }
};

TEST_F(DataTextAnimation3DTest, ParametersAndEntriesFollowTheTable) {
    Anim a(nullptr);
    std::vector<std::string> keys;
    for (const auto& [k, p] : a.Params) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_direction", "_seed", "_use_typewriter", "_animation_list"}));
    auto list = a.Get<PList>("_animation_list");
    EXPECT_TRUE(list->DynamicOwner);
    // Evolution and spacing are the two fixed parameters. Later counts include them: 4 means these
    // two plus two entries.
    ASSERT_EQ(list->Count(), 2u);
    EXPECT_FLOAT_EQ(list->Get<PFloat>("_evolution")->Value, 0.3f);
    EXPECT_FLOAT_EQ(list->Get<PFloat>("_spacing")->Value, -0.5f);
    EXPECT_TRUE(a.Get<PFloat>("_seed")->SnapToInt);

    auto entry = NewEntry(a);
    // The name ends in the value of the counter, which makes it unique within the list.
    const std::string name = Quorvel::Extension::LocString("_animation") + "1";
    EXPECT_EQ(entry->Name, name);
    EXPECT_TRUE(entry->DynamicChild);
    EXPECT_TRUE(entry->DynamicChildEnabled);
    std::vector<std::string> children;
    for (const auto& p : entry->Params()) children.push_back(p->Name);
    EXPECT_EQ(children,
              (std::vector<std::string>{
                  "_type",       "_delay",       "_interpolation_type", "_ease_type",  "_axis_pos",  "_pivot_scale",
                  "_axis_scale", "_pivot_rot",   "_axis_rot",           "_pivot_skew", "_axis_skew", "_start_pos",
                  "_end_pos",    "_start_scale", "_end_scale",          "_start_rot",  "_end_rot",   "_start_skew",
                  "_end_skew",   "_start_color", "_end_color",          "_color1",     "_color2",    "_color3",
                  "_color4",     "_seed",        "_randomize",          "_wiggle",     "_frequency", "_amplitude",
                  "_phase",      "_loop"}));
    EXPECT_FLOAT_EQ(entry->Get<PEnum>("_type")->Value, 1.0f);
    EXPECT_FLOAT_EQ(entry->Get<PEnum>("_type")->Max, 5.0f);
    EXPECT_FLOAT_EQ(entry->Get<PEnum>("_interpolation_type")->Max, 10.0f);
    // The visibility path contains the entry's own name, so each entry's type governs its own
    // fields. Two entries with the same name would share one path.
    EXPECT_EQ(*entry->Get<PEnum>("_axis_pos")->VisibilityDependEnumName, "_animation_list/" + name + "/_type");
    EXPECT_FALSE(entry->Get<PFloat>("_seed")->VisibilityDependEnumName.has_value());
    EXPECT_EQ(a.AddedDynamic, 1);
    // Deleting an entry removes that very list; the counter never goes back.
    a.OnDeleteDynamicList(*entry);
    EXPECT_EQ(a.Get<PList>("_animation_list")->Count(), 2u);
    EXPECT_EQ(NewEntry(a)->Name, Quorvel::Extension::LocString("_animation") + "2");
    NewEntry(a);

    // The counter is saved with the prop.
    auto copy = Engine::Serial::Deserialize<Anim>(Engine::Serial::Serialize(a));
    ASSERT_TRUE(copy);
    // Three entries were added and one deleted, so the counter is 3 while two entries remain.
    // Saving it keeps a later entry from taking a name already in use.
    EXPECT_EQ(copy->AddedDynamic, 3);
    EXPECT_EQ(copy->Get<PList>("_animation_list")->Count(), 4u);
}

TEST_F(DataTextAnimation3DTest, ADefaultScaleEntryGrowsEachGlyphAboutItsCentreWithHalfOverlap) {
    Anim a(nullptr);
    NewEntry(a);
    auto info = Info(4);
    a.UpdateAnimations(info);
    // Evolution 0.3 over 4 glyphs at spacing -0.5: progress 1.2 - 0.5 i, clamped.
    const float scales[] = {1.0f, 0.7f, 0.2f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 c = info.Bounds[i].Center, e = info.Bounds[i].Extents;
        const float v = scales[i];
        // The upper corner of glyph 1 starts at (1.4, 1, 0.5); at scale 0.7 about the centre (1,
        // 0.5, 0.25) it moves to (1.28, 0.85, 0.5). The z part stays because the default axis is
        // XY.
        ExpectPoint(info.Mats[i], c + e, c + glm::vec3(e.x * v, e.y * v, e.z), "glyph " + std::to_string(i));
        EXPECT_EQ(info.Colors[i], glm::vec4(1.0f));
    }
}

TEST_F(DataTextAnimation3DTest, MatrixKindsComposeInListOrderBeforeThePlacement) {
    Anim a(nullptr);
    // With evolution 0 and a single glyph the progress is 0, so the start values alone decide the
    // result.
    a.Get<PList>("_animation_list")->Get<PFloat>("_evolution")->Set(0.0f, false);
    auto move = NewEntry(a);
    Set(*move, "_type", 0); // position, axis Y, start -1, end 0
    auto info = Info(1);
    a.UpdateAnimations(info);
    // Progress 0: twice the start value, two units down.
    ExpectPoint(info.Mats[0], {0, 0, 0}, {0, -2, 0}, "moved");

    // A Z rotation by 90 degrees after it turns the moved glyph about its moved centre.
    auto turn = NewEntry(a);
    Set(*turn, "_type", 2);
    Set(*turn, "_start_rot", 90.0f);
    info = Info(1);
    a.UpdateAnimations(info);
    const glm::vec3 centre(0.0f, 0.5f - 2.0f, 0.25f);
    // The corner lies 0.4 to the right of the centre, so after the turn it lies 0.4 above the
    // moved centre, at (0, -1.1, 0.25). Turning about the unmoved centre would send it to (2, 0.9,
    // 0.25) instead.
    ExpectPoint(info.Mats[0], {0.4f, 0.5f, 0.25f}, centre + glm::vec3(0.0f, 0.4f, 0.0f), "turned");
}

TEST_F(DataTextAnimation3DTest, SkewAndScaleFollowTheirAxes) {
    // The skew is given in turns: 0.125 is 45 degrees, whose tangent is 1, and 0.5 is 180 degrees,
    // whose tangent is 0. glm indexes by column first, so [1][0] is the share of y added to x.
    EXPECT_NEAR(Anim::GetSkewMat({0.125f, 0.0f})[1][0], 1.0f, 1e-5f);
    EXPECT_NEAR(Anim::GetSkewMat({0.5f, 0.0f})[1][0], 0.0f, 1e-5f);
    ExpectPoint(Anim::GetSkewMat({0.125f, 0.0f}), {0, 1, 0}, {1, 1, 0}, "x shear by y");

    Anim::Settings s;
    s.type = 1;
    s.axis = 2;
    // Equal start and end values make the scale 0.5 whatever the progress is.
    s.start = 0.5f;
    s.end = 0.5f;
    auto info = Info(1);
    Anim::UpdateCharacters(true, info, 0, 0.0f, false, s);
    const glm::vec3 c = info.Bounds[0].Center, e = info.Bounds[0].Extents;
    ExpectPoint(info.Mats[0], c + e, c + glm::vec3(e.x * 0.5f, e.y * 0.5f, e.z), "XY keeps the depth");
    // The bottom-left anchor stays put.
    s.pivot = 1;
    // The first call already scaled the old record, so the anchor check needs an untouched one.
    info = Info(1);
    Anim::UpdateCharacters(true, info, 0, 0.0f, false, s);
    ExpectPoint(info.Mats[0], c - e, c - e, "anchor");
}

TEST_F(DataTextAnimation3DTest, TheTypewriterHidesGlyphsNotYetStartedAndResetsTheFirst) {
    Anim::Settings s;
    s.type = 5; // random colour with the default white colours
    auto info = Info(2);
    // Grey instead of white, so that the expected 1 shows the old colour was dropped.
    info.Colors[0] = glm::vec4(0.5f);
    Anim::UpdateCharacters(true, info, 0, 0.0f, true, s);
    EXPECT_EQ(info.Colors[0], glm::vec4(1.0f));
    // A progress below zero means the glyph's turn has not come: its colour becomes fully
    // transparent and its matrix is left alone. Glyph 0 at exactly 0 counts as started.
    Anim::UpdateCharacters(false, info, 1, -0.1f, true, s);
    EXPECT_EQ(info.Colors[1], glm::vec4(0.0f));
    EXPECT_EQ(info.Mats[1], glm::mat4(1.0f));
}

TEST_F(DataTextAnimation3DTest, AGradientMixIsNotClampedAndRandomColoursStepWithProgress) {
    Anim::Settings s;
    s.type = 4;
    s.startColor = glm::vec4(0.0f);
    s.endColor = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    s.wiggleType = 2;
    // A frequency of zero leaves the phase alone to set the wave, and the transparent black start
    // makes the result simply mix times the end colour.
    s.frequency = 0.0f;
    s.amplitude = 1.0f;
    s.phase = 1.5707964f; // sin = 1: mix = 4 + t
    auto info = Info(1);
    Anim::UpdateCharacters(true, info, 0, 1.0f, false, s);
    // At progress 1 the mix is 5, so red is 0.5 * 5 = 2.5 and alpha 5, both beyond the normal
    // colour range.
    EXPECT_NEAR(info.Colors[0].r, 0.5f * 5.0f, 1e-4f);
    EXPECT_NEAR(info.Colors[0].a, 5.0f, 1e-4f);

    Anim::Settings r;
    r.type = 5;
    r.randomize = 0.2f;
    r.randomColors = {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1), glm::vec4(0, 0, 1, 1), glm::vec4(1, 1, 0, 1)};
    // Returns the palette index of the colour a fresh glyph gets, or 4 when it matches none of
    // them; the assertion on k0 rules that out.
    auto colourAt = [&](float p) {
        auto i = Info(1);
        Anim::UpdateCharacters(true, i, 0, p, false, r);
        return static_cast<int>(std::find(r.randomColors.begin(), r.randomColors.end(), i.Colors[0]) -
                                r.randomColors.begin());
    };
    const int k0 = colourAt(0.0f);
    ASSERT_LT(k0, 4);
    // The step follows the whole part of the progress: 0.9 keeps the first colour and 1.0 takes
    // the next. The index wraps, so a start at 3 goes on to 0 and then 1.
    EXPECT_EQ(colourAt(0.9f), k0);
    EXPECT_EQ(colourAt(1.0f), (k0 + 1) % 4);
    EXPECT_EQ(colourAt(2.0f), (k0 + 2) % 4);
}

TEST_F(DataTextAnimation3DTest, PlayOrdersFollowTheDirections) {
    using Order = std::vector<std::pair<int, float>>;
    auto groups = [](const Order& o) {
        std::vector<int> g;
        for (auto& [k, p] : o) g.push_back(k);
        return g;
    };
    const float e = 0.5f;
    // Direction 2 runs from the middle outwards, with the left glyph of a pair before the right
    // one. With an even count of 4 it starts at glyph 2, the right one of the middle two.
    EXPECT_EQ(groups(Anim::PlayOrder(5, e, 0, 2, 0)), (std::vector<int>{2, 1, 3, 0, 4}));
    const Order out5 = Anim::PlayOrder(5, e, 0, 2, 0);
    // Five glyphs form three rings, so a ring is delayed by 5/3: the second stands at 2.5 - 1.667
    // = 0.833 and the outermost at 2.5 - 3.333 = -0.833. Four glyphs form two rings with a delay
    // of 4/2 = 2.
    EXPECT_NEAR(out5[1].second, e * 5 - 5.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(out5[4].second, e * 5 - 10.0f / 3.0f, 1e-4f);
    EXPECT_EQ(groups(Anim::PlayOrder(4, e, 0, 2, 0)), (std::vector<int>{2, 1, 0, 3}));
    EXPECT_NEAR(Anim::PlayOrder(4, e, 0, 2, 0)[2].second, e * 4 - 2.0f, 1e-4f);
    EXPECT_EQ(groups(Anim::PlayOrder(5, e, 0, 3, 0)), (std::vector<int>{0, 4, 1, 3, 2}));
    EXPECT_EQ(groups(Anim::PlayOrder(3, e, 0, 1, 0)), (std::vector<int>{2, 1, 0}));
    // "A B": two groups, the second a whole group length later at spacing 0.
    const Order two = Anim::PlayOrder(2, e, 0, 0, 0);
    EXPECT_NEAR(two[0].second - two[1].second, 1.0f, 1e-5f);
    for (int dir = 0; dir < 5; ++dir) {
        // A lone group has nothing to wait for, so its progress equals the evolution in every
        // direction, and the spacing of -0.5 must not shift it.
        const Order one = Anim::PlayOrder(1, e, -0.5f, dir, 3);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_NEAR(one[0].second, e, 1e-5f) << dir;
    }
    // The last argument seeds the shuffle: equal seeds must repeat an order, or the random
    // direction would change from frame to frame.
    const Order r1 = Anim::PlayOrder(8, e, 0, 4, 3), r2 = Anim::PlayOrder(8, e, 0, 4, 3),
                r3 = Anim::PlayOrder(8, e, 0, 4, 4);
    EXPECT_EQ(r1, r2);
    EXPECT_NE(groups(r1), groups(r3));
    // Sorting shows that the shuffle is a permutation: no glyph is lost or played twice.
    auto sorted = groups(r1);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FLOAT_EQ(r1[0].second, Anim::PlayOrder(8, e, 0, 0, 0)[0].second); // progress stays with positions
    EXPECT_TRUE(Anim::PlayOrder(0, e, 0, 0, 0).empty());
}

TEST_F(DataTextAnimation3DTest, TheSubtractiveGeneratorIsDeterministicAndInRange) {
    Quorvel::Text3D::SubtractiveRandom a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const double x = a.NextDouble();
        EXPECT_EQ(x, b.NextDouble());
        // The compound operator does not short-circuit, so c draws a number on each pass and stays
        // in step with a and b even after a difference was found.
        differs |= x != c.NextDouble();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
    EXPECT_TRUE(differs);
    for (int i = 0; i < 100; ++i) {
        // The bound itself is excluded: seven gives 0 to 6, fit for use as an index.
        const int k = a.Next(7);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 7);
    }
}

TEST_F(DataTextAnimation3DTest, TheTextPropRunsOnlyAShownAnimationProp) {
    auto layer = Node::New<NodeViewText3D>("x");
    auto text = std::make_shared<DataText3D>(layer.get());
    auto anim = std::make_shared<Anim>(layer.get());
    anim->OnNewDynamicList(); // default scale entry
    // Both props go on the same layer, through which the text prop reaches the animation; it gets
    // no direct pointer to it.
    layer->Props->push_back(text);
    layer->Props->push_back(anim);
    std::vector<Halvane::Extrudo::TransForQV> records{Halvane::Extrudo::TransForQV(u"A"),
                                                      Halvane::Extrudo::TransForQV(u"B")};
    // With unit extents about the origin, the corner (1, 1, 1) of the second glyph shrinks to
    // (0.1, 0.1, 1) at progress 0.1.
    for (auto& r : records) r.Bounds.Extents = glm::vec3(1.0f);
    // Evolution 0.3 over 2 glyphs: progress 0.6 and 0.1.
    const auto info = text->UpdateAnimation(records);
    ExpectPoint(info.Mats[1], {1, 1, 1}, {0.1f, 0.1f, 1.0f}, "animated");
    anim->Hided = true;
    // Hiding the prop must bring back the identity matrix at once, with no trace of the frame
    // computed before.
    EXPECT_EQ(text->UpdateAnimation(records).Mats[1], glm::mat4(1.0f));
}

} // namespace
