/*
 * Drives the widgets through simulated taps, drags, wheel turns and keys, and checks both the
 * state they end in and what their listeners were told. A test builds its widgets on the fixture's
 * canvas, steps the harness so that layout catches up, acts, and then reads positions, values or
 * recorded callbacks. The text field tests share a derived fixture that makes one field and
 * records its callbacks. Screen y grows upwards, so content that rises has a growing y. Checks
 * that need measured text skip themselves when no font is installed.
 */
#include "UiFixture.h"

#include "engine/scene/Templates.h"
#include "engine/serial/Json.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/MarkdownText.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "engine/ui/UiLineRenderer.h"
#include "engine/ui/UiPool.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

class WidgetTest : public QvTest::UiTest {};

TEST_F(WidgetTest, ScrollViewPositionAfterADragAndBarsOnlyWhenNeeded) {
    ScrollRect* sr = UiControls::CreateScrollView(canvasObject, "Scroll");
    // With inertia the content would glide on after the drag, and the exact positions below would
    // depend on time.
    sr->inertia = false;
    SceneObject* content = sr->content->Owner();
    for (int i = 0; i < 20; ++i) {
        SceneObject* row = CreateUiObject("Row" + std::to_string(i), content);
        row->AddComponent<LayoutElement>()->preferredHeight = 50;
        row->AddComponent<Image>()->color = {0.3f, 0.3f, 0.3f, 1};
    }
    std::vector<glm::vec2> changes;
    sr->onValueChanged.AddListener([&](glm::vec2 p) { changes.push_back(p); });
    ui->Step(2);
    // Twenty rows of 50 make 1000. The view shows 200 of it, which leaves 800 to scroll and gives
    // the bar a handle of 200 / 1000 = 0.2.
    EXPECT_FLOAT_EQ(sr->content->Height(), 1000);
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 1.0f, 1e-4) << "starts at the top";
    EXPECT_TRUE(sr->verticalScrollbar->Owner()->ActiveSelf());
    EXPECT_NEAR(sr->verticalScrollbar->Size(), 0.2f, 1e-4);

    ui->Drag({400, 300}, {400, 420}, 12); // content up by 120, the drag threshold included
    ui->Step();
    // The normalized position is 1 at the top and 0 at the bottom, so 120 of the 800 scrollable
    // units gives 0.85. The listener's last value and the bar's value have to agree with it.
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 1.0f - 120.0f / 800.0f, 1e-3);
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back().y, 1.0f - 120.0f / 800.0f, 1e-3);
    EXPECT_NEAR(sr->verticalScrollbar->Value(), 1.0f - 120.0f / 800.0f, 1e-3);

    // The pointer goes down by 300 while the content is only 120 away from its top.
    ui->Drag({400, 300}, {400, 0}, 10); // past the top: clamped
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 1.0f, 1e-4);
    sr->SetVerticalNormalizedPosition(0.0f);
    ui->Step();
    // The view is 200 high around y = 300, so its lower edge, and now the content's, is at 200.
    EXPECT_NEAR(sr->content->WorldRect().y, 200.0f, 1e-3) << "the bottom of the content at the bottom of the view";
    // Two notches move the content by 360, which is 180 a notch, from position 0 to 360 / 800 =
    // 0.45.
    ui->Wheel({400, 300}, {0, 2}); // wheel up: towards the top
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 360.0f / 800.0f, 1e-3);

    sr->vertical = false; // dragging off
    ui->Drag({400, 300}, {400, 400}, 5);
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 360.0f / 800.0f, 1e-3);

    // The four rows left fill the 200-high view exactly, and an exact fit already counts as
    // nothing to scroll.
    for (int i = 4; i < 20; ++i) content->GetChild(i)->SetActive(false);
    ui->Step(2);
    EXPECT_FALSE(sr->verticalScrollbar->Owner()->ActiveSelf()) << "content fits: no bar";
}

TEST_F(WidgetTest, OneWheelNotchScrollsAListByAboutThreeRows) {
    ScrollRect* sr = UiControls::CreateScrollView(canvasObject, "Scroll");
    sr->inertia = false;
    SceneObject* content = sr->content->Owner();
    constexpr float row = 60;
    for (int i = 0; i < 40; ++i)
        CreateUiObject("Row" + std::to_string(i), content)->AddComponent<LayoutElement>()->preferredHeight = row;
    ui->Step(2);
    // This is the lower edge of the content rect. It goes up when the rows below come into view,
    // so `moved` is negative for a wheel turned down.
    const float top = sr->content->WorldRect().y;
    ui->Wheel({400, 300}, {0, -1}); // one notch down
    const float moved = top - sr->content->WorldRect().y;
    EXPECT_LT(moved, 0.0f) << "wheel down shows the rows below: the content rises";
    // The tolerance accepts 2.5 to 3.5 rows, that is 150 to 210 units for rows of 60, so the wheel
    // step can be tuned a little without breaking this test.
    EXPECT_NEAR(-moved / row, 3.0f, 0.5f) << "one notch moves about three rows";
    ui->Wheel({400, 300}, {0, 1});
    EXPECT_NEAR(sr->content->WorldRect().y, top, 1e-3) << "a notch back returns to the top";
}

TEST_F(WidgetTest, AScrolledListThatShrinksLeavesNoGap) {
    ScrollRect* sr = UiControls::CreateScrollView(canvasObject, "Scroll");
    sr->inertia = false;
    SceneObject* content = sr->content->Owner();
    for (int i = 0; i < 20; ++i)
        CreateUiObject("Row" + std::to_string(i), content)->AddComponent<LayoutElement>()->preferredHeight = 50;
    ui->Step(2);
    const UiRect view = RectOf(sr->viewport->Owner())->WorldRect();
    const float top = sr->content->WorldRect().Max().y;
    EXPECT_NEAR(top, view.Max().y, 1e-3);

    sr->SetVerticalNormalizedPosition(0.0f); // scrolled to the last row
    ui->Step();
    // Six rows of 50 remain, 300 in a view of 200. The list can still scroll, but the old offset
    // of 800 is now far past its end and has to be pulled back to 100.
    for (int i = 6; i < 20; ++i) content->GetChild(i)->SetActive(false); // 300 of 800 hidden
    ui->Step(2);
    EXPECT_NEAR(sr->content->WorldRect().Min().y, view.Min().y, 1e-3) << "the last row at the bottom, no gap";

    // Two rows, 100 high, are shorter than the view. Clamping to the bottom edge would leave them
    // hanging low, so a list that fits has to go back to the top.
    for (int i = 2; i < 6; ++i) content->GetChild(i)->SetActive(false); // now it fits
    ui->Step(2);
    EXPECT_NEAR(sr->content->WorldRect().Max().y, top, 1e-3) << "a list that fits sits at the top";

    for (int i = 0; i < 2; ++i) content->GetChild(i)->SetActive(false);
    // The position is set while no row is active, so there is no scrollable length to divide by.
    // It must not leave an offset that shows once the rows return.
    sr->SetVerticalNormalizedPosition(1.0f);
    for (int i = 0; i < 20; ++i) content->GetChild(i)->SetActive(true);
    ui->Step(2);
    EXPECT_NEAR(sr->content->WorldRect().Max().y, top, 1e-3) << "rows put back into an empty list start at the top";
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 1.0f, 1e-4);
}

TEST_F(WidgetTest, AWheelOverABarWithNothingToScrollScrollsTheListAroundIt) {
    ScrollRect* list = UiControls::CreateScrollView(canvasObject, "List");
    list->inertia = false;
    SceneObject* rows = list->content->Owner();
    for (int i = 0; i < 20; ++i)
        CreateUiObject("Row" + std::to_string(i), rows)->AddComponent<LayoutElement>()->preferredHeight = 60;
    // The first row holds a bar of tabs that all fit: a horizontal view with nothing to scroll.
    ScrollRect* tabs = UiControls::CreateScrollView(rows->GetChild(0), "Tabs", false);
    RectOf(tabs->Owner())->StretchToParent();
    tabs->vertical = false;
    // The content is made 100 narrower than the view, so the scrollable width is negative and the
    // tabs have no use for the wheel.
    tabs->content->SetSizeDelta({-100, 0});
    ui->Step(2);
    ASSERT_LE(tabs->ScrollableSize().x, 0.0f);
    const glm::vec2 over = RectOf(tabs->Owner())->WorldRect().Center();
    const float top = list->content->WorldRect().Max().y;
    ui->Wheel(over, {0, -1});
    // One notch moves a list by about 180 units, so a margin of 100 tells a real scroll from a
    // small layout shift.
    EXPECT_GT(list->content->WorldRect().Max().y, top + 100.0f) << "the list moved on";

    // A bar that can scroll keeps the wheel.
    tabs->content->SetSizeDelta({2000, 0});
    // The list goes back to the top first, so that the first row, with the tabs in it, is in view
    // again. The pointer position is then read anew, because the row has moved.
    list->SetVerticalNormalizedPosition(1.0f);
    ui->Step(2);
    const float before = list->content->WorldRect().Max().y;
    const glm::vec2 over2 = RectOf(tabs->Owner())->WorldRect().Center();
    // A vertical wheel turn is enough to move a view that scrolls sideways only.
    ui->Wheel(over2, {0, -1});
    EXPECT_NEAR(list->content->WorldRect().Max().y, before, 1e-3);
    EXPECT_GT(tabs->HorizontalNormalizedPosition(), 0.0f) << "the bar scrolled instead";
}

TEST_F(WidgetTest, ScrollViewOnBothAxes) {
    ScrollRect* sr = UiControls::CreateScrollView(canvasObject, "Timeline", false);
    sr->inertia = false;
    sr->vertical = true;
    // The width is added to that of the view, 200 + 800, while the height is taken as given. That
    // leaves 800 to scroll across and 400 up and down.
    sr->content->SetSizeDelta({800, 600}); // 1000 x 600 in a 200 x 200 view
    ui->Step(2);
    EXPECT_NEAR(sr->HorizontalNormalizedPosition(), 0.0f, 1e-4);
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 1.0f, 1e-4);
    EXPECT_TRUE(sr->horizontalScrollbar->Owner()->ActiveSelf());
    // The pointer moves 100 left and 40 up. The horizontal position counts from the left, so it
    // grows to 100 / 800 = 0.125, while the vertical one drops from 1 to 0.9.
    ui->Drag({400, 300}, {300, 340}, 10);
    EXPECT_NEAR(sr->HorizontalNormalizedPosition(), 100.0f / 800.0f, 1e-3);
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 1.0f - 40.0f / 400.0f, 1e-3);
    // Right end and bottom at once; the view spans x from 300 to 500, so the content's right edge
    // must land on 500.
    sr->SetNormalizedPosition({1, 0});
    ui->Step();
    EXPECT_NEAR(sr->content->WorldRect().Max().x, 500.0f, 1e-3);
    EXPECT_NEAR(sr->horizontalScrollbar->Value(), 1.0f, 1e-4);
    sr->content->SetSizeDelta({0, 600}); // as wide as the view: no horizontal bar
    ui->Step(2);
    EXPECT_FALSE(sr->horizontalScrollbar->Owner()->ActiveSelf());
    EXPECT_TRUE(sr->verticalScrollbar->Owner()->ActiveSelf());
}

TEST_F(WidgetTest, ScrollViewKeepsMovingAfterAFlick) {
    ScrollRect* sr = UiControls::CreateScrollView(canvasObject, "Scroll");
    sr->content->SetSizeDelta({0, 2000});
    // The view has no rows, so the fitter would size the content from an empty layout and undo the
    // 2000 set by hand.
    sr->content->Owner()->GetComponent<ContentSizeFitter>()->SetEnabled(false);
    ui->Step();
    // Inertia is left on here. The drag is spread over few frames so that the pointer is still
    // moving fast when it lets go.
    ui->Drag({400, 250}, {400, 330}, 4);
    const float atRelease = sr->VerticalNormalizedPosition();
    ui->Advance(0.5);
    EXPECT_LT(sr->VerticalNormalizedPosition(), atRelease - 0.01f);
    ui->Advance(5);
    // The comparison is exact on purpose: the speed has to end at zero, not just fade towards it,
    // or the view would go on moving by tiny amounts.
    EXPECT_EQ(sr->Velocity(), glm::vec2(0.0f));
}

// Adds one focusable field in the middle of the canvas. The three vectors hold what each callback
// was given, in order, so a test can check the last text sent as well as how often a callback ran.
class FieldTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        field = UiControls::CreateInputField(canvasObject, "Name", "Enter a name");
        RectOf(field->Owner())->SetSizeDelta({300, 30});
        // The listeners write into members of the fixture, so the field must not call them after
        // the fixture is gone.
        field->onValueChanged.AddListener([this](const std::string& t) { values.push_back(t); });
        field->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
        field->onSubmit.AddListener([this](const std::string& t) { submitted.push_back(t); });
        ui->Step();
    }
    InputField* field = nullptr;
    std::vector<std::string> values, ended, submitted;
};

TEST_F(FieldTest, TakesTypedAndPastedTextAndSubmits) {
    ui->Tap(field->Owner());
    ASSERT_TRUE(field->IsFocused());
    ui->Type("Hello");
    ui->Type(" ");
    ui->Paste("wor\nld");
    EXPECT_EQ(field->Text(), "Hello world") << "a single line drops the line break";
    // The caret starts after the "d" at 11 and moves to 10. Two more steps with Shift take it to 8
    // with the anchor left at 10, which selects characters 8 and 9.
    ui->Key(Key::Left);
    ui->Key(Key::Left, false, true);
    ui->Key(Key::Left, false, true); // select "rl"
    EXPECT_EQ(field->SelectedText(), "rl");
    ui->Key(Key::C, true);
    EXPECT_EQ(ui->Clipboard(), "rl");
    // Typing replaces the selection, and the Backspace after it removes just the "X", not the
    // copied "rl" again.
    ui->Type("X");
    EXPECT_EQ(field->Text(), "Hello woXd");
    ui->Key(Key::Backspace);
    ui->Key(Key::Return);
    EXPECT_FALSE(field->IsFocused());
    // Comparing the whole vector also proves that Return reports the submit and the end of the
    // edit once each.
    EXPECT_EQ(submitted, std::vector<std::string>{"Hello wod"});
    EXPECT_EQ(ended, std::vector<std::string>{"Hello wod"});
    EXPECT_EQ(values.back(), "Hello wod");
}

// A field keeps its own history: it takes Ctrl+Z and Ctrl+Y itself, a word of typing at a time;
// one that opts out leaves the keys to the application's shortcuts.
TEST_F(FieldTest, AFieldWithItsOwnHistoryUndoesAndRedoesItsEdits) {
    int undos = 0, redos = 0;
    EventSystem* events = EventSystem::Current();
    ASSERT_NE(events, nullptr);
    // These two count the keys that get past the field. While it keeps its own history they must
    // stay at zero, even when there is nothing to undo.
    const int undoKey = events->AddShortcut(Key::Z, true, false, [&] { ++undos; });
    const int redoKey = events->AddShortcut(Key::Y, true, false, [&] { ++redos; });
    field->lineType = InputField::LineType::MultiLineNewline; // a field as made, history on
    ui->Tap(field->Owner());
    ASSERT_TRUE(field->IsFocused());
    ui->Type("abc");
    ui->Type(" ");
    ui->Type("def");
    ui->Key(Key::Return);
    ui->Type("g");
    // The text goes from "abc def\ng" to "abc def\n" and then to "abc def". Each Backspace is a
    // step of its own in the history.
    ui->Key(Key::Backspace);
    ui->Key(Key::Backspace);
    struct Step {
        Key key;
        bool shift;
        const char* text;
    };
    // Each row is the text after one more key, so the order matters. The first two undo the
    // Backspaces and the third undoes the "g". Ctrl+Shift+Z in the last row redoes, like Ctrl+Y.
    const Step steps[] = {
        {Key::Z, false, "abc def\n"}, {Key::Z, false, "abc def\ng"},
        {Key::Z, false, "abc def\n"}, {Key::Z, false, "abc "}, // the word and its line break
        {Key::Z, false, ""},          {Key::Z, false, ""},     // nothing left
        {Key::Y, false, "abc "},      {Key::Z, true, "abc def\n"},
    };
    for (const Step& k : steps) {
        ui->Key(k.key, true, k.shift);
        EXPECT_EQ(field->Text(), k.text);
    }
    EXPECT_EQ(values.back(), "abc def\n") << "an undo tells the listeners";
    // Seven characters and the line break: the caret returns to the end of the redone text, so the
    // "!" typed next lands on the second line.
    EXPECT_EQ(field->CaretPosition(), 8);
    ui->Type("!");
    EXPECT_FALSE(field->CanRedo()) << "a new edit drops what was undone";
    // There is nothing to redo, so the text stays, yet the key is still taken and `redos` isn't
    // raised.
    ui->Key(Key::Y, true);
    EXPECT_EQ(field->Text(), "abc def\n!");
    EXPECT_EQ(undos + redos, 0) << "the field took the keys";

    field->SetTextWithoutNotify("other");
    EXPECT_FALSE(field->CanUndo()) << "a text set from outside starts anew";
    // With its history off, the field lets Ctrl+Z through: the shortcut runs once and the typed
    // "x" stays.
    field->keepsUndo = false;
    ui->Type("x");
    ui->Key(Key::Z, true);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(field->Text(), "otherx");
    // The shortcuts refer to local counters, so they have to go before this test returns.
    events->RemoveShortcut(undoKey);
    events->RemoveShortcut(redoKey);
}

TEST_F(FieldTest, ValidationAndLimitRefuseTypedAndPastedText) {
    field->contentType = InputField::ContentType::IntegerNumber;
    field->characterLimit = 5;
    ui->Tap(field->Owner());
    // Characters are judged one at a time: the "a" is dropped and the rest of the text still goes
    // in.
    ui->Type("-1a2");
    EXPECT_EQ(field->Text(), "-12");
    // From "-12" the paste adds "3", skips the "-" because it isn't at the start, adds "4" and so
    // reaches the limit of five. The "x" is refused and the remaining digits have no room.
    ui->Paste("3-4x5678");
    EXPECT_EQ(field->Text(), "-1234");
    const size_t changes = values.size();
    ui->Type("9");
    EXPECT_EQ(field->Text(), "-1234");
    EXPECT_EQ(values.size(), changes) << "a refused character changes nothing";
    // The limit holds for text set by code too, which is cut to its first five characters.
    field->SetText("12345678");
    EXPECT_EQ(field->Text(), "12345");

    field->contentType = InputField::ContentType::Custom;
    // A limit of 0 means no limit; otherwise nothing could be typed here. The validator refuses a
    // character by returning 0.
    field->characterLimit = 0;
    field->onValidateInput = [](const std::string&, int, char32_t c) -> char32_t { return c == U'/' ? 0 : c; };
    field->SetText("");
    ui->Type("a/b");
    EXPECT_EQ(field->Text(), "ab");
}

TEST_F(FieldTest, EscapeRestoresAndAPressElsewhereEndsTheEdit) {
    field->SetText("keep");
    ui->Tap(field->Owner());
    ui->Key(Key::A, true);
    ui->Type("zzz");
    EXPECT_EQ(field->Text(), "zzz") << "select all, then typing replaces it";
    // The field returns to the text it held when it took the focus, not to the state before the
    // last key.
    ui->Key(Key::Escape);
    EXPECT_EQ(field->Text(), "keep");
    EXPECT_FALSE(field->IsFocused());
    ui->Tap(field->Owner());
    // The tap may put the caret anywhere in the text, so End is pressed to make sure the "!" is
    // added last.
    ui->Key(Key::End);
    ui->Type("!");
    // An empty spot of the canvas. Leaving this way keeps the edit, unlike Escape, and reports the
    // edited text.
    ui->Tap({20, 20});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended.back(), "keep!");
}

TEST_F(FieldTest, MultiLineNewlinesAndTabToTheNextField) {
    field->lineType = InputField::LineType::MultiLineNewline;
    InputField* second = UiControls::CreateInputField(canvasObject, "Second");
    // Both fields are made in the middle of the canvas, so the second is moved down to keep it
    // from covering the first.
    RectOf(second->Owner())->SetAnchoredPosition({0, -100});
    ui->Step();
    ui->Tap(field->Owner());
    ui->Type("one");
    ui->Key(Key::Return);
    // A Windows line break in the paste becomes a single "\n", so the text holds no stray "\r".
    ui->Paste("two\r\nthree");
    EXPECT_EQ(field->Text(), "one\ntwo\nthree");
    EXPECT_TRUE(submitted.empty());
    ui->Key(Key::Return, true); // Ctrl+Return submits a multi-line field
    EXPECT_EQ(submitted.size(), 1u);
    // The field is tapped again so that Tab is tested on a focused field whatever the submit did
    // to the focus. Tab moves on instead of typing a tab, and Shift+Tab comes back.
    ui->Tap(field->Owner());
    ui->Key(Key::Tab);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_TRUE(second->IsFocused());
    ui->Key(Key::Tab, false, true);
    EXPECT_TRUE(field->IsFocused());
}

// A field that submits on Return but keeps line breaks: Shift+Return breaks the line, a pasted or
// given break stays, and Escape puts the lines back as they were.
TEST_F(FieldTest, AMultiLineSubmitFieldKeepsItsLinesAndSubmitsOnReturn) {
    field->lineType = InputField::LineType::MultiLineSubmit;
    field->SetText("first\nsecond");
    EXPECT_EQ(field->Text(), "first\nsecond") << "a given line break is kept";
    ui->Tap(field->Owner());
    ui->Key(Key::Escape);
    EXPECT_EQ(field->Text(), "first\nsecond") << "Escape restores the lines";
    EXPECT_EQ(ended.back(), "first\nsecond");
    ui->Tap(field->Owner());
    // Ctrl+End goes to the end of the whole text, where End alone would stop at the end of the
    // caret's line.
    ui->Key(Key::End, true);
    ui->Key(Key::Return, false, true); // Shift+Return
    ui->Paste("third\r\nfourth");
    EXPECT_EQ(field->Text(), "first\nsecond\nthird\nfourth");
    EXPECT_TRUE(submitted.empty());
    EXPECT_TRUE(field->IsFocused());
    // The same key without Shift submits and leaves the field, and the text handed on still has
    // its three line breaks.
    ui->Key(Key::Return);
    EXPECT_EQ(submitted, std::vector<std::string>{"first\nsecond\nthird\nfourth"}) << "Return submits";
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(FieldTest, AMultiLineFieldsArrowsHomeAndEndKeepToLines) {
    field->lineType = InputField::LineType::MultiLineNewline;
    // Caret positions count the line breaks too: the lines start at 0, 11 and 14, and the text
    // ends at 24.
    field->SetText("first line\nab\nthird line");
    ui->Tap(field->Owner());
    field->SetCaretPosition(7); // "first l|ine"
    const struct {
        Key key;
        bool ctrl, shift;
        int caret;
        const char* why;
    } steps[] = {
        {Key::Down, false, false, 13, "the short line's end"},
        {Key::Down, false, false, 16, "the same column again, as far as the line goes"},
        {Key::Home, false, false, 14, "the start of the line"},
        {Key::End, false, false, 24, "the end of the line"},
        {Key::Down, false, false, 24, "the last line: its end"},
        {Key::Up, false, false, 13, "the short line is shorter"},
        {Key::Up, false, false, 2, "the first line, same column"},
        {Key::Up, false, false, 0, "the first line: its start"},
        {Key::End, true, false, 24, "Ctrl+End: the text's end"},
        {Key::Home, true, false, 0, "Ctrl+Home: the text's start"},
    };
    // Each step starts where the last one left the caret. The column is taken afresh at each move:
    // from 7 the caret drops to column 2 on the short line, and the next Down gives 14 + 2 = 16,
    // not 14 + 7 = 21.
    for (const auto& s : steps) {
        ui->Key(s.key, s.ctrl, s.shift);
        EXPECT_EQ(field->CaretPosition(), s.caret) << s.why;
    }
    // Shift keeps the anchor: one whole line selected from its end.
    field->SetCaretPosition(10);
    // The anchor stays at 10, just before the line break, so the break isn't part of the
    // selection.
    ui->Key(Key::Home, false, true);
    EXPECT_EQ(field->SelectedText(), "first line");
    // A single line keeps Home and End on the whole text and ignores Up and Down.
    field->lineType = InputField::LineType::SingleLine;
    // The text still holds its line breaks, so 12 is on the second line. Home going to 0 rather
    // than 11 shows that the lines are ignored.
    field->SetCaretPosition(12);
    ui->Key(Key::Up);
    EXPECT_EQ(field->CaretPosition(), 12);
    ui->Key(Key::Home);
    EXPECT_EQ(field->CaretPosition(), 0);
}

TEST_F(FieldTest, KeysTypedWithinOneFrameLandBetweenTheRightCharacters) {
    field->lineType = InputField::LineType::MultiLineNewline;
    ui->Tap(field->Owner());
    // Text, key and text arrive in one frame. If the field took all the text first and the key
    // afterwards, the line break would end up behind "y = 2".
    ui->TypeAroundKey("x = 1", Key::Return, "y = 2");
    EXPECT_EQ(field->Text(), "x = 1\ny = 2");
    // In the wrong order this would type "34" and then delete the "4", leaving "y = 23".
    ui->TypeAroundKey("3", Key::Backspace, "4");
    EXPECT_EQ(field->Text(), "x = 1\ny = 24") << "the 3 went, the 4 stayed";
    // Tab takes the focus on: what comes after it goes to the next field.
    InputField* second = UiControls::CreateInputField(canvasObject, "Second");
    RectOf(second->Owner())->SetAnchoredPosition({0, -100});
    ui->Step();
    // The focus has to move in the middle of the frame, between the "!" and the "next".
    ui->TypeAroundKey("!", Key::Tab, "next");
    EXPECT_EQ(field->Text(), "x = 1\ny = 24!");
    EXPECT_EQ(second->Text(), "next");
}

TEST_F(FieldTest, EscapeLeavesAMultiLineTextAsTyped) {
    // This line type differs from a field that submits on Return, where Escape puts the old text
    // back.
    field->lineType = InputField::LineType::MultiLineNewline;
    field->SetText("a = 1");
    ui->Tap(field->Owner());
    ui->Key(Key::End, true);
    ui->Key(Key::Return);
    ui->Type("b = 2");
    ui->Key(Key::Escape);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(field->Text(), "a = 1\nb = 2") << "nothing typed is lost";
    EXPECT_EQ(ended.back(), "a = 1\nb = 2");
}

TEST_F(FieldTest, CaretFollowsThePointerAndCompositionShowsUntilCommitted) {
    field->SetText("abcdef");
    ui->Tap(field->Owner());
    if (field->textComponent->PreferredWidth() <= 0) GTEST_SKIP() << "no UI font installed";
    RectTransform* text = field->textComponent->Rect();
    // The caret point is in the text's own coordinates and has to be turned into screen ones
    // before it can be tapped. One pixel to the right keeps it nearest to position 3, between "c"
    // and "d".
    const glm::vec2 afterC = text->LocalToScreen(field->textComponent->CaretPosition(3));
    ui->Tap(afterC + glm::vec2(1, 0));
    EXPECT_EQ(field->CaretPosition(), 3);
    ui->Drag(text->LocalToScreen(field->textComponent->CaretPosition(1)) + glm::vec2(1, 0),
             text->LocalToScreen(field->textComponent->CaretPosition(5)) + glm::vec2(1, 0), 4);
    EXPECT_EQ(field->SelectedText(), "bcde");
    ui->Key(Key::End);
    // Text still being composed shows in the label only. The field's own text stays "abcdef", so
    // code that reads it never sees half a word.
    ui->Compose("ni", 2);
    EXPECT_EQ(field->textComponent->Text(), "abcdefni");
    EXPECT_EQ(field->Text(), "abcdef");
    // The committed character takes the place of the composed "ni" and ends the composition.
    ui->Type("你");
    EXPECT_EQ(field->Text(), "abcdef你");
    EXPECT_TRUE(field->Composition().empty());
}

TEST_F(WidgetTest, OptionListOpensPicksAndCloses) {
    Dropdown* d = UiControls::CreateDropdown(canvasObject, "Quality", {"Low", "Medium", "High"});
    std::vector<int> picked;
    d->onValueChanged.AddListener([&](int v) { picked.push_back(v); });
    ui->Step();
    // A new dropdown shows its first option without a choice having been made, and `picked` must
    // not hold an entry for it later.
    EXPECT_EQ(d->captionText->Text(), "Low");
    ui->Tap(d->Owner());
    ASSERT_TRUE(d->IsExpanded());
    SceneObject* item = d->List()->FindChild("Content/Item 2");
    ASSERT_NE(item, nullptr);
    EXPECT_LT(UiHarness::CenterOf(item).y, UiHarness::CenterOf(d->Owner()).y) << "opens below";
    ui->Tap(item);
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->Value(), 2);
    EXPECT_EQ(d->captionText->Text(), "High");
    // One pick gives one call, with the index of the option and not its text.
    EXPECT_EQ(picked, std::vector<int>{2});
    ui->Step(); // the closed list's objects go at the end of the frame
    EXPECT_EQ(UiHarness::Find("Canvas/Dropdown List"), nullptr);

    ui->Tap(d->Owner());
    ASSERT_TRUE(d->IsExpanded());
    // Near the upper left corner, well clear of the list.
    ui->Tap({20, 580}); // outside: closes, keeps the value
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->Value(), 2);
    ui->Tap(d->Owner());
    ui->Key(Key::Escape);
    EXPECT_FALSE(d->IsExpanded());

    // Many options: the list stays on screen and scrolls to the chosen one.
    for (int i = 0; i < 40; ++i) d->options.push_back("Option " + std::to_string(i));
    // The three first options are still there, so index 30 is "Option 27". The items are named
    // after the index, which is why "Item 30" is looked up below.
    d->SetValue(30);
    ui->Tap(d->Owner());
    ASSERT_TRUE(d->IsExpanded());
    ui->Step();
    const UiRect list = RectOf(d->List())->WorldRect();
    // With 43 options the list has to be held to the height of the screen, 0 to 600; the margins
    // of 0.01 are for float rounding.
    EXPECT_GE(list.y, -0.01f);
    EXPECT_LE(list.Max().y, 600.01f);
    SceneObject* chosen = d->List()->FindChild("Content/Item 30");
    // The centre of the chosen item is inside the list, so it is in sight and the tap below can
    // reach it.
    EXPECT_TRUE(list.Contains(UiHarness::CenterOf(chosen)));
    ui->Tap(chosen);
    EXPECT_EQ(d->Value(), 30);
    EXPECT_FALSE(d->IsExpanded());
}

TEST_F(WidgetTest, SliderToggleAndButtonsBoundByName) {
    Slider* s = UiControls::CreateSlider(canvasObject, "Zoom", 0, 2);
    RectOf(s->Owner())->SetSizeDelta({200, 20});
    std::vector<float> values;
    s->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    ui->Step();
    // The slider covers x from 300 to 500, so 450 is 150 / 200 = 0.75 of the way along its range
    // of 0 to 2.
    ui->Tap({400 + 50, 300}); // three quarters along
    EXPECT_NEAR(s->Value(), 1.5f, 1e-4);
    ui->Drag({450, 300}, {300, 300}, 5);
    EXPECT_FLOAT_EQ(s->Value(), 0.0f);
    s->wholeNumbers = true;
    // 1.4 is rounded to 1, and listeners are told the rounded value.
    s->SetValue(1.4f);
    EXPECT_FLOAT_EQ(s->Value(), 1.0f);
    // The last value reported stays 1 while the handle still moves to the right end: the silent
    // setter skips the listeners, not the drawing.
    s->SetValueWithoutNotify(2.0f);
    EXPECT_FLOAT_EQ(values.back(), 1.0f);
    ui->Step();
    EXPECT_NEAR(s->handleRect->WorldRect().Center().x, 500, 1e-3);

    SceneObject* row = CreateUiObject("Options", canvasObject);
    RectOf(row)->SetSizeDelta({400, 100});
    row->AddComponent<VerticalLayoutGroup>();
    auto* group = row->AddComponent<ToggleGroup>();
    Toggle* a = UiControls::CreateToggle(row, "A", "First");
    Toggle* b = UiControls::CreateToggle(row, "B", "Second");
    a->SetGroup(group);
    b->SetGroup(group);
    a->SetIsOn(true);
    ui->Step();
    ui->Tap(b->Owner());
    EXPECT_TRUE(b->IsOn());
    EXPECT_FALSE(a->IsOn());
    ui->Tap(b->Owner()); // the last one on stays on
    EXPECT_TRUE(b->IsOn());
    // The check mark of the toggle that was switched off must go as well, not just its state.
    EXPECT_FALSE(a->graphic->Enabled());

    SceneObject* bar = CreateUiObject("Bar", canvasObject);
    RectOf(bar)->SetAnchors({0, 0}, {0, 0});
    RectOf(bar)->SetPivot({0, 0});
    Button* ok = UiControls::CreateButton(bar, "OK", "OK");
    int clicks = 0;
    // The path starts below the given root. The result tells whether a button was found, so a
    // wrong name can be noticed by the caller.
    ASSERT_TRUE(BindButton(canvasObject, "Bar/OK", [&] { ++clicks; }));
    EXPECT_FALSE(BindButton(canvasObject, "Bar/Cancel", [] {}));
    ui->Tap(ok->Owner());
    EXPECT_EQ(clicks, 1);
    // The callback stays bound; the button just stops passing taps on to it.
    ok->SetInteractable(false);
    ui->Tap(ok->Owner());
    EXPECT_EQ(clicks, 1);
    // The dump carries each widget's state and text, so a test or a tool can read them without a
    // picture.
    const std::string dump = UiHarness::Dump(bar);
    EXPECT_NE(dump.find("\"state\":\"disabled\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"text\":\"OK\""), std::string::npos) << dump;
}

// Stands in for a pooled widget's own script: the pool calls OnRelease when it takes an object
// back, and the counter shows how often.
class Row : public Component, public IPoolable {
public:
    void OnRelease() override { ++releases; }
    int releases = 0;
};

TEST_F(WidgetTest, PoolReusesTemplateInstances) {
    // Counts how often the builder runs, which tells a reused object from a new one.
    int built = 0;
    Templates::Register("Prefab/UI/Test/Row", [&](SceneObject& root) {
        ++built;
        root.AddComponent<RectTransform>();
        root.AddComponent<Row>();
        CreateUiObject("Title", &root)->AddComponent<Label>()->SetText("row");
    });
    SceneObject* a = UiPool::Get("Prefab/UI/Test/Row", canvasObject);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Parent(), canvasObject);
    EXPECT_EQ(FindComponent<Label>(a, "Title")->Text(), "row");
    EXPECT_EQ(FindComponent<Label>(a, "Missing", false), nullptr);
    // The object is switched off and kept rather than deleted, so `a` can still be read here.
    UiPool::Destroy(a);
    EXPECT_FALSE(a->ActiveInHierarchy());
    EXPECT_EQ(a->GetComponent<Row>()->releases, 1);
    EXPECT_EQ(UiPool::KeptCount("Prefab/UI/Test/Row"), 1);
    SceneObject* b = UiPool::Get("Prefab/UI/Test/Row", canvasObject);
    // The same pointer comes back, active again, and the builder hasn't run a second time.
    EXPECT_EQ(b, a);
    EXPECT_TRUE(b->ActiveInHierarchy());
    EXPECT_EQ(built, 1);
    // `a` is in use again at this point. A second object is made beside it, so two rows are there
    // for the next call to hand back.
    EXPECT_NE(UiPool::CreateNewObj("Prefab/UI/Test/Row", canvasObject), a);
    UiPool::DestroyAllChildren(canvasObject);
    EXPECT_EQ(UiPool::KeptCount("Prefab/UI/Test/Row"), 2);
    UiPool::Clear();
    ui->Step();
    EXPECT_EQ(UiPool::KeptCount("Prefab/UI/Test/Row"), 0);
    EXPECT_EQ(UiPool::Get("Prefab/UI/Nope", canvasObject), nullptr);
    // The builder refers to the local `built`, so the template must not stay registered after this
    // test.
    Templates::Unregister("Prefab/UI/Test/Row");
}

// A one-line label that is too narrow for its text cuts it between characters and ends it in an
// ellipsis; the text itself, a text that fits and a wrapping label are left whole.
TEST_F(WidgetTest, ANarrowLabelEndsItsCutTextInAnEllipsis) {
    auto* label = CreateUiObject("Name", canvasObject)->AddComponent<Label>();
    label->wrap = false;
    label->ellipsis = true;
    label->fontSize = 13.0f;
    label->SetText("Adjustment layer");
    if (label->PreferredWidth() <= 0) GTEST_SKIP() << "no UI font installed";
    const float whole = label->PreferredWidth();
    auto* rect = RectOf(label->Owner());
    const std::string mark = "\u2026";
    // A second label without the ellipsis, used as a ruler: it measures the shortened text in the
    // same font size.
    auto* probe = CreateUiObject("Probe", canvasObject)->AddComponent<Label>();
    probe->wrap = false;
    probe->fontSize = label->fontSize;
    struct Case {
        std::string text;
        float width;
        bool cut, fits;
    };
    // `cut` says that the text is shortened, `fits` that the result is expected to fit in the
    // width. At 4 units not even the mark has to fit, so the last case checks just that nothing
    // else is left.
    const Case cases[] = {
        {"Adjustment layer", whole * 0.6f, true, true},
        {"Adjustment layer", whole + 2.0f, false, true},
        {"\u6587\u5b57\u56fe\u5c42\u540d\u79f0\u5f88\u957f", 40.0f, true, true}, // three bytes a character
        {"Adjustment layer", 4.0f, true, false},                                 // only the mark is left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        rect->SetSizeDelta(glm::vec2(c.width, 20.0f));
        label->SetText(c.text);
        const std::string shown = label->ShownText();
        EXPECT_EQ(label->Text(), c.text);
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        ASSERT_GE(shown.size(), mark.size());
        EXPECT_EQ(shown.substr(shown.size() - mark.size()), mark);
        const std::string start = shown.substr(0, shown.size() - mark.size());
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(c.text.rfind(start, 0), 0u) << "the start of the text";
        EXPECT_LT(start.size(), c.text.size());
        // In UTF-8 a first byte of 0x80 or more means a character of several bytes. The ones used
        // here take three each, so a length that isn't a multiple of three would mean a character
        // cut in half.
        if (static_cast<unsigned char>(c.text[0]) >= 0x80) EXPECT_EQ(start.size() % 3, 0u) << "whole characters";
        probe->SetText(shown);
        // One unit is allowed for rounding between the two measurements.
        if (c.fits) EXPECT_LE(probe->PreferredWidth(), c.width + 1.0f) << shown;
        else EXPECT_EQ(start, "");
    }
    label->ellipsis = false;
    rect->SetSizeDelta(glm::vec2(whole * 0.6f, 20.0f));
    label->SetText("Adjustment layer");
    EXPECT_EQ(label->ShownText(), "Adjustment layer") << "without the ellipsis the text is drawn whole";
}

TEST_F(WidgetTest, LinesWeldTheirJointsAndSitOnPixels) {
    SceneObject* o = CreateUiObject("Line", canvasObject);
    // Anchors, pivot and size are all zero, so the line's own coordinates are the canvas's pixels.
    RectOf(o)->SetAnchors({0, 0}, {0, 0});
    RectOf(o)->SetPivot({0, 0});
    RectOf(o)->SetSizeDelta({0, 0});
    auto* line = o->AddComponent<UiLineRenderer>();
    // One point gives no segment, so it is refused.
    EXPECT_FALSE(line->SetPositions({{1, 1}}));
    ASSERT_TRUE(line->SetPositions({{10, 10}, {110, 10}, {110, 60}}));
    line->width = 3;
    ui->Step();
    UiMeshBuilder mb;
    line->PopulateMesh(mb);
    // Three points make two segments, a quad for each.
    ASSERT_EQ(mb.Quads().size(), 2u);
    const auto& q0 = mb.Quads()[0].pos;
    const auto& q1 = mb.Quads()[1].pos;
    EXPECT_EQ(q0[2], q1[1]) << "welded: the segments share the joint's corners";
    EXPECT_EQ(q0[3], q1[0]);
    // The points are moved by half a pixel: 10 becomes 10.5, and half the width of 3 on either
    // side gives edges at 9 and 12, both on whole pixels.
    EXPECT_FLOAT_EQ(q0[0].y, 10.5f - 1.5f) << "an odd width is centred on a pixel centre";
    // The right-hand side of the upright segment is at 112, and the first quad runs on to it, so
    // no notch is left at the corner.
    EXPECT_FLOAT_EQ(q0[3].x, 110.5f + 1.5f) << "the mitre reaches the outer corner";
    line->width = 2;
    line->textureMode = UiLineRenderer::TextureMode::Dashed;
    line->textureScale = 4;
    line->textureOffset = 0.25f;
    // The builder is emptied first, so that index 0 is the first quad of the new mesh and not one
    // left from before.
    mb.Clear();
    line->PopulateMesh(mb);
    EXPECT_FLOAT_EQ(mb.Quads()[0].pos[0].y, 10.0f - 1.0f) << "an even width sits on pixel edges";
    // The first segment is 100 long and the dash pattern repeats after 8, so u reaches 12.5, moved
    // on by the offset of 0.25 to 12.75.
    EXPECT_FLOAT_EQ(mb.Quads()[0].uv[2].x, 100.0f / 8.0f + 0.25f);
    line->loop = true;
    mb.Clear();
    line->PopulateMesh(mb);
    // The loop adds a segment from the last point back to the first.
    EXPECT_EQ(mb.Quads().size(), 3u);
}

TEST_F(WidgetTest, MarkdownLinksCallBack) {
    SceneObject* o = CreateUiObject("Help", canvasObject);
    RectOf(o)->SetAnchors({0, 1}, {0, 1});
    RectOf(o)->SetPivot({0, 1});
    RectOf(o)->SetSizeDelta({400, 0});
    auto* md = o->AddComponent<MarkdownText>();
    ASSERT_TRUE(
        md->SetMarkdown("# Export\n\nSee [the guide](https://example.org/guide) for `H.264`.\n\n- one\n- two\n"));
    // The heading, the paragraph and the two list items become a child each, in that order. The
    // link and code marks are gone from the text.
    ASSERT_EQ(o->ChildCount(), 4);
    auto* body = o->GetChild(1)->GetComponent<Label>();
    EXPECT_EQ(body->Text(), "See the guide for H.264.");
    EXPECT_TRUE(o->GetChild(0)->GetComponent<Label>()->bold);
    EXPECT_EQ(o->GetChild(2)->GetComponent<Label>()->Text(), "\u2022 one");
    std::vector<std::string> links;
    md->onLink.AddListener([&](const std::string& href) { links.push_back(href); });
    ui->Step();
    if (body->PreferredWidth() <= 0) GTEST_SKIP() << "no UI font installed";
    // The height was set to 0 above, so it has to come from the stacked blocks.
    EXPECT_GT(RectOf(o)->Height(), 60);
    // In "See the guide" the link covers positions 4 to 13, so 6 is inside it. Position 1, tapped
    // afterwards, is in the plain "See" and must not call back.
    const glm::vec2 onLink = body->Rect()->LocalToScreen(body->CaretPosition(6));
    ui->Tap(onLink);
    EXPECT_EQ(links, std::vector<std::string>{"https://example.org/guide"});
    ui->Tap(body->Rect()->LocalToScreen(body->CaretPosition(1)));
    EXPECT_EQ(links.size(), 1u);
}

} // namespace
