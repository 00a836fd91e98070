#pragma once
// Pointer and keyboard events and the handler interfaces a component implements to receive them.
// The event system sends each event to the first object, from the hit object upwards, that has a
// component implementing the handler (enter and exit go to every object entered or left).
#include "engine/input/Input.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

#include <glm/glm.hpp>

namespace Engine::UI {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// Mouse pointers have negative ids (-1 left, -2 right, -3 middle); touches use their finger id.
struct PointerEventData {
    int pointerId = -1;
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f}; // screen pixels, bottom-left origin
    glm::vec2 delta{0.0f};    // since the previous event of this pointer
    glm::vec2 pressPosition{0.0f};
    glm::vec2 scrollDelta{0.0f};
    double clickTime = 0;  // real time of the last click
    int clickCount = 0;    // 2 for a second click within the double-click time
    bool dragging = false; // a drag began since the press
    bool eligibleForClick = false;
    bool used = false;                   // a handler consumed it
    Handle<SceneObject> pointerEnter;    // the object under the pointer
    Handle<SceneObject> pointerPress;    // the object that took the press
    Handle<SceneObject> pointerDrag;     // the object being dragged
    Handle<SceneObject> rawPointerPress; // the object hit at press time

    void Use() { used = true; }
    bool IsPointerMoving() const { return glm::dot(delta, delta) > 0.0f; }
};

struct KeyEventData {
    Key key = Key::None;
    bool ctrl = false, shift = false, alt = false;
    bool used = false;
    void Use() { used = true; }
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// Keyboard focus: the selected object gets key presses and typed text.
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
struct IKeyHandler {
    virtual ~IKeyHandler() = default;
    virtual void OnKey(KeyEventData& e) = 0;
};
struct ITextInputHandler {
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    // IME composition in progress (empty when it ends); `cursor` is in code points.
    virtual void OnTextComposition(const std::string& utf8, int cursor) {}
};

} // namespace Engine::UI
