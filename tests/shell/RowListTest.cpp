// The row list: the shown rows' heights with its group's spacing and padding, one layout late in
// the frame however many rows asked, and a nest of lists settled in that one frame. In the fixed
// mode: rows made only for the window, reused as it scrolls, and the scroll kept in range.
#include "ShellFixture.h"

#include "engine/ui/LayoutGroup.h"
#include "ui/kit/RowList.h"

#include <cmath>
#include <limits>
#include <map>
#include <vector>

using Quorvel::UI::RowList;

namespace {

class RowListTest : public QvTest::ShellTest {
protected:
    // A vertical list under `parent` whose rows keep their own heights.
    RowList* MakeList(Engine::SceneObject* parent, const char* name, float spacing = 0) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent);
        Engine::UI::RectOf(o)->SetAnchors({0, 1}, {1, 1});
        Engine::UI::RectOf(o)->SetPivot({0.5f, 1});
        auto* g = o->AddComponent<Engine::UI::VerticalLayoutGroup>();
        g->childControlHeight = g->childForceExpandHeight = false;
        g->childControlWidth = g->childForceExpandWidth = true;
        g->spacing = spacing;
        return o->AddComponent<RowList>();
    }
    Engine::SceneObject* AddRow(RowList* list, float height) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject("Row", list->Owner());
        Engine::UI::RectOf(o)->SetSizeDelta({0, height});
        return o;
    }
    static void SetHeight(Engine::SceneObject* row, float h) {
        Engine::UI::RectOf(row)->SetSizeDelta({Engine::UI::RectOf(row)->SizeDelta().x, h});
    }
};

TEST_F(RowListTest, ContentHeightCountsShownRowsSpacingAndPadding) {
    struct Case {
        std::vector<float> rows;
        std::vector<bool> shown;
        float spacing;
        int top, bottom;
        float expected;
    } cases[] = {
        {{30, 50, 20}, {true, true, true}, 4, 2, 3, 2 + 3 + 100 + 2 * 4},
        {{30, 50, 20}, {true, false, true}, 4, 0, 0, 50 + 4}, // a hidden row takes no place
        {{40}, {true}, 10, 0, 0, 40},                         // no spacing after a lone row
        {{}, {}, 10, 5, 5, 10},                               // an empty list is its padding
    };
    for (const Case& c : cases) {
        RowList* list = MakeList(editor, "List", c.spacing);
        auto* g = list->Owner()->GetComponent<Engine::UI::VerticalLayoutGroup>();
        g->padding.top = c.top;
        g->padding.bottom = c.bottom;
        for (size_t i = 0; i < c.rows.size(); ++i) AddRow(list, c.rows[i])->SetActive(c.shown[i]);
        EXPECT_FLOAT_EQ(list->ContentHeight(), c.expected);
        Engine::SceneObject::Destroy(list->Owner());
        ui->Step();
    }
}

TEST_F(RowListTest, RowsThatChangeHeightLayTheListOutOnceLateInTheFrame) {
    RowList* list = MakeList(editor, "List", 2);
    std::vector<float> laidOut;
    list->OnLaidOut = [&](float h) { laidOut.push_back(h); };
    Engine::SceneObject* a = AddRow(list, 30);
    Engine::SceneObject* b = AddRow(list, 30);
    ui->Step();
    laidOut.clear();

    SetHeight(a, 60);
    RowList::RowChanged(a);
    SetHeight(b, 40);
    RowList::RowChanged(b);
    EXPECT_TRUE(laidOut.empty()) << "the layout waits for the end of the frame";
    EXPECT_TRUE(list->Pending());
    ui->Step();
    EXPECT_EQ(laidOut, std::vector<float>({102})) << "one layout for both rows";
    EXPECT_FALSE(list->Pending());
    // The layout group placed the rows one under the other before the draw.
    Engine::UI::Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(Engine::UI::RectOf(b)->WorldRect().Max().y, Engine::UI::RectOf(a)->WorldRect().Min().y - 2);

    ui->Step(3);
    EXPECT_EQ(laidOut.size(), 1u) << "no layout without a change";
}

TEST_F(RowListTest, ANestedListSettlesWithTheListAboveItInOneFrame) {
    RowList* outer = MakeList(editor, "Outer");
    Engine::SceneObject* holder = AddRow(outer, 20);
    Engine::SceneObject* other = AddRow(outer, 25);
    // The inner list sits one object down in its holding row, which follows its height.
    Engine::SceneObject* body = Engine::UI::CreateUiObject("Body", holder);
    RowList* inner = MakeList(body, "Inner");
    inner->OnLaidOut = [holder](float h) { SetHeight(holder, 20 + h); };
    std::vector<float> outerHeights;
    outer->OnLaidOut = [&](float h) { outerHeights.push_back(h); };
    Engine::SceneObject* leaf = AddRow(inner, 10);
    ui->Step();
    outerHeights.clear();

    SetHeight(leaf, 70);
    RowList::RowChanged(leaf);
    ui->Step();
    EXPECT_FLOAT_EQ(Engine::UI::RectOf(holder)->Height(), 90);
    ASSERT_EQ(outerHeights.size(), 1u);
    EXPECT_FLOAT_EQ(outerHeights[0], 90 + 25);
    Engine::UI::Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(Engine::UI::RectOf(other)->WorldRect().Max().y, Engine::UI::RectOf(holder)->WorldRect().Min().y);
}

TEST_F(RowListTest, ARowOutsideAnyListAsksNothing) {
    Engine::SceneObject* loose = Engine::UI::CreateUiObject("Loose", editor);
    RowList::RowChanged(loose);
    RowList::RowChanged(nullptr);
    ui->Step();
    SUCCEED();
}

TEST_F(RowListTest, AListDestroyedWhileWaitingIsSkipped) {
    RowList* list = MakeList(editor, "List");
    int calls = 0;
    list->OnLaidOut = [&](float) { ++calls; };
    Engine::SceneObject* row = AddRow(list, 30);
    ui->Step();
    calls = 0;
    RowList::RowChanged(row);
    Engine::SceneObject::DestroyImmediate(list->Owner());
    ui->Step(2);
    EXPECT_EQ(calls, 0);
}

// A fixed-height list 100 tall over `count` rows of 20, recording which row shows which index.
class FixedRowListTest : public RowListTest {
protected:
    void SetUp() override {
        RowListTest::SetUp();
        Engine::SceneObject* o = Engine::UI::CreateUiObject("Fixed", editor);
        Engine::UI::RectOf(o)->SetAnchors({0, 1}, {1, 1});
        Engine::UI::RectOf(o)->SetPivot({0.5f, 1});
        Engine::UI::RectOf(o)->SetSizeDelta({0, 100});
        list = o->AddComponent<RowList>();
        list->UseFixedRows(
            20,
            [this](Engine::SceneObject* parent) {
                ++made;
                Engine::SceneObject* row = Engine::UI::CreateUiObject("Row", parent);
                Engine::UI::RectOf(row)->SetAnchors({0, 1}, {1, 1});
                Engine::UI::RectOf(row)->SetPivot({0.5f, 1});
                Engine::UI::RectOf(row)->SetSizeDelta({0, 20});
                return row;
            },
            [this](Engine::SceneObject* row, int index) { bound[row] = index; },
            [this](Engine::SceneObject* row) { bound.erase(row); });
    }
    // The indexes shown, top down, each checked against its row's place in the list.
    std::vector<int> Shown() {
        std::map<int, Engine::SceneObject*> byIndex;
        for (auto [row, index] : bound) byIndex[index] = row;
        std::vector<int> out;
        for (auto [index, row] : byIndex) {
            EXPECT_TRUE(row->ActiveSelf());
            EXPECT_FLOAT_EQ(Engine::UI::RectOf(row)->AnchoredPosition().y, -(index * 20.0f - list->Scroll()));
            out.push_back(index);
        }
        return out;
    }
    RowList* list = nullptr;
    std::map<Engine::SceneObject*, int> bound;
    int made = 0;
};

TEST_F(FixedRowListTest, MakesRowsOnlyForTheWindowAndReusesThemAsItScrolls) {
    list->SetCount(1000);
    ui->Step();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "five rows fit, one more for the edges";
    EXPECT_EQ(made, 6);
    list->SetScroll(45); // rows 2 to 7, the top one partly shown
    EXPECT_TRUE(list->Pending()) << "the window moves late in the frame";
    ui->Step();
    EXPECT_EQ(Shown(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    list->SetScroll(19000);
    ui->Step();
    EXPECT_EQ(Shown(), (std::vector<int>{950, 951, 952, 953, 954, 955}));
    EXPECT_EQ(made, 6) << "the same rows, bound again";
    EXPECT_EQ(list->Made().size(), 6u);
    EXPECT_FLOAT_EQ(list->ContentHeight(), 20000);
}

TEST_F(FixedRowListTest, RowsTheWindowLeavesAreHiddenAndReleased) {
    list->SetCount(50);
    ui->Step();
    list->SetCount(2);
    ui->Step();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
    size_t hidden = 0;
    for (Engine::SceneObject* row : list->Made()) hidden += row->ActiveSelf() ? 0 : 1;
    EXPECT_EQ(hidden, 4u);
    list->SetCount(0);
    ui->Step();
    EXPECT_TRUE(bound.empty());
}

TEST_F(FixedRowListTest, TheScrollStaysWithinTheRows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int count;
        float offset, expected;
    } cases[] = {
        {10, 50, 50},    {10, -5, 0},              // 200 of rows in a window of 100: up to 100
        {10, 1000, 100}, {10, nan, 0}, {3, 30, 0}, // fewer rows than the window: no scroll
    };
    for (const Case& c : cases) {
        list->SetCount(c.count);
        list->SetScroll(c.offset);
        EXPECT_FLOAT_EQ(list->Scroll(), c.expected) << c.count << " rows, offset " << c.offset;
    }
    list->SetCount(10);
    list->SetScroll(100);
    list->SetCount(6); // shorter: the bottom row now ends the window
    EXPECT_FLOAT_EQ(list->Scroll(), 20);
}

TEST_F(FixedRowListTest, ScrollIntoViewMovesTheLeastThatShowsTheRowWhole) {
    list->SetCount(100);
    struct Case {
        float from;
        int index;
        float expected;
    } cases[] = {
        {0, 2, 0},                                  // already whole
        {0, 4, 0},                                  // the last whole row
        {0, 5, 20},                                 // below: its bottom to the window's bottom
        {300, 10, 200},                             // above: its top to the window's top
        {300, 15, 300}, {0, 99, 1900}, {0, 100, 0}, // past the end: nothing
        {0, -1, 0},
    };
    for (const Case& c : cases) {
        list->SetScroll(c.from);
        list->ScrollIntoView(c.index);
        EXPECT_FLOAT_EQ(list->Scroll(), c.expected) << "row " << c.index << " from " << c.from;
    }
}

} // namespace
