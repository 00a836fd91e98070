/*
 * Checks layout groups by their results: boxes are built on the fixture's canvas, their sizes come
 * from layout elements or label text, and the world rects and preferred sizes are compared with
 * sums worked out by hand. A ui->Step() lets the pending layout run before rects are read, while
 * the nested case forces a rebuild without a frame. World rects count from the bottom left of an
 * 800 by 600 canvas with y upwards, so a row's y is 600 minus its distance from the top minus its
 * height.
 */
#include "UiFixture.h"

#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiControls.h"

using namespace Engine;
using namespace Engine::UI;
using QvTest::ExpectRect;

namespace {

class LayoutTest : public QvTest::UiTest {
protected:
    // The default width of -1 states no wish, and such rows come out as wide as the vertical list
    // allows.
    RectTransform* Row(SceneObject* parent, const std::string& name, float height, float width = -1) {
        SceneObject* o = CreateUiObject(name, parent);
        auto* le = o->AddComponent<LayoutElement>();
        le->preferredHeight = height;
        le->preferredWidth = width;
        return RectOf(o);
    }
};

TEST_F(LayoutTest, VerticalListStacksInSiblingOrderAndFitsItsHeight) {
    RectTransform* list = Box("List", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 0});
    auto* v = list->Owner()->AddComponent<VerticalLayoutGroup>();
    // Left, right, top, bottom: rows are 300 - 4 - 4 = 292 wide and the first one starts 10 below
    // the top edge.
    v->padding = {4, 4, 10, 6};
    v->spacing = 5;
    v->childForceExpandHeight = false;
    list->Owner()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    RectTransform* a = Row(list->Owner(), "A", 40);
    RectTransform* b = Row(list->Owner(), "B", 30);
    RectTransform* c = Row(list->Owner(), "C", 20);
    ui->Step();
    EXPECT_FLOAT_EQ(list->Height(), 10 + 40 + 5 + 30 + 5 + 20 + 6);
    ExpectRect(a->WorldRect(), 4, 600 - 10 - 40, 292, 40);
    ExpectRect(b->WorldRect(), 4, 600 - 55 - 30, 292, 30);
    c->SetSiblingIndex(0); // a live reorder moves the rows
    ui->Step();
    ExpectRect(c->WorldRect(), 4, 600 - 10 - 20, 292, 20);
    // C now takes 10 to 30 from the top, so after the spacing of 5 A starts at 35.
    ExpectRect(a->WorldRect(), 4, 600 - 35 - 40, 292, 40);
    b->Owner()->SetActive(false);
    ui->Step();
    // An inactive row drops out together with its spacing, which leaves 81.
    EXPECT_FLOAT_EQ(list->Height(), 10 + 20 + 5 + 40 + 6);
}

TEST_F(LayoutTest, NestedSizesPropagateUpwardsOnRebuildNow) {
    RectTransform* outer = Box("Outer", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 0});
    auto* ov = outer->Owner()->AddComponent<VerticalLayoutGroup>();
    ov->childForceExpandHeight = false;
    outer->Owner()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    SceneObject* inner = CreateUiObject("Inner", outer->Owner());
    auto* iv = inner->AddComponent<VerticalLayoutGroup>();
    iv->childForceExpandHeight = false;
    Row(inner, "R1", 25);
    ui->Step();
    EXPECT_FLOAT_EQ(outer->Height(), 25);
    RectTransform* r2 = Row(inner, "R2", 35);
    // Called on the innermost row, yet the sizes of both groups above it follow: 25 + 35 = 60.
    LayoutRebuilder::ForceRebuildLayoutImmediate(r2);
    EXPECT_FLOAT_EQ(outer->Height(), 60) << "no frame needed";
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(RectOf(inner)), 60);
}

TEST_F(LayoutTest, HorizontalStripAndGrid) {
    RectTransform* strip = Box("Strip", {0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 40});
    auto* h = strip->Owner()->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 10;
    h->childForceExpandWidth = false;
    h->childAlignment = TextAnchor::MiddleLeft;
    RectTransform* t1 = Row(strip->Owner(), "T1", 30, 90);
    RectTransform* t2 = Row(strip->Owner(), "T2", 30, 70);
    ui->Step();
    // The rows ask for a height of 30 but fill the strip's 40, since forced expansion was turned
    // off for the width only.
    ExpectRect(t1->WorldRect(), 0, 0, 90, 40);
    ExpectRect(t2->WorldRect(), 100, 0, 70, 40);
    EXPECT_FLOAT_EQ(h->PreferredWidth(), 170);

    RectTransform* grid = Box("Grid", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {210, 300});
    auto* g = grid->Owner()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    g->constraintCount = 2;
    RectTransform* cells[3];
    for (int i = 0; i < 3; ++i) cells[i] = Row(grid->Owner(), "Cell" + std::to_string(i), -1);
    ui->Step();
    ExpectRect(cells[1]->WorldRect(), 110, 550, 100, 50);
    // With two columns the third cell starts the second row: 600 - 50 - 5 - 50 = 495.
    ExpectRect(cells[2]->WorldRect(), 0, 495, 100, 50);
    EXPECT_FLOAT_EQ(g->PreferredHeight(), 105);
}

TEST_F(LayoutTest, LabelsReportTheirTextSize) {
    Label* l = UiControls::CreateLabel(canvasObject, "L", "Hello world", 20);
    // Without a font the width is 0 and the bounds below would mean nothing.
    if (!l->PreferredWidth()) GTEST_SKIP() << "no UI font installed";
    const float one = l->PreferredWidth();
    EXPECT_GT(one, 80);
    EXPECT_LT(one, 140);
    const float lineH = l->PreferredHeight();
    EXPECT_GT(lineH, 20);
    EXPECT_LT(lineH, 34);
    RectOf(l->Owner())->SetWidth(one * 0.6f); // wraps onto two lines
    EXPECT_GT(l->PreferredHeight(), lineH * 1.8f);
    l->SetText("界面 Hello");
    EXPECT_GT(l->PreferredWidth(), 60) << "CJK through the CJK face";
    // A label in a fitted strip makes the strip as wide as its text.
    SceneObject* tag = CreateUiObject("Tag", canvasObject);
    tag->AddComponent<HorizontalLayoutGroup>()->padding = {10, 10, 0, 0};
    tag->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    Label* t = UiControls::CreateLabel(tag, "Text", "Tag", 14);
    t->wrap = false;
    ui->Step();
    // The 20 is the left and right padding of 10 each.
    EXPECT_NEAR(RectOf(tag)->Width(), t->PreferredWidth() + 20, 0.01);
}

} // namespace
