// The parameter table: rows land in stored order, rule keys get the table's path, a switched
// section's later rows follow its switch, and the section's own row takes its parent's rules.
#include "model/params/ParamTable.h"

#include <gtest/gtest.h>

using namespace Quorvel::Data;

namespace {

std::vector<std::string> Keys(const NData& prop) {
    std::vector<std::string> keys;
    for (const auto& [k, p] : prop.Params) keys.push_back(k);
    return keys;
}

TEST(ParamTable, RowsAndSectionsLandInRowOrderWithTheirValues) {
    NData prop(nullptr);
    ParamTable t(prop);
    t.Float("_a", 0.5f, 0, 2).Clamp().AboveZero().Cycle(2);
    auto more = t.List("_more");
    t.Switch("_b", true).Hidden();
    more.Choice("_c", 1, {"_X", "_Y"}).Influence();
    more.Vec2("_d", glm::vec2(1), glm::vec2(0), glm::vec2(2)).Sync(false).ClampAxes(true);

    EXPECT_EQ(Keys(prop), (std::vector<std::string>{"_a", "_more", "_b"}));
    auto a = prop.Get<PFloat>("_a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Value, 0.5f);
    EXPECT_EQ(a->Max, 2.0f);
    EXPECT_TRUE(a->Clamp);
    EXPECT_TRUE(a->AboveZero);
    EXPECT_EQ(a->Cycle, 2.0f);
    EXPECT_TRUE(prop.Get<PBool>("_b")->HideInUI);
    auto c = prop.Get<PEnum>("_more/_c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Style, 0);
    auto d = prop.Get<PVector2>("_more/_d");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->CanSync);
    EXPECT_FALSE(d->Sync);
    for (auto& axis : d->Params) EXPECT_TRUE(axis->Clamp);
}

TEST(ParamTable, RulesNameParametersOfTheirOwnTable) {
    NData prop(nullptr);
    ParamTable t(prop);
    t.Choice("_kind", 0, {"_A", "_B"});
    auto outer = t.List("_outer");
    outer.Self().ShownWhen("_kind", {1});
    auto inner = outer.SwitchedList("_inner");
    inner.Float("_x", 0, 0, 1);
    inner.Float("_y", 0, 0, 1).ShownWhen("_mode", {2});

    auto outerList = prop.Get<PList>("_outer");
    EXPECT_EQ(outerList->VisibilityDependEnumName, "_kind");
    auto innerList = prop.Get<PList>("_outer/_inner");
    ASSERT_TRUE(innerList);
    EXPECT_EQ(innerList->EnableParamName, "_enable");
    EXPECT_FALSE(innerList->List[0]->VisibilityDependBoolName) << "the switch does not hide itself";
    EXPECT_EQ(prop.Get<PFloat>("_outer/_inner/_x")->VisibilityDependBoolName, "_outer/_inner/_enable");
    auto y = prop.Get<PFloat>("_outer/_inner/_y");
    EXPECT_EQ(y->VisibilityDependBoolName, "_outer/_inner/_enable");
    EXPECT_EQ(y->VisibilityDependEnumName, "_outer/_inner/_mode");
    EXPECT_EQ(y->VisibilityIndexs, (std::vector<int>{2}));
}

TEST(ParamTable, ASectionWaitsForItsCallerAndOneParameterCanSitInTwoLists) {
    NData prop(nullptr);
    auto section = ParamTable::SwitchedSection(prop, "_blur", "_on");
    section.Float("_amount", 1, 0, 2);
    EXPECT_TRUE(prop.Params.empty());
    EXPECT_EQ(section.list()->List[1]->VisibilityDependBoolName, "_blur/_on");

    ParamTable t(prop);
    auto first = t.List("_first");
    auto shared = first.Picker("_link", PEnum::EPickFilter::Video | PEnum::EPickFilter::Image).Get();
    t.List("_second").Add(shared);
    EXPECT_TRUE(shared->IsPathPicker);
    EXPECT_EQ(static_cast<int>(shared->PickFilter), 3);
    EXPECT_EQ(prop.Get<PList>("_second")->List[0], shared);
}

} // namespace
