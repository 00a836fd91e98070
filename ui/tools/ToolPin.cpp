/*
 * Runs the press and drag of a pin: a drag opens an edit on the point, each step places the pin
 * and has SetData() write it, and the end closes the edit. Subclasses supply the tool side through
 * hooks.
 */
#include "ui/tools/ToolPin.h"

#include "engine/ui/RectTransform.h"
#include "model/params/GroupParam.h"
#include "ui/kit/PressDrag.h"
#include "ui/tools/UIHandler.h"

#include <algorithm>
#include <utility>

namespace Quorvel::UI {

using Engine::UI::PointerEventData;

void ToolPin::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void ToolPin::SetScale(float scale, float min) {
    Engine::UI::RectOf(Owner())->SetLocalScale(glm::vec2(std::clamp(scale, min, 1.0f)));
}

glm::vec2 ToolPin::Position() { return ScreenPosOf(*this); }

void ToolPin::activatePin(std::shared_ptr<Data::PVector2> point) {
    Owner()->SetActive(true);
    point_ = std::move(point);
    dragged_ = false;
    LastClickedTime = -99.0;
}

void ToolPin::OnPointerDown(PointerEventData&) { dragged_ = false; }

void ToolPin::OnBeginDrag(PointerEventData&) {
    if (!point_ || !hasTool()) return;
    edit_.Begin(point_);
    dragged_ = true;
    // Clearing comes first, or it would undo this pin's own selection.
    deselectAll();
    Select(true);
}

void ToolPin::OnDrag(PointerEventData& e) {
    if (!point_ || !hasTool()) return;
    PlaceOnScreen(*this, e.position);
    edit_.Step([this] { SetData(); });
    ShowToolMagnifier(Position());
    dragStepped();
}

void ToolPin::OnEndDrag(PointerEventData&) {
    if (point_) edit_.End();
    HideToolMagnifier();
}

void ToolPin::OnPointerUp(PointerEventData& e) {
    if (!hasTool()) return;
    const bool dragged = dragged_ || e.dragging;
    const double now = Widget::RealTime();
    // The tool is told before LastClickedTime changes, so released() can still compare with the
    // previous tap. The starting value of -99 keeps a first tap from looking like a second.
    released(dragged);
    if (!dragged) LastClickedTime = now;
}

} // namespace Quorvel::UI
