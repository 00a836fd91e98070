/*
 * Turns clicks and drags on the canvas into edits of center_: the marker is placed at the pointer
 * first, then the subclass's write() carries its place into the point, inside a ParamEdit.
 */
#include "ui/tools/CenterMarkerTool.h"

#include "model/params/GroupParam.h"
#include "ui/kit/PressDrag.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/UIHandler.h"

namespace Quorvel::UI {

using Engine::UI::PointerEventData;

void CenterMarkerTool::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

void CenterMarkerTool::takeMarker() {
    ToolPool::Release(handler_);
    handler_ = ToolPool::Get<UIHandler>("Center", Owner());
    dragged_ = false;
}

void CenterMarkerTool::OnPointerClick(PointerEventData& e) {
    // dragged_ stays set from the start of a drag to its end, so a click arriving in between adds
    // no second edit.
    if (dragged_ || !center_ || !handler_ || e.button != Engine::UI::PointerButton::Left) return;
    handler_->Place(e.position);
    ParamEdit::Apply(center_, [this] { write(); });
}

void CenterMarkerTool::OnBeginDrag(PointerEventData& e) {
    if (PassToPan(e, 0) || !center_) return;
    dragged_ = true;
    edit_.Begin(center_);
}

void CenterMarkerTool::OnDrag(PointerEventData& e) {
    if (PassToPan(e, 1) || !center_ || !handler_) return;
    handler_->Place(e.position);
    edit_.Step([this] { write(); });
    ShowToolMagnifier(handler_->Position());
}

void CenterMarkerTool::OnEndDrag(PointerEventData& e) {
    if (PassToPan(e, 2)) return;
    dragged_ = false;
    edit_.End();
    HideToolMagnifier();
}

void CenterMarkerTool::Deactivate() {
    Show(false);
    // Release also nulls handler_, so a later click or drag step stops at its guard.
    ToolPool::Release(handler_);
}

} // namespace Quorvel::UI
