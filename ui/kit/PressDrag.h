#pragma once
// The one press-and-drag behaviour of the controls and rows: it takes the toolkit's pointer
// events on its object and turns them into the gestures a control reacts to, so no control
// implements the pointer interfaces itself.
//
//   gesture        fires                                          when
//   press          On.press                                       the pointer goes down on the object
//   release        On.release                                     it goes up (after a drag too, before
//                                                                 the drag ends)
//   exit           On.exit                                        it leaves the object
//   long press     On.longPress                                   armed by ArmLongPress (or LongPressSeconds
//                                                                 >= 0 on every press) and held that long
//                                                                 without a release, exit or drag; a right
//                                                                 press that arms it fires it at once
//                                                                 (and a right click is no click)
//   drag to value  On.beginDrag, On.drag (each move), On.endDrag  the pointer moved DragThreshold pixels
//                                                                 past the toolkit's own drag start
//   click          On.click                                       a release on the object that no drag
//                                                                 followed
//   press outside  On.pressAnywhere (screen point, each fresh     any press, on this object or not, while
//                  left press), with Outside() to test an area    a handler is set
//
// Any reaction may be empty. The long press runs on the event system's real-time clock. A
// PressDrag takes no drag, so a drag on a list row still scrolls the list; a control that drags
// a value uses DragToValue, which adds the drag gestures.
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"

#include <functional>
#include <optional>

namespace Quorvel::UI {

class PressDrag : public Engine::Behaviour,
                  public Engine::UI::IPointerDownHandler,
                  public Engine::UI::IPointerUpHandler,
                  public Engine::UI::IPointerExitHandler,
                  public Engine::UI::IPointerClickHandler {
public:
    using Pointer = std::function<void(Engine::UI::PointerEventData&)>;
    struct Reactions {
        Pointer press, release, exit, click, beginDrag, drag, endDrag;
        std::function<void()> longPress;
        std::function<void(glm::vec2 screen)> pressAnywhere;
    };
    Reactions On;
    // Seconds a press arms the long press for by itself; below 0 only ArmLongPress arms it.
    double LongPressSeconds = -1;
    // Pixels beyond the toolkit's drag start before a value drag begins.
    float DragThreshold = 0;
    // A value drag lasts until the release even when its object is hidden and shown again on the
    // way (a canvas tool re-shown by the panels mid-drag); otherwise hiding the object ends it.
    bool DragOutlastsHiding = false;

    // Sends press, release, exit and click on to `control`'s OnPointerDown, OnPointerUp,
    // OnPointerExit and OnPointerClick.
    template <class Control>
    void ForwardTo(Control* control) {
        On.press = [control](Engine::UI::PointerEventData& e) { control->OnPointerDown(e); };
        On.release = [control](Engine::UI::PointerEventData& e) { control->OnPointerUp(e); };
        On.exit = [control](Engine::UI::PointerEventData& e) { control->OnPointerExit(e); };
        On.click = [control](Engine::UI::PointerEventData& e) { control->OnPointerClick(e); };
    }
    // Fires the long press `seconds` from now unless the press ends first.
    void ArmLongPress(double seconds);
    void CancelLongPress() { longPressDue_ = -1; }
    bool LongPressPending() const { return longPressDue_ >= 0; }
    // A value drag is running (begun past the threshold, not ended).
    bool Dragging() const { return dragging_; }
    // Whether `screen` lies outside `area`'s rectangle (true when there is no area).
    static bool Outside(const Engine::SceneObject* area, glm::vec2 screen);
    // The left or right mouse button or a touch is down: a drag that a long press began (a
    // reorder) follows the pointer while it is.
    static bool PointerHeld();
    // The point of a left press that began since the last call with `wasDown` (polled once a
    // frame), for a widget that watches presses without taking the pointer events.
    static std::optional<glm::vec2> FreshPress(bool& wasDown);

    void OnPointerDown(Engine::UI::PointerEventData& e) override;
    void OnPointerUp(Engine::UI::PointerEventData& e) override;
    void OnPointerExit(Engine::UI::PointerEventData& e) override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;

    void Update() override;
    void OnDisable() override;

protected:
    static double now();

    double longPressDue_ = -1; // real time the long press fires, -1 when none
    bool dragged_ = false;     // a drag began since the press
    bool dragging_ = false;
    bool wasDown_ = false;
};

// A PressDrag that also drags a value: begin, each move and end, once past DragThreshold.
class DragToValue : public PressDrag,
                    public Engine::UI::IBeginDragHandler,
                    public Engine::UI::IDragHandler,
                    public Engine::UI::IEndDragHandler {
public:
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
};

// Composes the press-and-drag behaviour on `control`'s object and sends the gestures on to the
// control's own OnPointerDown, OnPointerUp, OnPointerClick, OnBeginDrag, OnDrag and OnEndDrag,
// whichever of them it has (public): a DragToValue when it drags, else a PressDrag, so a control
// that only taps leaves a drag to the list it sits in. A control calls it once, from its Awake;
// the press-drag's click stays a left click that no drag followed.
template <class Control>
PressDrag* ComposePressDrag(Control* control) {
    using Event = Engine::UI::PointerEventData;
    constexpr bool begins = requires(Control * c, Event & e) { c->OnBeginDrag(e); };
    constexpr bool drags = requires(Control * c, Event & e) { c->OnDrag(e); };
    constexpr bool ends = requires(Control * c, Event & e) { c->OnEndDrag(e); };
    PressDrag* press = nullptr;
    if constexpr (begins || drags || ends) press = control->Owner()->template AddComponent<DragToValue>();
    else press = control->Owner()->template AddComponent<PressDrag>();
    // The toolkit's drag, which the control took before, lasts through a hide.
    press->DragOutlastsHiding = true;
    PressDrag::Reactions& on = press->On;
    if constexpr (requires(Control * c, Event & e) { c->OnPointerDown(e); })
        on.press = [control](Event& e) { control->OnPointerDown(e); };
    if constexpr (requires(Control * c, Event & e) { c->OnPointerUp(e); })
        on.release = [control](Event& e) { control->OnPointerUp(e); };
    if constexpr (requires(Control * c, Event & e) { c->OnPointerClick(e); })
        on.click = [control](Event& e) { control->OnPointerClick(e); };
    if constexpr (begins) on.beginDrag = [control](Event& e) { control->OnBeginDrag(e); };
    if constexpr (drags) on.drag = [control](Event& e) { control->OnDrag(e); };
    if constexpr (ends) on.endDrag = [control](Event& e) { control->OnEndDrag(e); };
    return press;
}

} // namespace Quorvel::UI
