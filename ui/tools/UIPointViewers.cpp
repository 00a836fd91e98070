/*
 * Turns parameter values into handles on the preview and handle movements back into values.
 * Activate binds the node and prop, finds the layer transform that later conversions share, and
 * sets up the handles; Refresh then places them from the current values. Dragging runs the other
 * way: the handle is put at the pointer first, and the value is computed from where the handle
 * stands. In the rotation, start-end and corner drags that write happens inside the step of an
 * edit begun at drag start and ended at drag end. Handles come from a shared pool, so they are
 * given back on Deactivate and before a new set is taken.
 */
#include "ui/tools/UIPointViewers.h"

#include "core/Config.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "ui/props/ParamEdit.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/kit/PressDrag.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace Quorvel::UI {


namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// Degrees; a missing transform or rotation parameter counts as no rotation, so callers need no
// check.
float RotationOf(const Data::DataTransform* t) { return t && t->Rot() ? t->Rot()->Eval() : 0.0f; }
} // namespace

// ---------------------------------------------------------------- centre viewer

void UICenterViewer::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    takeMarker();
    transform_ = ToolSpace::TransformFor(node.get(), data.get());
    EnableSurface(true);
    Refresh();
    Show(true);
}

// Does nothing until both the marker and the centre parameter exist, so it may run before SetData
// or Activate.
void UICenterViewer::Refresh() {
    if (!handler_ || !center_) return;
    handler_->Place(ToolSpace::ToScreen(transform_, center_->EvalVec2()));
}

// The inverse of Refresh: the marker's screen position goes back through the same transform, so
// both must use the transform_ set in Activate.
void UICenterViewer::write() {
    if (center_ && handler_) center_->Set(ToolSpace::ToValue(transform_, handler_->Position()), true);
}


// ---------------------------------------------------------------- rotation viewer

float UIRotViewer::Radius() const {
    const glm::vec2 s = ToolSpace::ViewSize();
    // A quarter of the shorter side keeps the whole circle inside the view: a 1600 by 900 view
    // gives a radius of 225.
    return 0.25f * std::min(s.x, s.y);
}

void UIRotViewer::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    // A second Activate without a Deactivate between them would otherwise keep the old handle out
    // of the pool and leave its line behind.
    ToolPool::Release(handler_);
    line_.Destroy();
    handler_ = ToolPool::Get<UIHandler>("Rot2", Owner());
    if (handler_) handler_->Activate(this, true);
    transform_ = ToolSpace::TransformFor(node.get(), data.get());
    Show(true);
    dragged_ = false;
    line_ = ToolLine::Create({"rot_viewer_line", Config::Instance().LINE_WIDTH(), {1, 0, 0, 1}}, Owner());
    Refresh();
}

void UIRotViewer::Refresh() {
    if (!handler_ || !rot_) return;
    // The value is relative to the layer, so the layer's rotation is added for display: a value of
    // 30 on a layer turned by 60 puts the handle at 90 degrees.
    const float a = (rot_->Eval() + RotationOf(transform_)) * kDegToRad;
    const glm::vec2 c = ToolSpace::ViewCenter();
    handler_->Place(c + Radius() * glm::vec2(std::cos(a), std::sin(a)));
    line_.Straight(c, c + Radius() * glm::vec2(std::cos(a), std::sin(a)));
}

void UIRotViewer::OnBeginDragHandler(UIHandler&, Engine::UI::PointerEventData&) {
    if (!rot_) return;
    dragged_ = true;
    edit_.Begin(rot_);
}

void UIRotViewer::OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e) {
    if (!rot_) return;
    h.Place(e.position);
    edit_.Step([this, &h] {
        // Only the direction from the view's centre counts, not the distance. With the layer at 30
        // degrees, a pointer at 90 degrees writes 60. atan2 stays within -180 to 180 before the
        // layer's part is taken off, so on that layer the written values run from -210 to 150.
        const glm::vec2 d = h.Position() - ToolSpace::ViewCenter();
        const float t = std::atan2(d.y, d.x);
        rot_->Set((t - RotationOf(transform_) * kDegToRad) * kRadToDeg, true);
    });
    // Puts the handle back on the circle, since the pointer may have pulled it to any distance
    // from the centre.
    Refresh();
    dragged_ = true;
}

void UIRotViewer::OnEndDragHandler(UIHandler&, Engine::UI::PointerEventData&) {
    dragged_ = false;
    edit_.End();
}

void UIRotViewer::Deactivate() {
    Show(false);
    ToolPool::Release(handler_);
    line_.Destroy();
}

// ---------------------------------------------------------------- start-end viewer

void UIStartEndViewer::releaseHandles() {
    ToolPool::Release(startHandler_);
    ToolPool::Release(endHandler_);
}

void UIStartEndViewer::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    releaseHandles();
    startHandler_ = ToolPool::Get<UIHandler>("Pos", Owner());
    endHandler_ = ToolPool::Get<UIHandler>("Pos", Owner());
    // The pool's result is checked for each handle, so one that could not be had is skipped here
    // and in Refresh.
    for (UIHandler* h : {startHandler_, endHandler_})
        if (h) h->Activate(this, true);
    transform_ = ToolSpace::TransformFor(node.get(), data.get());
    Refresh();
    Show(true);
}

void UIStartEndViewer::Refresh() {
    if (startHandler_ && start_) startHandler_->Place(ToolSpace::ToScreen(transform_, start_->EvalVec2()));
    if (endHandler_ && end_) endHandler_->Place(ToolSpace::ToScreen(transform_, end_->EvalVec2()));
}

void UIStartEndViewer::OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData&) {
    // A handle that is not the start handle is taken as the end, here and in OnDragHandler, so a
    // third handle would need its own case in both.
    const auto& p = &h == startHandler_ ? start_ : end_;
    if (p) edit_.Begin(p);
}

void UIStartEndViewer::OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e) {
    const auto p = &h == startHandler_ ? start_ : end_;
    if (!p) return;
    h.Place(e.position);
    // The closure holds its own shared pointer to the parameter but only a reference to the
    // handle, whose position must already be set by Place.
    edit_.Step([this, p, &h] { p->Set(ToolSpace::ToValue(transform_, h.Position()), true); });
}

void UIStartEndViewer::OnEndDragHandler(UIHandler&, Engine::UI::PointerEventData&) { edit_.End(); }

void UIStartEndViewer::Deactivate() {
    Show(false);
    releaseHandles();
}

// ---------------------------------------------------------------- screen-point viewer

void UIScreenHandler::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void UIScreenHandler::Build(Engine::SceneObject& root) {
    root.AddComponent<UIScreenHandler>();
    ToolTemplates::Body(root, 44, 24, "SVG/square_handle", {0.2f, 0.8f, 1.0f, 1.0f});
}

void UIScreenHandler::Activate(std::shared_ptr<Data::PVector2> point) {
    Owner()->SetActive(true);
    // The transform comes from the prop that owns the point, not from the viewer's node. The cast
    // gives null when that owner is no Logic::Node, and a null point gives null for both.
    Data::NData* prop = point ? point->Prop : nullptr;
    transform_ = ToolSpace::TransformFor(prop ? dynamic_cast<Logic::Node*>(prop->Node) : nullptr, prop);
    // Moved last, because the lines above still read the point.
    point_ = std::move(point);
}

void UIScreenHandler::Refresh() {
    if (point_) PlaceOnScreen(*this, ToolSpace::ToScreen(transform_, point_->EvalVec2()));
}

void UIScreenHandler::SetData() {
    if (!point_) return;
    // Writes the value from the handle's own place on screen, then Refresh places the handle from
    // the value read back, so it shows what the parameter holds.
    point_->Set(ToolSpace::ToValue(transform_, ScreenPosOf(*this)), true);
    Refresh();
}

void UIScreenHandler::Deactivate() { Owner()->SetActive(false); }

void UIScreenHandler::SetScale(float scale, float min) {
    // The scale never exceeds 1 and never falls below min, so min must not be above 1: with min
    // 0.3, a scale of 0.1 gives 0.3 and a scale of 2 gives 1.
    Engine::UI::RectOf(Owner())->SetLocalScale(glm::vec2(std::clamp(scale, min, 1.0f)));
}

void UIScreenHandler::OnBeginDrag(Engine::UI::PointerEventData&) {
    if (point_) edit_.Begin(point_);
}

void UIScreenHandler::OnDrag(Engine::UI::PointerEventData& e) {
    if (!point_) return;
    // Must come before the step, as SetData takes the value from the handle's position and not
    // from the event.
    PlaceOnScreen(*this, e.position);
    edit_.Step([this] { SetData(); });
    ShowToolMagnifier(ScreenPosOf(*this));
}

void UIScreenHandler::OnEndDrag(Engine::UI::PointerEventData&) {
    if (point_) edit_.End();
    // Runs even without a point, so the magnifier cannot stay on screen after the drag.
    HideToolMagnifier();
}

void UIScreenPointViewer::releaseHandles() { ToolPool::ReleaseAll(handlers_); }

void UIScreenPointViewer::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    releaseHandles();
    Show(true);
    for (const auto& p : scPoints_)
        if (auto* h = ToolPool::Get<UIScreenHandler>("ScreenPointHandler", Owner())) {
            h->Activate(p);
            handlers_.push_back(h);
        }
    Refresh();
}

void UIScreenPointViewer::Refresh() {
    // One scale serves all the corners, taken from the node's transform, or from null when there
    // is no node.
    const float s = ToolSpace::HandleScale(node_ ? node_->Transform().get() : nullptr);
    for (UIScreenHandler* h : handlers_) {
        h->Refresh();
        h->SetScale(s, 0.3f);
    }
}

void UIScreenPointViewer::Deactivate() {
    Show(false);
    releaseHandles();
}

} // namespace Quorvel::UI
