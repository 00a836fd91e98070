// The press-and-drag behaviour: which gestures a tap, a long press, drags below and past the
// threshold and a press elsewhere turn into, through the harness's real pointer events.
#include "ShellFixture.h"

#include "engine/ui/Image.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <string>
#include <vector>

using Quorvel::UI::DragToValue;
using Quorvel::UI::PressDrag;

namespace {

class PressDragTest : public QvTest::ShellTest {
protected:
    // A 100 x 100 control at the screen's centre that logs its gestures.
    template <class Behaviour>
    Behaviour* MakeControl(const char* name) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject(name, editor);
        Engine::UI::RectOf(o)->SetSizeDelta({100, 100});
        o->AddComponent<Engine::UI::Image>();
        auto* b = o->AddComponent<Behaviour>();
        control_ = o;
        PressDrag::Reactions& on = b->On;
        auto log = [this](const char* what) { return [this, what](Engine::UI::PointerEventData&) { Log(what); }; };
        on.press = log("press");
        on.release = log("release");
        on.click = log("click");
        on.beginDrag = log("begin");
        on.drag = [this](Engine::UI::PointerEventData&) {
            if (events.empty() || events.back() != "drag") Log("drag");
        };
        on.endDrag = log("end");
        on.longPress = [this] { Log("long"); };
        ui->Step();
        return b;
    }
    void Log(const std::string& what) { events.push_back(what); }
    glm::vec2 Centre() { return ui->CenterOf(control_); }

    std::vector<std::string> events;
    Engine::SceneObject* control_ = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(PressDragTest, GesturesBecomeTheirReactions) {
    enum class Act { Tap, Hold, Drag };
    struct Case {
        const char* name;
        double longPress;
        float threshold;
        Act act;
        double amount; // seconds held, or pixels dragged to the right
        Events expected;
    } cases[] = {
        {"tap", 0.4, 0, Act::Tap, 0, {"press", "release", "click"}},
        {"long press", 0.4, 0, Act::Hold, 0.5, {"press", "long", "release", "click"}},
        {"short hold", 0.4, 0, Act::Hold, 0.2, {"press", "release", "click"}},
        {"no long press unless armed", -1, 0, Act::Hold, 0.5, {"press", "release", "click"}},
        {"drag", 0.4, 0, Act::Drag, 40, {"press", "begin", "drag", "release", "end"}},
        {"drag below the threshold", 0.4, 60, Act::Drag, 40, {"press", "release"}},
        {"drag past the threshold", 0.4, 30, Act::Drag, 45, {"press", "begin", "drag", "release", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragToValue* control = MakeControl<DragToValue>("Control");
        control->LongPressSeconds = c.longPress;
        control->DragThreshold = c.threshold;
        events.clear();
        const glm::vec2 at = Centre();
        if (c.act == Act::Tap) ui->Tap(at);
        else if (c.act == Act::Hold) ui->LongPress(at, c.amount);
        else ui->Drag(at, at + glm::vec2(static_cast<float>(c.amount), 0));
        ui->Step();
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(control->Dragging());
        EXPECT_FALSE(control->LongPressPending());
        Engine::SceneObject::DestroyImmediate(control->Owner());
    }
}

TEST_F(PressDragTest, ALongPressArmedAtThePressIsDisarmedByADrag) {
    DragToValue* control = MakeControl<DragToValue>("Control");
    control->On.press = [control](Engine::UI::PointerEventData&) { control->ArmLongPress(0.3); };
    ui->Press(Centre());
    EXPECT_TRUE(control->LongPressPending());
    ui->Drag(Centre(), Centre() + glm::vec2(0, 40));
    ui->Advance(0.5);
    EXPECT_EQ(std::count(events.begin(), events.end(), "long"), 0);
    EXPECT_FALSE(control->LongPressPending());
}

TEST_F(PressDragTest, APressAnywhereIsReportedWithItsPointAndOutsideTellsTheArea) {
    PressDrag* control = MakeControl<PressDrag>("Control");
    std::vector<glm::vec2> presses;
    control->On.pressAnywhere = [&](glm::vec2 p) { presses.push_back(p); };
    const glm::vec2 inside = Centre(), outside = Centre() + glm::vec2(200, 0);
    ui->Tap(outside);
    ui->Tap(inside);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_TRUE(PressDrag::Outside(control->Owner(), presses[0]));
    EXPECT_FALSE(PressDrag::Outside(control->Owner(), presses[1]));
    EXPECT_TRUE(PressDrag::Outside(nullptr, inside)) << "no area: every point is outside";
    EXPECT_EQ(events, Events({"press", "release", "click"})) << "only the press on the object reached it";
}

// The desktop's right click is the long press at once, and no tap; a right press on a control
// that arms no long press does nothing of a tap either.
TEST_F(PressDragTest, ARightClickIsTheLongPressAtOnce) {
    struct Case {
        const char* name;
        double longPress; // armed by every press, or -1 (armed by the press reaction, or not)
        bool armsInPress;
        Events expected;
    } cases[] = {
        {"armed by every press", 0.4, false, {"press", "long", "release"}},
        {"armed by the press reaction", -1, true, {"press", "long", "release"}},
        {"no long press", -1, false, {"press", "release"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressDrag* control = MakeControl<PressDrag>("Control");
        control->LongPressSeconds = c.longPress;
        if (c.armsInPress)
            control->On.press = [this, control](Engine::UI::PointerEventData&) {
                Log("press");
                control->ArmLongPress(0.4);
            };
        events.clear();
        ui->Press(Centre(), 1);
        EXPECT_FALSE(control->LongPressPending());
        ui->Release(1);
        ui->Advance(0.6);
        EXPECT_EQ(events, c.expected);
        Engine::SceneObject::DestroyImmediate(control->Owner());
    }
}

// A drag that a long press began follows the pointer while the right button is held too.
TEST_F(PressDragTest, TheRightButtonHeldCountsAsThePointerHeld) {
    MakeControl<PressDrag>("Control");
    EXPECT_FALSE(PressDrag::PointerHeld());
    ui->Press(Centre(), 1);
    EXPECT_TRUE(PressDrag::PointerHeld());
    ui->Release(1);
    EXPECT_FALSE(PressDrag::PointerHeld());
    ui->Press(Centre(), 0);
    EXPECT_TRUE(PressDrag::PointerHeld());
    ui->Release(0);
}

// A row without the drag gestures leaves a drag to the list it sits in.
TEST_F(PressDragTest, APressDragWithoutDragGesturesLetsTheDragGoToTheObjectAbove) {
    struct Scroller : Engine::Behaviour, Engine::UI::IBeginDragHandler, Engine::UI::IDragHandler {
        int begun = 0;
        void OnBeginDrag(Engine::UI::PointerEventData&) override { ++begun; }
        void OnDrag(Engine::UI::PointerEventData&) override {}
    };
    auto* scroller = editor->AddComponent<Scroller>();
    MakeControl<PressDrag>("Control");
    ui->Drag(Centre(), Centre() + glm::vec2(0, 50));
    EXPECT_EQ(scroller->begun, 1);
    EXPECT_EQ(events, Events({"press", "release"})) << "no click after the drag";
}

// A control that composes its press-drag keeps the toolkit's drag through its object hidden and
// shown again mid-drag (a canvas tool the panels re-show); a plain value drag ends there.
TEST_F(PressDragTest, AComposedDragOutlastsItsObjectHiddenAndShownAgain) {
    for (const bool outlasts : {true, false}) {
        SCOPED_TRACE(outlasts ? "composed" : "plain");
        DragToValue* control = MakeControl<DragToValue>("Control");
        control->DragOutlastsHiding = outlasts;
        events.clear();
        const glm::vec2 at = Centre();
        ui->Press(at);
        ui->Step();
        ui->Move(at + glm::vec2(30, 0));
        ui->Step();
        control_->SetActive(false);
        control_->SetActive(true);
        events.clear();
        ui->Move(at + glm::vec2(60, 0));
        ui->Step();
        ui->Release();
        ui->Step();
        EXPECT_EQ(events, outlasts ? Events({"drag", "release", "end"}) : Events({"release"}));
        EXPECT_FALSE(control->Dragging());
        Engine::SceneObject::DestroyImmediate(control_);
    }
}

} // namespace
