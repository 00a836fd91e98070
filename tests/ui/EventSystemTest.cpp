/*
 * Checks how pointer, touch, wheel and key input becomes events on UI objects, by driving a
 * harness and comparing what the handlers received. Recorders on several objects write to one
 * shared log, so the order of events across objects can be tested as well as their number. Most
 * tests feed input through the harness; two switch to the static Input state instead, to put
 * several key or button changes into a single frame. That state outlasts a test, so those two
 * reset it before they end.
 */
#include "UiFixture.h"

#include "engine/ui/EventTrigger.h"

#include <SDL.h>

#include <vector>

using namespace Engine;
using namespace Engine::UI;

namespace {

// Records every event it gets as "kind@name".
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IScrollHandler {
public:
    // The log belongs to the fixture and is shared by its recorders, so it must outlive them.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerEnter(PointerEventData&) override { add("enter"); }
    void OnPointerExit(PointerEventData&) override { add("exit"); }
    // The pointer id is part of the entry: -1 for the left mouse button, -2 for the right one, and
    // the finger's own id for a touch.
    void OnPointerDown(PointerEventData& e) override { add("down" + std::to_string(e.pointerId)); }
    void OnPointerUp(PointerEventData&) override { add("up"); }
    void OnPointerClick(PointerEventData& e) override { add("click" + std::to_string(e.clickCount)); }
    void OnBeginDrag(PointerEventData&) override { add("begindrag"); }
    // Drags are counted and not logged, because one arrives per pointer step and would bury the
    // other entries. The last delta is kept for checking the size of a step.
    void OnDrag(PointerEventData& e) override {
        lastDelta = e.delta;
        ++drags;
    }
    void OnEndDrag(PointerEventData&) override { add("enddrag"); }
    void OnScroll(PointerEventData& e) override { add("scroll" + std::to_string(static_cast<int>(e.scrollDelta.y))); }
    int drags = 0;
    glm::vec2 lastDelta{0.0f};

private:
    void add(const std::string& s) { log_->push_back(s + "@" + Owner()->Name()); }
    std::vector<std::string>* log_;
};

class EventSystemTest : public QvTest::UiTest {
protected:
    // Returns the recorder so that a test can read its drag count, which is not in the log.
    Recorder* Record(RectTransform* r) { return r->Owner()->AddComponent<Recorder>(&log); }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(EventSystemTest, HoverPressAndClick) {
    RectTransform* a = QvTest::UiTest::Centered("A", {0, 0}, {100, 100});
    Record(a);
    // The canvas centre is at (400, 300), so A covers 350 to 450 by 250 to 350. This first point
    // lies outside it and must log nothing, as does the way in apart from one enter.
    ui->Move({100, 100});
    ui->Move({400, 300});
    ui->Tap({400, 300});
    ui->Move({700, 500});
    EXPECT_EQ(log, (Log{"enter@A", "down-1@A", "up@A", "click1@A", "exit@A"}));
}

TEST_F(EventSystemTest, ReleasingOutsideOrDraggingGivesNoClick) {
    RectTransform* a = Centered("A", {0, 0}, {100, 100});
    auto* rec = Record(a);
    ui->Press({400, 300});
    ui->Move({600, 300});
    ui->Release();
    EXPECT_EQ(std::count(log.begin(), log.end(), "click1@A"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "begindrag@A"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "enddrag@A"), 1);
    log.clear();
    // The first half has already added drags to the counter, so it is set to zero along with the
    // log.
    rec->drags = 0;
    // Five steps over (20, 30) are (4, 6) each. The first ends about 7.2 px from the press and
    // does not start a drag, the second about 14.4 px away and does, so four of the five steps
    // arrive as drags.
    ui->Drag({400, 300}, {420, 330}, 5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "click1@A"), 0) << "click after a drag";
    EXPECT_EQ(rec->drags, 4); // the first step stays under the threshold
    EXPECT_NEAR(rec->lastDelta.x, 4, 1e-3);
    log.clear();
    ui->Press({400, 300});
    ui->Move({403, 302}); // within the drag threshold: still a click
    ui->Release();
    EXPECT_EQ(std::count(log.begin(), log.end(), "click1@A"), 1);
}

TEST_F(EventSystemTest, EventsGoToTheNearestHandlerUpTheTree) {
    RectTransform* parent = Centered("Parent", {0, 0}, {300, 300});
    Record(parent);
    // The child has no handler of its own yet, so the parent gets the events although the pointer
    // is over the child.
    RectTransform* child = Centered("Child", {0, 0}, {50, 50}, parent->Owner());
    ui->Tap(child->Owner());
    EXPECT_EQ(log, (Log{"enter@Parent", "down-1@Parent", "up@Parent", "click1@Parent"}));
    log.clear();
    // Once the child handles clicks itself, the search up the tree ends there and the parent no
    // longer gets them.
    auto* trig = child->Owner()->AddComponent<EventTrigger>();
    int clicks = 0;
    trig->onClick = [&](PointerEventData&) { ++clicks; };
    ui->Tap(child->Owner());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "click1@Parent"), 0);
}

TEST_F(EventSystemTest, RightButtonWheelAndDoubleClickCount) {
    RectTransform* a = Centered("A", {0, 0}, {100, 100});
    Record(a);
    ui->Tap({400, 300}, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "down-2@A"), log.end());
    log.clear();
    ui->Wheel({400, 300}, {0, 3});
    EXPECT_EQ(log, (Log{"scroll3@A"}));
    log.clear();
    ui->Tap({400, 300});
    ui->Advance(0.2);
    ui->Tap({400, 300});
    ui->Advance(0.8);
    ui->Tap({400, 300});
    // The pointer has been over A since the first tap, so no enter is logged and each tap adds
    // exactly down, up and click. The clicks are therefore entries 2, 5 and 8. A gap of 0.2 s
    // raises the count to 2, and one of 0.8 s starts it again at 1.
    const Log clicks{log[2], log[5], log[8]};
    EXPECT_EQ(clicks, (Log{"click1@A", "click2@A", "click1@A"}));
}

TEST_F(EventSystemTest, LongPressStartsAReorderAndAnEarlyDragCancelsIt) {
    RectTransform* row = Centered("Row", {0, 0}, {200, 40});
    auto* g = row->Owner()->AddComponent<PressGesture>();
    auto* drag = row->Owner()->AddComponent<DragTrigger>();
    bool reordering = false;
    int taps = 0;
    g->onLongPress = [&](PointerEventData&) { reordering = true; };
    g->onTap = [&](PointerEventData&) { ++taps; };
    drag->onDrag = [](PointerEventData&) {};
    drag->onEndDrag = [&](PointerEventData&) { reordering = false; };

    // The press is held for 0.3 s and then 0.45 s in total, on either side of the 0.4 s limit. The
    // long press has to fire while the button is still down, not at the release.
    ui->Press(UiHarness::CenterOf(row->Owner()));
    ui->Advance(0.3);
    EXPECT_FALSE(reordering) << "fired before 0.4 s";
    ui->Advance(0.15);
    EXPECT_TRUE(reordering);
    ui->Release();
    EXPECT_EQ(taps, 0) << "the release after a long press is not a tap";

    reordering = false;
    ui->Press({400, 300});
    ui->Move({400, 330}); // a drag before 0.4 s: no reorder
    ui->Advance(0.6);
    ui->Release();
    EXPECT_FALSE(reordering);
    EXPECT_FALSE(g->Pending());

    // A plain tap still counts after a long press and a cancelled one, so neither leaves the
    // gesture stuck.
    ui->Tap({400, 300});
    EXPECT_EQ(taps, 1);
}

TEST_F(EventSystemTest, DoubleTapWithinHalfASecond) {
    RectTransform* r = Centered("R", {0, 0}, {100, 100});
    auto* g = r->Owner()->AddComponent<PressGesture>();
    int doubles = 0;
    g->onDoubleTap = [&](PointerEventData&) { ++doubles; };
    ui->DoubleTap(r->Owner(), 0.3);
    EXPECT_EQ(doubles, 1);
    // The pause keeps the last tap of the first pair from pairing with the first tap of the next
    // one.
    ui->Advance(1.0);
    ui->DoubleTap(r->Owner(), 0.6);
    EXPECT_EQ(doubles, 1) << "taps 0.6 s apart";
}

TEST_F(EventSystemTest, TouchesAreSeparatePointersAndMouseCanSimulateTwo) {
    // A fills the left half of the canvas and B the right half, so each finger lands on its own
    // object.
    RectTransform* a = Box("A", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0});
    RectTransform* b = Box("B", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0});
    Record(a);
    Record(b);
    ui->Touch(3, {100, 100}, true);
    ui->Touch(7, {700, 100}, true);
    // Both fingers go down before this step, so the two presses are handled in the same frame and
    // must not be merged into one pointer.
    ui->Step();
    ui->Touch(3, {100, 100}, false);
    ui->Touch(7, {700, 100}, false);
    ui->Step();
    EXPECT_NE(std::find(log.begin(), log.end(), "down3@A"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "down7@B"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "click1@B"), log.end());

    EventSystem* es = EventSystem::Current();
    es->simulateTouchWithMouse = true;
    ui->HoldKey(Key::LeftAlt, true);
    ui->Press({400, 300});
    ui->Move({450, 300});
    ASSERT_EQ(es->Touches().size(), 2u);
    // The second touch mirrors the mouse about the point where it was pressed: 2 * 400 - 450 =
    // 350. Moving the mouse away from that point therefore spreads the two touches, as a pinch
    // does.
    EXPECT_EQ(es->Touches()[1].position, glm::vec2(350, 300));
    ui->Release();
    ui->HoldKey(Key::LeftAlt, false);
    ui->Step();
    EXPECT_TRUE(es->Touches().empty());
}

// Takes typed text while focused.
class Field : public Component,
              public ISelectHandler,
              public IDeselectHandler,
              public IPointerClickHandler,
              public ITextInputHandler,
              public IKeyHandler {
public:
    void OnSelect() override { focused = true; }
    void OnDeselect() override { focused = false; }
    // Empty, but having the handler makes the field itself the target of a click instead of an
    // object above it.
    void OnPointerClick(PointerEventData&) override {}
    void OnTextInput(const std::string& t) override { text += t; }
    // Use is called just when a character was removed, so Backspace on an empty field stays free
    // for others. It takes off one byte, which is one character for the plain letters typed here.
    void OnKey(KeyEventData& e) override {
        if (e.key == Key::Backspace && !text.empty()) {
            text.pop_back();
            e.Use();
        }
    }
    bool focused = false;
    std::string text;
};

TEST_F(EventSystemTest, FocusTextAndShortcuts) {
    RectTransform* f = Centered("Field", {0, 0}, {200, 40});
    auto* field = f->Owner()->AddComponent<Field>();
    int saves = 0, plays = 0;
    // This shortcut needs Ctrl while the one for Space needs no modifier. That difference decides
    // which of them still fires while a field has the focus.
    EventSystem::Current()->AddShortcut(Key::S, true, false, [&] { ++saves; });
    const int play = EventSystem::Current()->AddShortcut(Key::Space, false, false, [&] { ++plays; });
    ui->Key(Key::Space);
    EXPECT_EQ(plays, 1);
    ui->Tap(f->Owner());
    EXPECT_TRUE(field->focused);
    ui->Type("ab");
    // Key sends the key without any text, so the field still holds "ab" here and the Backspace
    // that follows leaves "a". The plain shortcut is held back by the focus, while Ctrl+S still
    // fires.
    ui->Key(Key::Space); // typing, not the shortcut
    ui->Key(Key::Backspace);
    ui->Key(Key::S, true);
    EXPECT_EQ(field->text, "a");
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(saves, 1);
    ui->Tap({50, 50}); // a press elsewhere takes the focus away
    EXPECT_FALSE(field->focused);
    // With the focus gone Space would fire again, so the unchanged count after this comes from the
    // removal and not from the field.
    EventSystem::Current()->RemoveShortcut(play);
    ui->Key(Key::Space);
    EXPECT_EQ(plays, 1);
}

// A tool opened over the editor takes a key the editor also uses (Delete): the newest shortcut
// of a key fires alone, and the older one again once the newer is removed.
TEST_F(EventSystemTest, TheNewestShortcutOfAKeyFiresAlone) {
    EventSystem* events = EventSystem::Current();
    int editor = 0, tool = 0;
    events->AddShortcut(Key::Delete, false, false, [&] { ++editor; });
    // The id returned here is the handle for removal. The key alone would not do, since both
    // shortcuts use the same one.
    const int toolKey = events->AddShortcut(Key::Delete, false, false, [&] { ++tool; });
    ui->Key(Key::Delete);
    EXPECT_EQ(tool, 1);
    EXPECT_EQ(editor, 0);
    events->RemoveShortcut(toolKey);
    ui->Key(Key::Delete);
    EXPECT_EQ(tool, 1);
    EXPECT_EQ(editor, 1);
}

// The frame loop's own input: keys come as SDL events, several within one frame.
TEST_F(EventSystemTest, ShortcutsReadTheFramesKeyEventsWithTheModifiersOfTheirMoment) {
    EventSystem* events = EventSystem::Current();
    // Without a source of its own the event system reads the static Input state, which is what the
    // SDL events below are fed into.
    events->SetInputSource(nullptr);
    int undos = 0, plain = 0, released = 0;
    events->AddShortcut(Key::Z, true, false, [&] { ++undos; });
    events->AddShortcut(Key::Z, false, false, [&] { ++plain; });
    // The last argument makes this shortcut fire when the key is let go: pressing P alone gives 0
    // and a press with its release gives 1.
    events->AddShortcut(
        Key::P, false, false, [&] { ++released; }, false, true);
    auto key = [](SDL_Keycode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = code;
        Input::HandleEvent(e);
    };
    // By the time Process runs the first two cases both have Ctrl up again, yet they must give
    // different results. So the modifier has to be stored with each key event and cannot be read
    // at the end of the frame. Z twice shows that presses are counted one by one.
    struct Case {
        const char* name;
        std::vector<std::pair<SDL_Keycode, bool>> keys; // in one frame
        int undos, plain, released;
    } cases[] = {
        {"Ctrl+Z pressed and released",
         {{SDLK_LCTRL, true}, {SDLK_z, true}, {SDLK_z, false}, {SDLK_LCTRL, false}},
         1,
         0,
         0},
        {"Ctrl let go before Z", {{SDLK_LCTRL, true}, {SDLK_LCTRL, false}, {SDLK_z, true}, {SDLK_z, false}}, 0, 1, 0},
        {"Z twice", {{SDLK_z, true}, {SDLK_z, false}, {SDLK_z, true}, {SDLK_z, false}}, 0, 2, 0},
        {"P pressed and released", {{SDLK_p, true}, {SDLK_p, false}}, 0, 0, 1},
        {"P only pressed", {{SDLK_p, true}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undos = plain = released = 0;
        // Reset drops keys still held from the case before, and BeginFrame opens a fresh frame.
        // The events must come after both and before Process, or they would not belong to the
        // frame being read.
        Input::Reset();
        Input::BeginFrame();
        for (auto [code, down] : c.keys) key(code, down);
        events->Process();
        EXPECT_EQ(undos, c.undos);
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(released, c.released);
    }
    // The last case leaves P held down, which would otherwise carry over into the next test.
    Input::Reset();
}

TEST_F(EventSystemTest, AClickShorterThanAFrameStillClicks) {
    RectTransform* r = Centered("Button", {0, 0}, {100, 40});
    Record(r);
    EventSystem* events = EventSystem::Current();
    events->SetInputSource(nullptr);
    Input::Reset();
    // A first frame only brings the pointer over the button. Its enter event is cleared away, so
    // the log below holds nothing but the click.
    Input::BeginFrame();
    Input::SetMousePosition(ui->CenterOf(r->Owner()));
    events->Process();
    log.clear();
    // Pressed and let go between two frames: the frame sees the button up, but both edges.
    Input::BeginFrame();
    Input::SetMouseButton(0, true);
    Input::SetMouseButton(0, false);
    // Reading just the button's current state would miss this click, as it is up both before and
    // after. The press and the release are taken from the recorded edges and delivered in that
    // order.
    events->Process();
    EXPECT_EQ(log, (std::vector<std::string>{"down-1@Button", "up@Button", "click1@Button"}));
    Input::Reset();
}

} // namespace
