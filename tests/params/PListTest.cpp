/*
 * Checks the parameter list that groups children into a section: its on/off switch, its copy
 * operations, and how it gathers key frames. Lists are built directly on the fixture's `prop`, or
 * taken from its "_parameters" entry when nested lists matter. The copy tests compare child
 * pointers as well as values, because the operations differ in which children end up shared.
 */
#include "ParamFixtures.h"

using namespace QvTest;

namespace {
using PListTest = ParamTest;
}

TEST_F(PListTest, EnabledReadsConstantAndAnimatedSwitchesDifferently) {
    struct Case {
        bool constant;
        float value;
        bool enabled;
    };
    // The switch type changes the reading of the same number: -1 and infinity turn a constant
    // switch on but leave an animated one off. A constant 0.5 still counts as off.
    const Case cases[] = {
        {true, 1, true},  {true, -1, true},   {true, 0, false},  {true, 0.5f, false},      {true, INFINITY, true},
        {false, 1, true}, {false, -1, false}, {false, 0, false}, {false, INFINITY, false},
    };
    for (const Case& c : cases) {
        // The second argument names the child that acts as the switch, so that child has to be
        // added before `Enabled` is asked.
        PList list("_section", "_enable", "", prop.get());
        if (c.constant) {
            auto s = std::make_shared<PBoolConst>("_enable", false, prop.get());
            s->Value = c.value;
            list.Add(s);
        } else {
            auto s = std::make_shared<PBool>("_enable", false, nullptr, prop.get());
            s->Value = c.value;
            list.Add(s);
        }
        EXPECT_EQ(list.Enabled(), c.enabled) << c.constant << " " << c.value;
    }
    PList list("_section", "_enable", "", prop.get());
    auto s = std::make_shared<PBool>("_enable", false, nullptr, prop.get());
    list.Add(s);
    list.SetEnabled(true);
    // `SetEnabled` keeps no state of its own here; it writes 1 into the switch child.
    EXPECT_EQ(s->Value, 1);
}

TEST_F(PListTest, CopiesAreShallowOrChildByChild) {
    auto params = prop->Get<PList>("_parameters");
    auto more = params->Get<PList>("_more");
    auto shallow = std::static_pointer_cast<PList>(params->Clone());
    // `Clone` makes a new list around the same child objects, so editing a child through either
    // list shows in both. `CloneAll` below makes new children.
    EXPECT_EQ(shallow->List[0], params->List[0]);
    auto all = params->CloneAll();
    EXPECT_NE(all->List[0], params->List[0]);
    auto copiedMore = all->Get<PList>("_more");
    ASSERT_TRUE(copiedMore);
    EXPECT_NE(copiedMore, more);
    EXPECT_EQ(copiedMore->List[0], more->List[0]); // the sub-list's children stay shared

    PList target("_t", "", "", prop.get());
    params->CopyTo(target);
    ASSERT_EQ(target.Count(), 2u);
    EXPECT_NE(target.List[0], params->List[0]);
    EXPECT_EQ(std::static_pointer_cast<PFloat>(target.List[0])->Value, 90);
}

TEST_F(PListTest, AssignToAllNeedsEqualLengths) {
    auto make = [&](int n, float v) {
        auto l = std::make_shared<PList>("_l", "", "", prop.get());
        for (int i = 0; i < n; ++i) l->Add(std::make_shared<PFloat>("_c", v, 0, 10, nullptr, prop.get()));
        return l;
    };
    auto three = make(3, 1), four = make(4, 2), otherThree = make(3, 3);
    three->AssignToAll(*four);
    // With 3 against 4 entries nothing is assigned, not even to the first three.
    for (auto& c : four->List) EXPECT_EQ(c->Value, 2);
    three->AssignToAll(*otherThree);
    for (auto& c : otherThree->List) EXPECT_EQ(c->Value, 1);
    auto empty = make(0, 0), alsoEmpty = make(0, 0);
    empty->AssignToAll(*alsoEmpty);
    EXPECT_EQ(alsoEmpty->Count(), 0u);
}

TEST_F(PListTest, ShallowKeyListsSkipHiddenChildren) {
    PList list("_section", "", "", prop.get());
    auto sw = std::make_shared<PBool>("_show", false, nullptr, prop.get());
    auto keyed = std::make_shared<PFloat>("_keyed", 0, 0, 1, nullptr, prop.get());
    // The path starts at the property, so it resolves only once the list is registered under
    // "_section" below.
    keyed->VisibilityDependBoolName = "_section/_show";
    list.Add(sw);
    list.Add(keyed);
    // The list lives on the stack, so the shared pointer gets a deleter that does nothing. The
    // entry is erased again further down, because `prop` outlives this function and would keep a
    // dangling pointer.
    prop->AddParam(std::shared_ptr<PList>(&list, [](PList*) {}));
    Key(*keyed, 0.5f, 1);
    // "_show" is off, which hides "_keyed" from the shallow collection. The deep one returns its
    // key regardless of visibility.
    EXPECT_TRUE(list.GetKeyFrames(false).empty());
    EXPECT_EQ(list.GetKeyFrames(true).size(), 1u);
    sw->Value = 1;
    EXPECT_EQ(list.GetKeyFrames(false).size(), 1u);
    prop->Params.erase("_section");

    list.Insert(0, std::make_shared<PFloat>("_first", 0, 0, 1, nullptr, prop.get()));
    EXPECT_EQ(list.List[0]->Name, "_first");
    list.RemoveAt(0);
    list.RemoveAt(7); // out of range: nothing
    EXPECT_EQ(list.Count(), 2u);
}
