/*
 * Drives a list container and its rows through simulated taps, presses, drags and clock steps, and
 * checks what the rows were told. The fixture registers a row template and puts the list inside a
 * scroll view; Reset then has to run first, since it builds the rows that the tests touch. Each
 * row keeps a record of the calls that reached it, so a test can check their number and order as
 * well as the final state. Rows come from a shared pool and return to it, so a row pointer can
 * still be read after the list has let the row go.
 */
#include "ShellFixture.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiControls.h"
#include "ui/kit/GroupContainer.h"

#include <vector>

using Quorvel::UI::GroupContainer;
using Quorvel::UI::GroupItem;

namespace {

// A row that records what reached it.
class TestRow : public GroupItem {
public:
    // Keeps the whole history, not just the last flag, so that a repeated or missing call shows
    // up.
    std::vector<bool> selects;
    int doubles = 0, longPresses = 0, releases = 0, reorderShown = 0;
    void Select(bool flag) override { selects.push_back(flag); }
    void OnDoubleClicked() override { ++doubles; }
    void OnLongPress() override {
        GroupItem::OnLongPress();
        ++longPresses;
    }
    // A running balance: 1 while the row is shown as being dragged, 0 once the show is matched by
    // a hide. A second show without a hide would leave 2.
    void ShowReorder(bool flag) override { reorderShown += flag ? 1 : -1; }
    void OnRelease() override { ++releases; }
};

class TestList : public GroupContainer {};

constexpr float kRow = 50;

class GroupContainerTest : public QvTest::ShellTest {
protected:
    void SetUp() override {
        QvTest::ShellTest::SetUp();
        Engine::Templates::Register("Prefab/UI/Test/Row", [](Engine::SceneObject& root) {
            Engine::UI::RectOf(&root)->SetSizeDelta({200, kRow});
            root.AddComponent<Engine::UI::Image>()->color = {0.3f, 0.3f, 0.3f, 1};
            // The drag test works out row edges in whole steps of kRow, so the layout has to give
            // each row exactly this height.
            root.AddComponent<Engine::UI::LayoutElement>()->preferredHeight = kRow;
            root.AddComponent<TestRow>();
        });
        // A 200 x 200 scroll view at the screen's centre holding the list.
        Engine::UI::ScrollRect* scroll = Engine::UI::UiControls::CreateScrollView(editor, "List", true);
        Engine::UI::RectOf(scroll->Owner())->SetSizeDelta({200, 200});
        list = scroll->Owner()->AddComponent<TestList>();
        list->Group = scroll->content->Owner()->GetComponent<Engine::UI::LayoutGroup>();
        // The list's prefab name leaves out the "Prefab/UI/" under which the template is
        // registered; the pool counts the rows under the full path. This shorter name also begins
        // each row's name, as in "Test/Row_0".
        list->ItemPrefab = "Test/Row";
        list->ScrollRect = scroll;
    }
    // The index follows the list's present order, so after a drag the same number gives another
    // row. The cast is unchecked and holds only for items built from the row template, not for a
    // nested list; at() throws on an index out of range.
    TestRow* Row(int i) { return static_cast<TestRow*>(list->ItemList().at(static_cast<size_t>(i))); }
    // Rows keep the name they were built with, so the names tell where each one has moved:
    // "Test/Row_0" at index 3 is the first row, dragged down.
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (GroupItem* item : list->ItemList()) names.push_back(item->Owner()->Name());
        return names;
    }

    TestList* list = nullptr;
};

TEST_F(GroupContainerTest, ResetBuildsNamedPooledItemsAndReleasesTheOldOnes) {
    std::vector<int> filled;
    list->Reset(3, [&](int i, GroupItem* item) {
        filled.push_back(i);
        EXPECT_EQ(item->OwnerGroup(), list);
    });
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Order(), (std::vector<std::string>{"Test/Row_0", "Test/Row_1", "Test/Row_2"}));
    EXPECT_EQ(Row(1)->selects, std::vector<bool>{false}) << "items start deselected";
    EXPECT_EQ(Row(1)->Deepth(), 1);
    EXPECT_EQ(Row(1)->RootGroup(), list);
    TestRow* old = Row(0);
    list->Reset(0);
    EXPECT_TRUE(list->ItemList().empty());
    EXPECT_TRUE(list->SelectedItems().empty());
    EXPECT_EQ(old->releases, 1);
    list->Reset(2);
    // Reset(0) put three rows in the pool and Reset(2) took two out, which leaves 3 - 2 = 1. The
    // sum works only if the pool held no rows of this prefab at the start.
    EXPECT_EQ(Engine::UI::UiPool::KeptCount("Prefab/UI/Test/Row"), 1) << "two of the three kept rows were reused";
}

TEST_F(GroupContainerTest, SingleAndMultipleSelectionByTaps) {
    list->Reset(3);
    ui->Step();
    ui->Tap(Row(0)->Owner());
    ui->Tap(Row(2)->Owner());
    EXPECT_FALSE(Row(0)->Selected);
    EXPECT_TRUE(Row(2)->Selected);
    // The first false comes from Reset, true from the row's own tap, and the last false from the
    // tap on row 2 that took the selection over.
    EXPECT_EQ(Row(0)->selects, (std::vector<bool>{false, true, false}));
    // A second between taps on the same row keeps them from counting as a double click, whose
    // limit is 0.5 s.
    ui->Advance(1.0);
    ui->Tap(Row(2)->Owner());
    EXPECT_TRUE(Row(2)->Selected) << "single selection keeps the tapped item selected";
    EXPECT_EQ(Row(2)->selects.back(), true);

    // Row 2 is still selected when the mode changes. The tap on row 0 therefore adds to the
    // selection, and the tap on row 2 takes it out, which leaves row 0 alone.
    list->MultiSelect = true;
    ui->Advance(1.0);
    ui->Tap(Row(0)->Owner());
    ui->Advance(1.0);
    ui->Tap(Row(2)->Owner());
    EXPECT_TRUE(Row(0)->Selected);
    EXPECT_FALSE(Row(2)->Selected) << "multiple selection toggles";
    ASSERT_EQ(list->SelectedItems().size(), 1u);
    EXPECT_EQ(list->SelectedItems()[0], Row(0));
}

TEST_F(GroupContainerTest, ThreeQuickClicksGiveTwoDoubleClicks) {
    list->Reset(1);
    ui->Step();
    ui->Advance(1.0); // past the start-up window of the first click
    // The clicks fall at 0, 0.2 and 0.4 s. The second pairs with the first and the third with the
    // second, so a double click does not end the chain. The later click comes 0.8 s after the
    // third and pairs with nothing.
    for (int i = 0; i < 3; ++i) {
        ui->Tap(Row(0)->Owner());
        ui->Advance(0.2);
    }
    EXPECT_EQ(Row(0)->doubles, 2);
    ui->Advance(0.6);
    ui->Tap(Row(0)->Owner());
    EXPECT_EQ(Row(0)->doubles, 2) << "a click after 0.5 s starts over";
}

TEST_F(GroupContainerTest, LongPressFiresAtPointFourSecondsOnceAndExitCancels) {
    list->Reset(2);
    ui->Step();
    const glm::vec2 p = Engine::UI::UiHarness::CenterOf(Row(0)->Owner());
    ui->Press(p);
    ui->Advance(0.35);
    ui->Release();
    EXPECT_EQ(Row(0)->longPresses, 0) << "released before 0.4 s";
    ui->Press(p);
    ui->Advance(0.6);
    EXPECT_EQ(Row(0)->longPresses, 1);
    EXPECT_TRUE(Row(0)->InLongPress());
    ui->Release();
    // This press lasts 0.6 s, past the 0.4 s limit, yet the count stays at 1: leaving the row
    // drops the pending long press, and coming back with the button still down does not start
    // another.
    ui->Press(p);
    EXPECT_FALSE(Row(0)->InLongPress()) << "cleared by the next press";
    ui->Move(Engine::UI::UiHarness::CenterOf(Row(1)->Owner())); // exits the first row
    ui->Move(p);                                                // and comes back
    ui->Advance(0.6);
    ui->Release();
    EXPECT_EQ(Row(0)->longPresses, 1);
}

TEST_F(GroupContainerTest, DragReorderMovesInTheOuterFifthsAndKeepsThePaddedTail) {
    list->Reset(5);
    std::vector<std::pair<int, int>> moves;
    // The last argument is the number of rows at the end that stay fixed. With five rows and one
    // fixed, index 3 is the lowest place a row can be dragged to.
    list->EnableReorder([&](int from, int to) { moves.emplace_back(from, to); }, 1);
    ui->Step(2);
    auto rowCenter = [&](int i) {
        return Engine::UI::UiHarness::CenterOf(list->ItemList()[static_cast<size_t>(i)]->Owner());
    };
    const glm::vec2 start = rowCenter(0);
    // Screen y grows upwards, so row n spans top0 - n * 50 down to top0 - (n + 1) * 50. Row 1
    // reaches from -50 to -100; its middle is at -75, and the next move's -95 lies in its lowest
    // fifth, -90 to -100.
    const float top0 = start.y + kRow / 2;

    // Press row 0, start the reorder as its long press would, then drag.
    ui->Press(start);
    list->BeginReorder(Row(0));
    EXPECT_EQ(Row(0)->reorderShown, 1);
    ui->Move({start.x, top0 - kRow - kRow * 0.5f}); // the middle of row 1: no move yet
    EXPECT_EQ(Order()[0], "Test/Row_0");
    ui->Move({start.x, top0 - 2 * kRow + kRow * 0.1f}); // the lowest fifth of row 1
    ui->Step();
    EXPECT_EQ(Order()[1], "Test/Row_0");
    ui->Move({start.x, top0 - 10 * kRow}); // far below the list: the last movable place
    ui->Step();
    EXPECT_EQ(Order()[3], "Test/Row_0");
    EXPECT_EQ(Order()[4], "Test/Row_4") << "the padded tail never moves";
    ui->Release();
    ui->Step();
    ASSERT_EQ(moves.size(), 1u);
    // The callback runs once, on release, with the first and last index; the stop at index 1 on
    // the way is not reported.
    EXPECT_EQ(moves[0], std::make_pair(0, 3));
    EXPECT_EQ(Row(3)->reorderShown, 0);
    EXPECT_FALSE(list->Reordering());

    // A reorder that ends where it began still reports.
    const glm::vec2 p = rowCenter(2);
    ui->Press(p);
    list->BeginReorder(list->ItemList()[2]);
    ui->Step();
    ui->Release();
    ui->Step();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1], std::make_pair(2, 2));
}

TEST_F(GroupContainerTest, RecursiveListIsDepthFirstPreOrder) {
    // C holds A, N and B; N is a container holding X and Y.
    Engine::Templates::Register("Prefab/UI/Test/Nested", [](Engine::SceneObject& root) {
        Engine::SceneObject* group = Engine::UI::CreateUiObject("Group", &root);
        auto* layout = group->AddComponent<Engine::UI::VerticalLayoutGroup>();
        auto* c = root.AddComponent<TestList>();
        c->Group = layout;
        c->ItemPrefab = "Test/Row";
    });
    list->Reset(3);
    GroupItem* a = list->ItemList()[0];
    GroupItem* b = list->ItemList()[2];
    // The nested list takes the place of the middle row. It is parented to the layout group
    // directly and never passed to the outer list, so the recursive walk has to find it through
    // the scene hierarchy.
    Engine::UI::UiPool::Destroy(list->ItemList()[1]->Owner());
    auto* n = Engine::UI::UiPool::Get("Prefab/UI/Test/Nested", list->Group->Owner())->GetComponent<TestList>();
    // Without this the new child would not stand between A and B, and the order checked below
    // depends on its place among the siblings.
    Engine::UI::RectOf(n->Owner())->SetSiblingIndex(1);
    n->Reset(2);
    std::vector<GroupItem*> all;
    list->GetItemListRecursive(all);
    const auto inner = n->ItemList();
    EXPECT_EQ(all, (std::vector<GroupItem*>{list, a, n, inner[0], inner[1], b}));
    // A row of the nested list has depth 1, the same as a row of the outer list in the first test.
    EXPECT_EQ(inner[0]->Deepth(), 1);
}

} // namespace
