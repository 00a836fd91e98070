/*
 * Opens pop-up menus and the bottom sheet at chosen points and checks their place, size, rows and
 * callbacks. Open activates a menu on the editor and runs two frames before rectangles are read;
 * taps and keys then go through the harness. A pick runs the entry's action and closes the menu
 * into a pool, or swaps the rows for a sub-menu or duration page. Menu side depends on the
 * orientation in the shared Config, so the placement tests set it before opening.
 */
#include "ShellFixture.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiPool.h"
#include "ui/kit/UIOverlayMenu.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIPopMenuItem.h"

using Quorvel::UI::UIPopMenu;
using Quorvel::UI::UIPopMenuItem;
using Quorvel::UI::UIPopMenuItemData;
using Quorvel::UI::UIPopMenuList;

namespace {

class PopMenuTest : public QvTest::ShellTest {
protected:
    UIPopMenu* Open(glm::vec2 at, const UIPopMenuList& entries) {
        UIPopMenu* m = UIPopMenu::Open(editor);
        EXPECT_NE(m, nullptr);
        m->Activate(at, std::nullopt, nullptr, entries);
        ui->Step(2);
        return m;
    }
    UIPopMenuItem* Row(UIPopMenu* m, int i) {
        // at() throws for a row that does not exist. The cast is unchecked and relies on the
        // menu's list holding only UIPopMenuItem rows.
        return static_cast<UIPopMenuItem*>(m->ItemList().at(static_cast<size_t>(i)));
    }
    bool IsOpen(UIPopMenu* m) { return m->Owner()->ActiveInHierarchy(); }
};

// The side depends on which half of the width was pressed: x = 600 of 800 opens leftwards, with
// the right edge at 600. The horizon is tested closely from both sides, near 0.7 of the height in
// portrait (414 opens up, 426 down) and near half in landscape (294 up, 306 down).
TEST_F(PopMenuTest, OpensAwayFromTheMiddleAndAboveOrBelowTheHorizon) {
    const float w = 800, h = 600;
    const UIPopMenuList one{{"Copy", "copy", [] {}}};
    struct {
        glm::vec2 at;
        Quorvel::EOrientation o;
        bool leftwards, upwards;
    } cases[] = {
        {{600, 100}, Quorvel::EOrientation::Landscape, true, true},
        {{200, 500}, Quorvel::EOrientation::Landscape, false, false},
        {{200, 0.69f * h}, Quorvel::EOrientation::Portrait, false, true},
        {{200, 0.71f * h}, Quorvel::EOrientation::Portrait, false, false},
        {{200, 0.49f * h}, Quorvel::EOrientation::Landscape, false, true},
        {{200, 0.51f * h}, Quorvel::EOrientation::Landscape, false, false},
    };
    for (const auto& c : cases) {
        Quorvel::Config::Instance().SetOrientation(c.o);
        UIPopMenu* m = Open(c.at, one);
        const Engine::UI::UiRect r = m->Menu->WorldRect();
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        if (c.leftwards) EXPECT_NEAR(r.Max().x, c.at.x, 0.5f);
        else EXPECT_NEAR(r.x, c.at.x, 0.5f);
        // A gap of 60 is kept from the pressed point: y = 100 puts the menu's bottom at 160, and y
        // = 500 puts its top at 440.
        if (c.upwards) EXPECT_NEAR(r.y, c.at.y + 60, 0.5f);
        else EXPECT_NEAR(r.Max().y, c.at.y - 60, 0.5f);
        EXPECT_NEAR(r.height, layout->PramItemHeight, 0.5f) << "one row per entry";
        EXPECT_LE(r.Max().x, w);
        m->Deactivate();
    }
}

// A long entry widens the menu so its text stays inside the row; short entries keep the usual width.
TEST_F(PopMenuTest, ALongEntryWidensTheMenuToHoldItsText) {
    UIPopMenu* m = Open({600, 100}, {{"Copy", "copy", [] {}}});
    EXPECT_NEAR(m->Menu->WorldRect().width, UIPopMenu::MenuWidth, 0.5f);
    m->Deactivate();
    m = Open({600, 100},
             {{"Copy", "copy", [] {}}, {"Open a shared project's QR picture from a file", "import", [] {}}});
    UIPopMenuItem* row = Row(m, 1);
    const Engine::UI::UiRect text = Engine::UI::RectOf(row->Text->Owner())->WorldRect();
    EXPECT_GE(text.width, row->Text->PreferredWidth()) << "the whole text fits its row";
    EXPECT_GT(m->Menu->WorldRect().width, UIPopMenu::MenuWidth);
    // The right edge stays at the pressed x, so the extra width all goes to the left.
    EXPECT_NEAR(m->Menu->WorldRect().Max().x, 600, 0.5f) << "still opens away from the middle";
    m->Deactivate();
}

// A menu too tall for the room above (or below) its control slides along its line until every
// entry is on the screen; one that fits keeps its usual place.
TEST_F(PopMenuTest, AMenuThatWouldLeaveTheScreenStaysOnIt) {
    const float h = 600;
    Quorvel::Config::Instance().SetOrientation(Quorvel::EOrientation::Portrait);
    UIPopMenuList seven;
    for (int i = 0; i < 7; ++i) seven.push_back({"Entry " + std::to_string(i), "", [] {}});
    struct {
        glm::vec2 at;
        bool upwards;
    } cases[] = {{{200, 0.6f * h}, true}, {{200, 0.8f * h}, false}, {{200, 0.1f * h}, true}};
    // With rows 70 high the menu is 490 tall. Pressed at y = 360 it would reach from 420 to 910,
    // so it slides down; at 480 it would hang from 420 to -70, so it slides up; at 60 it is only
    // 10 too high.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.y);
        UIPopMenu* m = Open(c.at, seven);
        const Engine::UI::UiRect r = m->Menu->WorldRect();
        EXPECT_NEAR(r.height, 7 * layout->PramItemHeight, 0.5f);
        EXPECT_GE(r.y, -0.5f);
        EXPECT_LE(r.Max().y, h + 0.5f);
        // Only the far edge has to lie beyond the pressed point, since a menu that slid may cover
        // its control.
        if (c.upwards) EXPECT_GT(r.Max().y, c.at.y) << "still above its control";
        else EXPECT_LT(r.y, c.at.y) << "still below its control";
        m->Deactivate();
    }
    // Room enough: the usual 60 from the control.
    UIPopMenu* m = Open({200, 0.1f * h}, {{"Copy", "copy", [] {}}});
    EXPECT_NEAR(m->Menu->WorldRect().y, 0.1f * h + 60, 0.5f);
    m->Deactivate();
}

TEST_F(PopMenuTest, PickingAnEntryRunsItsActionAndClosesTheMenu) {
    std::vector<std::string> ran;
    UIPopMenu* m = Open({200, 500}, {{"Copy", "copy", [&] { ran.push_back("copy"); }},
                                     {"Delete", "delete", [&] { ran.push_back("delete"); }}});
    ASSERT_EQ(m->ItemList().size(), 2u);
    EXPECT_EQ(Row(m, 1)->Text->Text(), "Delete");
    EXPECT_EQ(Row(m, 1)->Icon->IconPath(), "SVG/delete");
    ui->Tap(Row(m, 1)->Owner());
    EXPECT_EQ(ran, std::vector<std::string>{"delete"});
    EXPECT_FALSE(IsOpen(m));
    EXPECT_EQ(Engine::UI::UiPool::KeptCount(UIPopMenu::Template), 1) << "back in the pool";
    EXPECT_EQ(UIPopMenu::Open(editor), m) << "the next opening reuses it";
}

TEST_F(PopMenuTest, CheckOptionsSubMenusAndDimmedEntries) {
    bool snap = true;
    int groupRuns = 0, deepRuns = 0, dimmedRuns = 0;
    // A third level, put there to show that it is not opened. Its action shares deepRuns with the
    // entry above it, so a count of one below means that just one of them ran.
    auto deeper = std::make_shared<UIPopMenuList>(UIPopMenuList{{"Deep", "", [&] { ++deepRuns; }}});
    UIPopMenuItemData deepEntry("Has own sub-menu", "", [&] { ++deepRuns; });
    deepEntry.SubMenu = deeper;
    UIPopMenuItemData group("Align", "", [&] { ++groupRuns; });
    group.SubMenu = std::make_shared<UIPopMenuList>(UIPopMenuList{{"Left", "", [] {}}, deepEntry});
    UIPopMenuItemData dimmed("Paste", "", [&] { ++dimmedRuns; });
    dimmed.Disabled = true;
    // The first entry takes a getter where the others take an icon name, and shows a check mark
    // while the getter returns true.
    UIPopMenu* m = Open({200, 500}, {{"Snap", [&] { return snap; }, [&] { snap = !snap; }}, group, dimmed});
    EXPECT_TRUE(Row(m, 0)->Icon->Owner()->ActiveSelf());
    EXPECT_EQ(Row(m, 0)->Icon->IconPath(), "SVG/check");
    EXPECT_TRUE(Row(m, 1)->Expand->Owner()->ActiveSelf());
    EXPECT_LT(Row(m, 2)->Text->color.a, 1.0f) << "dimmed";
    ui->Tap(Row(m, 2)->Owner());
    // Disabled changes only the look here; the tap still reaches the action.
    EXPECT_EQ(dimmedRuns, 1) << "a dimmed entry still runs";

    m = Open({200, 500}, {{"Snap", [&] { return snap; }, [&] { snap = !snap; }}, group});
    ui->Tap(Row(m, 0)->Owner());
    EXPECT_FALSE(snap);
    EXPECT_FALSE(IsOpen(m));
    // The menu is opened again because the check mark is read afresh for new rows, and snap is now
    // false.
    m = Open({200, 500}, {{"Snap", [&] { return snap; }, [&] { snap = !snap; }}, group});
    EXPECT_FALSE(Row(m, 0)->Icon->Owner()->ActiveSelf()) << "no check while the getter is false";
    ui->Tap(Row(m, 1)->Owner());
    ui->Step();
    // An entry with a sub-menu runs its own action as well as opening the list.
    EXPECT_EQ(groupRuns, 1);
    ASSERT_TRUE(IsOpen(m)) << "the sub-menu replaces the rows";
    ASSERT_EQ(m->ItemList().size(), 2u);
    EXPECT_EQ(Row(m, 1)->Text->Text(), "Has own sub-menu");
    EXPECT_NEAR(m->Menu->Height(), 2 * layout->PramItemHeight, 0.01f);
    ui->Tap(Row(m, 1)->Owner());
    EXPECT_EQ(deepRuns, 1);
    EXPECT_FALSE(IsOpen(m)) << "sub-menu entries open no further sub-menus";
}

TEST_F(PopMenuTest, DurationAdjustmentClampsToOneFrameAndTwoHours) {
    float applied = -1;
    UIPopMenuItemData entry("Speed", "", [] {});
    // A sub-menu entry made with a value callback and a starting value leads to the duration page
    // instead of a list of rows.
    entry.SubMenu = std::make_shared<UIPopMenuList>(UIPopMenuList{{"Duration", [&](float v) { applied = v; }, 3.0f}});
    // "0" is raised to the length of one frame, "9000" is cut to 7200 s (two hours), and 12.5 lies
    // within the range and is kept.
    for (auto [typed, want] : {std::pair<const char*, float>{"0", 1.0f / Quorvel::ProjectConfig::Instance().FPS()},
                               {"9000", 7200.0f},
                               {"12.5", 12.5f}}) {
        UIPopMenu* m = Open({200, 500}, {entry});
        ui->Tap(Row(m, 0)->Owner());
        ui->Step();
        ASSERT_TRUE(m->Adjusting());
        ASSERT_TRUE(m->Duration->Owner()->ActiveInHierarchy());
        EXPECT_NEAR(m->Menu->Height(), 3 * layout->PramItemHeight, 0.01f);
        ui->Tap(m->Duration->Owner());
        // Selects the old text, so that what is typed replaces it instead of being added to it.
        ui->Key(Engine::Key::A, true);
        ui->Type(typed);
        ui->Key(Engine::Key::Return);
        // The limit is applied once Return ends the edit, before Apply hands the value to the
        // callback.
        EXPECT_NEAR(m->AdjustValue(), want, 1e-4f) << typed;
        ui->Tap(m->Owner()->FindChild("Menu/AdjustGroup/Apply"));
        EXPECT_NEAR(applied, want, 1e-4f);
        EXPECT_FALSE(IsOpen(m));
    }
}

TEST_F(PopMenuTest, EscapeAndATapOutsideClose) {
    UIPopMenu* m = Open({200, 500}, {{"Copy", "copy", [] {}}});
    ui->Key(Engine::Key::Escape);
    EXPECT_FALSE(IsOpen(m));
    m = Open({200, 500}, {{"Copy", "copy", [] {}}});
    // The menu hangs down one row from y = 440, so a tap at y = 100 falls well below it.
    ui->Tap(glm::vec2(700, 100));
    EXPECT_FALSE(IsOpen(m));
}

TEST_F(PopMenuTest, BottomSheetTellsItsCallerBeforeSlidingOut) {
    auto* sheet = overlay->OverlayMenu;
    int closed = 0, picked = 0;
    sheet->Activate({{"Open", "", [&] { ++picked; }}, {"Rename", "", [] {}}}, [&] { ++closed; });
    ui->Advance(0.4);
    // Sheet rows are one and a half times the usual height, so two entries make three row heights.
    EXPECT_NEAR(sheet->SheetHeight(), layout->PramItemHeight * 1.5f * 2, 0.01f);
    EXPECT_NEAR(Engine::UI::RectOf(sheet->Bkg->Owner())->AnchoredPosition().y, 0, 0.01f) << "slid in";
    ui->Tap(sheet->ItemList()[0]->Owner());
    EXPECT_EQ(picked, 1);
    // The close callback runs with the pick, while the sheet is still visible, so callers must not
    // take it to mean that the sheet has gone.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(sheet->Shown()) << "still sliding out";
    ui->Advance(0.3);
    EXPECT_FALSE(sheet->Shown());
}

} // namespace
