#include "ui/tools/UIPointViewers.h"

#include "core/Config.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "ops/DataUpdater.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"

#include <cmath>

namespace Quorvel::UI {

using Ops::DataUpdater;

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

float RotationOf(const Data::DataTransform* t) { return t && t->Rot() ? t->Rot()->Eval() : 0.0f; }
} // namespace

// ---------------------------------------------------------------- centre viewer

void UICenterViewer::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    ToolPool::Release(_handler);
    _handler = ToolPool::Get<UIHandler>("Center", Owner());
    _transform = ToolSpace::TransformFor(node.get(), data.get());
    EnableSurface(true);
    Refresh();
    Show(true);
    _dragged = false;
}

void UICenterViewer::Refresh() {
    if (!_handler || !_center) return;
    _handler->Place(ToolSpace::ToScreen(_transform, _center->EvalVec2()));
}

void UICenterViewer::write() {
    if (_center && _handler) _center->Set(ToolSpace::ToValue(_transform, _handler->Position()), true);
}

void UICenterViewer::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (_dragged || !_center || !_handler || e.button != Engine::UI::PointerButton::Left) return;
    _handler->Place(e.position);
    DataUpdater::Main().UpdateParamImmediately(
        _center, [this] { write(); }, true, true);
}

void UICenterViewer::OnBeginDrag(Engine::UI::PointerEventData& e) {
    if (PassToPan(e, 0) || !_center) return;
    _dragged = true;
    DataUpdater::Main().BeginParam(_center, true);
}

void UICenterViewer::OnDrag(Engine::UI::PointerEventData& e) {
    if (PassToPan(e, 1) || !_center || !_handler) return;
    _handler->Place(e.position);
    DataUpdater::Main().UpdateParam([this] { write(); });
    _dragged = true;
    ShowToolMagnifier(_handler->Position());
}

void UICenterViewer::OnEndDrag(Engine::UI::PointerEventData& e) {
    if (PassToPan(e, 2)) return;
    _dragged = false;
    DataUpdater::Main().EndParam(true);
    HideToolMagnifier();
}

void UICenterViewer::Deactivate() {
    Show(false);
    ToolPool::Release(_handler);
}

// ---------------------------------------------------------------- rotation viewer

float UIRotViewer::Radius() const {
    const glm::vec2 s = ToolSpace::ViewSize();
    return 0.25f * std::min(s.x, s.y);
}

void UIRotViewer::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    ToolPool::Release(_handler);
    _line.Destroy();
    _handler = ToolPool::Get<UIHandler>("Rot2", Owner());
    if (_handler) _handler->Activate(this, true);
    _transform = ToolSpace::TransformFor(node.get(), data.get());
    Show(true);
    _dragged = false;
    _line = ToolLine::Create({"rot_viewer_line", Config::Instance().LINE_WIDTH(), {1, 0, 0, 1}}, Owner());
    Refresh();
}

void UIRotViewer::Refresh() {
    if (!_handler || !_rot) return;
    const float a = (_rot->Eval() + RotationOf(_transform)) * kDegToRad;
    const glm::vec2 c = ToolSpace::ViewCenter();
    _handler->Place(c + Radius() * glm::vec2(std::cos(a), std::sin(a)));
    _line.Straight(c, c + Radius() * glm::vec2(std::cos(a), std::sin(a)));
}

void UIRotViewer::OnBeginDragHandler(UIHandler&, Engine::UI::PointerEventData&) {
    if (!_rot) return;
    _dragged = true;
    DataUpdater::Main().BeginParam(_rot, true);
}

void UIRotViewer::OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e) {
    if (!_rot) return;
    h.Place(e.position);
    DataUpdater::Main().UpdateParam([this, &h] {
        const glm::vec2 d = h.Position() - ToolSpace::ViewCenter();
        const float t = std::atan2(d.y, d.x);
        _rot->Set((t - RotationOf(_transform) * kDegToRad) * kRadToDeg, true);
    });
    Refresh();
    _dragged = true;
}

void UIRotViewer::OnEndDragHandler(UIHandler&, Engine::UI::PointerEventData&) {
    _dragged = false;
    DataUpdater::Main().EndParam(true);
}

void UIRotViewer::Deactivate() {
    Show(false);
    ToolPool::Release(_handler);
    _line.Destroy();
}

// ---------------------------------------------------------------- start-end viewer

void UIStartEndViewer::releaseHandles() {
    ToolPool::Release(_startHandler);
    ToolPool::Release(_endHandler);
}

void UIStartEndViewer::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    releaseHandles();
    _startHandler = ToolPool::Get<UIHandler>("Pos", Owner());
    _endHandler = ToolPool::Get<UIHandler>("Pos", Owner());
    for (UIHandler* h : {_startHandler, _endHandler})
        if (h) h->Activate(this, true);
    _transform = ToolSpace::TransformFor(node.get(), data.get());
    Refresh();
    Show(true);
}

void UIStartEndViewer::Refresh() {
    if (_startHandler && _start) _startHandler->Place(ToolSpace::ToScreen(_transform, _start->EvalVec2()));
    if (_endHandler && _end) _endHandler->Place(ToolSpace::ToScreen(_transform, _end->EvalVec2()));
}

void UIStartEndViewer::OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData&) {
    const auto& p = &h == _startHandler ? _start : _end;
    if (p) DataUpdater::Main().BeginParam(p, true);
}

void UIStartEndViewer::OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e) {
    const auto p = &h == _startHandler ? _start : _end;
    if (!p) return;
    h.Place(e.position);
    DataUpdater::Main().UpdateParam([this, p, &h] { p->Set(ToolSpace::ToValue(_transform, h.Position()), true); });
}

void UIStartEndViewer::OnEndDragHandler(UIHandler&, Engine::UI::PointerEventData&) {
    DataUpdater::Main().EndParam(true);
}

void UIStartEndViewer::Deactivate() {
    Show(false);
    releaseHandles();
}

// ---------------------------------------------------------------- screen-point viewer

void UIScreenHandler::Build(Engine::SceneObject& root) {
    root.AddComponent<UIScreenHandler>();
    ToolTemplates::Body(root, 44, 24, "SVG/square_handle", {0.2f, 0.8f, 1.0f, 1.0f});
}

void UIScreenHandler::Activate(std::shared_ptr<Data::PVector2> point) {
    Owner()->SetActive(true);
    Data::NData* prop = point ? point->Prop : nullptr;
    _transform = ToolSpace::TransformFor(prop ? dynamic_cast<Logic::Node*>(prop->Node) : nullptr, prop);
    _point = std::move(point);
}

void UIScreenHandler::Refresh() {
    if (_point) PlaceOnScreen(*this, ToolSpace::ToScreen(_transform, _point->EvalVec2()));
}

void UIScreenHandler::SetData() {
    if (!_point) return;
    _point->Set(ToolSpace::ToValue(_transform, ScreenPosOf(*this)), true);
    Refresh();
}

void UIScreenHandler::Deactivate() { Owner()->SetActive(false); }

void UIScreenHandler::SetScale(float scale, float min) {
    Engine::UI::RectOf(Owner())->SetLocalScale(glm::vec2(std::clamp(scale, min, 1.0f)));
}

void UIScreenHandler::OnBeginDrag(Engine::UI::PointerEventData&) {
    if (_point) DataUpdater::Main().BeginParam(_point, true);
}

void UIScreenHandler::OnDrag(Engine::UI::PointerEventData& e) {
    if (!_point) return;
    PlaceOnScreen(*this, e.position);
    DataUpdater::Main().UpdateParam([this] { SetData(); });
    ShowToolMagnifier(ScreenPosOf(*this));
}

void UIScreenHandler::OnEndDrag(Engine::UI::PointerEventData&) {
    if (_point) DataUpdater::Main().EndParam(true);
    HideToolMagnifier();
}

void UIScreenPointViewer::releaseHandles() { ToolPool::ReleaseAll(_handlers); }

void UIScreenPointViewer::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    releaseHandles();
    Show(true);
    for (const auto& p : _scPoints)
        if (auto* h = ToolPool::Get<UIScreenHandler>("ScreenPointHandler", Owner())) {
            h->Activate(p);
            _handlers.push_back(h);
        }
    Refresh();
}

void UIScreenPointViewer::Refresh() {
    const float s = ToolSpace::HandleScale(_node ? _node->Transform().get() : nullptr);
    for (UIScreenHandler* h : _handlers) {
        h->Refresh();
        h->SetScale(s, 0.3f);
    }
}

void UIScreenPointViewer::Deactivate() {
    Show(false);
    releaseHandles();
}

} // namespace Quorvel::UI
