#pragma once
// Turns the pointer, wheel, keys and text of each frame into UI events: enter, exit, down, up,
// click (not after a drag), begin-drag, drag, end-drag, drop, scroll, and key and text events for
// the selected (focused) object; then keyboard shortcuts. Hits come from Raycast: the top-most
// active graphic with raycastTarget under the point, on the top-most canvas, inside its masks.
//
// The mouse is pointer -1 (left), -2 (right) and -3 (middle); touches are pointers of their own
// with their finger ids. With `simulateTouchWithMouse`, the left button acts as finger 0, and
// holding Alt adds finger 1 mirrored around the point where Alt went down (pinch and rotate).
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiInputSource.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {

class Graphic;

struct RaycastHit {
    Graphic* graphic = nullptr;
    SceneObject* object = nullptr;
};

class EventSystem : public Behaviour {
public:
    // The scene's event system, made on first use (an object named "EventSystem").
    static EventSystem* Current();
    // The event system when there is one (never makes one: for teardown paths).
    static EventSystem* Existing();
    EventSystem();

    float pixelDragThreshold = 8.0f;
    double doubleClickTime = 0.5; // seconds between two clicks that make a double click
    bool simulateTouchWithMouse = false;
    bool sendNavigation = true; // key events and shortcuts

    void SetInputSource(std::shared_ptr<UiInputSource> source); // null: Engine::Input
    void SetClock(std::shared_ptr<UiClock> clock);              // null: the wall clock
    UiInputSource& InputSource() const { return *input_; }
    double Now() const { return clock_->Now(); }

    // Runs one frame of event processing (the behaviour's Update calls it).
    void Process();

    // Hits under a screen point, top-most first.
    static std::vector<RaycastHit> RaycastAll(glm::vec2 screen);
    static SceneObject* RaycastTop(glm::vec2 screen);

    // Keyboard focus.
    SceneObject* Selected() const { return selected_.Get(); }
    void SetSelected(SceneObject* object);
    // True while an object that takes text (an input field) has the focus.
    bool IsTextFocus() const;

    // A shortcut fires on the key's press (or release) with exactly these modifiers held at that
    // moment, unless the focused object used the press; plain-key shortcuts do not fire while a
    // text field has focus. Of several for one key the newest fires. Keys are read as this frame's
    // events, in order.
    int AddShortcut(Key key, bool ctrl, bool shift, std::function<void()> action, bool alt = false,
                    bool onRelease = false);
    void RemoveShortcut(int id);

    // Touches of this frame, real or simulated from the mouse.
    const std::vector<Touch>& Touches() const { return touches_; }
    // The pointer's state (null when it is not known).
    const PointerEventData* Pointer(int pointerId) const;
    bool IsPointerOverUi(int pointerId = -1) const;
    bool AnyPointerDragging() const;

    void Update() override { Process(); }
    void OnDestroy() override;

    // Sends one kind of event to the first handler from `object` upwards; returns the receiver.
    template <typename H, typename F>
    static SceneObject* Execute(SceneObject* object, F&& call) {
        SceneObject* target = FindHandler<H>(object);
        if (!target) return nullptr;
        for (Component* c : target->Components())
            if (H* h = dynamic_cast<H*>(c)) {
                if (c->IsDestroyed()) continue;
                if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->Enabled()) continue;
                call(*h);
            }
        return target;
    }
    template <typename H>
    static SceneObject* FindHandler(SceneObject* object) {
        for (SceneObject* o = object; o; o = o->Parent()) {
            if (!o->ActiveInHierarchy()) continue;
            for (Component* c : o->Components())
                if (dynamic_cast<H*>(c)) {
                    auto* b = dynamic_cast<Behaviour*>(c);
                    if (!b || b->Enabled()) return o;
                }
        }
        return nullptr;
    }

private:
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
        bool seen = false;
    };
    void processPointer(int id, PointerButton button, glm::vec2 pos, bool held, bool present, SceneObject* hit);
    void press(PointerState& p, SceneObject* hit);
    void release(PointerState& p, SceneObject* hit);
    void moveAndDrag(PointerState& p);
    void updateHover(PointerState& p, SceneObject* hit);
    void processScroll(glm::vec2 pos, glm::vec2 delta);
    void processKeys();
    void collectTouches();

    std::shared_ptr<UiInputSource> input_;
    std::shared_ptr<UiClock> clock_;
    std::map<int, PointerState> pointers_;
    Handle<SceneObject> selected_;
    struct Shortcut {
        int id;
        Key key;
        bool ctrl, shift, alt, onRelease;
        std::function<void()> action;
    };
    std::vector<Shortcut> shortcuts_;
    int nextShortcut_ = 1;
    std::vector<Touch> touches_;
    std::map<long long, glm::vec2> lastTouch_;
    bool mirrorActive_ = false;
    glm::vec2 mirrorCentre_{0.0f};
};

} // namespace Engine::UI
