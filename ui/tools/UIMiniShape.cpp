#include "ui/tools/UIMiniShape.h"

#include "core/Config.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/tracking/DataTracking.h"
#include "model/tracking/TrackingServices.h"
#include "ops/DataUpdater.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using Engine::UI::PointerEventData;
using Ops::DataUpdater;
namespace TS = ToolSpace;

namespace {
constexpr float kDegToRad = 0.017453292f, kRadToDeg = 57.29578f;
const glm::vec4 kRed{1, 0, 0, 1};
} // namespace

bool UIMiniShape::tracking() {
    auto& t = Logic::TrackingServices::Get();
    return t.IsTracking && t.IsTracking();
}

void UIMiniShape::SetData(EType type, std::shared_ptr<Data::PVector2> center, std::shared_ptr<Data::PVector2> size,
                          std::shared_ptr<Data::PFloat> rot, Data::DataTracking* trackingData) {
    _type = type;
    _center = std::move(center);
    _size = std::move(size);
    _rot = std::move(rot);
    _trackingData = trackingData;
}

float UIMiniShape::RotRadius() const {
    const glm::vec2 s = TS::ViewSize();
    return 0.25f * std::min(s.x, s.y);
}

glm::vec2 UIMiniShape::pCenter() const {
    if (!_center) return glm::vec2(0.5f);
    return _trackingData ? _trackingData->GetCenter(_center.get()) : _center->EvalVec2();
}

void UIMiniShape::setPCenter(glm::vec2 v) {
    if (!_center) return;
    if (_trackingData) _trackingData->SetCenter(*_center, v);
    else _center->Set(v, true);
}

glm::vec2 UIMiniShape::WCenter() const { return TS::ToScreen(_transform, pCenter()); }
void UIMiniShape::setWCenter(glm::vec2 screen) { setPCenter(TS::ToValue(_transform, screen)); }

glm::vec2 UIMiniShape::fixRatio() const {
    const glm::vec2 f = _transform ? _transform->GetViewportFixRatio(false) : glm::vec2(1.0f);
    return f.x > 0.0f && f.y > 0.0f ? f : glm::vec2(1.0f);
}

void UIMiniShape::release() {
    for (UIHandler** h : {&_centerHandler, &_sbl, &_stl, &_str, &_sbr, &_rotHandler}) ToolPool::Release(*h);
    DestroyLines(_outline);
    _rotline.Destroy();
}

void UIMiniShape::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    release();
    _transform = TS::TransformFor(node.get(), data.get());
    Show(true);
    EnableSurface(true);
    _rotHandler = ToolPool::Get<UIHandler>("Rot2", Owner());
    _centerHandler = ToolPool::Get<UIHandler>("Pos", Owner());
    if (_centerHandler) Engine::UI::RectOf(_centerHandler->Owner())->SetLocalScale(glm::vec2(1.0f));
    for (UIHandler** h : {&_sbl, &_stl, &_str, &_sbr}) *h = ToolPool::Get<UIHandler>("Scale_Small", Owner());
    for (UIHandler* h : {_rotHandler, _centerHandler, _sbl, _stl, _str, _sbr})
        if (h) h->Activate(this, true);
    const float w = 0.5f * Config::Instance().LINE_WIDTH();
    if (_type == EType::Circle)
        _outline.push_back(ToolLine::Create({"mini_shape_circle", w, kRed, false, 1, 31}, Owner()));
    else
        for (int i = 0; i < 4; ++i) _outline.push_back(ToolLine::Create({"mini_shape_size", w, kRed}, Owner()));
    _rotline = ToolLine::Create({"rot_line", w, kRed}, Owner());
    _activated = true;
    _activatedType = _type;
    Refresh();
}

void UIMiniShape::Refresh() {
    if (!_activated || _activatedType != _type || !_centerHandler || !_size || !_rot) return;
    _centerHandler->Place(WCenter());
    const glm::vec2 s = _size->EvalVec2();
    const float theta = _rot->Eval() * kDegToRad;
    const glm::vec2 c = _center ? _center->EvalVec2() : glm::vec2(0.5f);
    const glm::vec2 f = fixRatio();
    // The shape pass measures sizes in fractions of the canvas's shorter side (in f's units).
    const float unit = std::min(f.x, f.y);
    const bool moving = _trackingData && !_trackingData->Empty();
    auto place = [&](glm::vec2 o) {
        return TS::ToScreen(_transform, moving ? _trackingData->ApplyTo(_trackingData->StartPos + o) : c + o);
    };
    const glm::vec2 signs[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const std::array<UIHandler*, 4> corners = Corners();
    std::array<glm::vec2, 4> pts;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 o = TS::Rotate(signs[i] * s * 0.5f * unit, theta) / f;
        pts[i] = place(o);
        if (corners[i]) corners[i]->Place(pts[i]);
    }
    if (_type == EType::Rect && _outline.size() == 4)
        for (int i = 0; i < 4; ++i) _outline[i].Straight(pts[i], pts[(i + 1) % 4]);
    if (_type == EType::Circle && _outline.size() == 1) {
        std::vector<glm::vec2> ring(31);
        for (int k = 0; k <= 30; ++k) {
            const float phi = 6.2831853f * static_cast<float>(k) / 30.0f;
            ring[k] = place(TS::Rotate(glm::vec2(s.x * std::cos(phi), s.y * std::sin(phi)) * 0.5f * unit, theta) / f);
        }
        _outline[0].SetPoints(ring);
    }
    const float layerRot = _node && _node->Transform() && _node->Transform()->Rot() ? _node->Transform()->Rot()->Eval()
                                                                                    : 0.0f;
    const float a = (_rot->Eval() + layerRot) * kDegToRad;
    const glm::vec2 rh = WCenter() + RotRadius() * glm::vec2(std::cos(a), std::sin(a));
    if (_rotHandler) _rotHandler->Place(rh);
    _rotline.Straight(WCenter(), rh);
}

void UIMiniShape::Deactivate() {
    Show(false);
    release();
    _activated = false;
}

// ---- moving by the surface

void UIMiniShape::OnBeginDrag(PointerEventData& e) {
    if (tracking() || PassToPan(e, 0) || !_center) return;
    DataUpdater::Main().BeginParam(_center, true);
    _startDragPos = e.pressPosition;
    _startCenter = WCenter();
}

void UIMiniShape::OnDrag(PointerEventData& e) {
    if (tracking() || PassToPan(e, 1) || !_center) return;
    const glm::vec2 delta = e.position - _startDragPos;
    DataUpdater::Main().UpdateParam([this, delta] { setWCenter(_startCenter + delta); });
    Refresh();
    if (_centerHandler) ShowToolMagnifier(_centerHandler->Position());
}

void UIMiniShape::OnEndDrag(PointerEventData& e) {
    if (tracking() || PassToPan(e, 2) || !_center) return;
    DataUpdater::Main().EndParam(true);
    HideToolMagnifier();
}

// ---- handles

void UIMiniShape::OnBeginDragHandler(UIHandler& h, PointerEventData&) {
    if (tracking()) return;
    auto& updater = DataUpdater::Main();
    if (&h == _centerHandler) updater.BeginParam(_center, true);
    else if (&h == _rotHandler) updater.BeginParam(_rot, true);
    else {
        updater.BeginParam(_size, true);
        _startSize = _size ? _size->EvalVec2() : glm::vec2(0.0f);
    }
    _startDragPos = h.StartDragPos;
}

void UIMiniShape::OnDragHandler(UIHandler& h, PointerEventData& e) {
    if (tracking() || !_size || !_rot || !_center) return;
    h.Place(e.position);
    auto& updater = DataUpdater::Main();
    if (&h == _centerHandler) {
        updater.UpdateParam([this, &h] { setPCenter(TS::ToValue(_transform, h.Position())); });
    } else if (&h == _rotHandler) {
        updater.UpdateParam([this, &h] {
            const glm::vec2 d = h.Position() - WCenter();
            const float layerRot = _node && _node->Transform() && _node->Transform()->Rot()
                                       ? _node->Transform()->Rot()->Eval()
                                       : 0.0f;
            _rot->Set(std::atan2(d.y, d.x) * kRadToDeg - layerRot, true);
        });
    } else {
        // In the shape's own frame (aspect-corrected and turned back), where its size is measured.
        const float theta = _rot->Eval() * kDegToRad;
        const glm::vec2 f = fixRatio();
        const float unit = std::max(std::min(f.x, f.y), 1e-6f);
        const glm::vec2 p = TS::Rotate(TS::ToValue(_transform, e.position) * f, -theta);
        const glm::vec2 p0 = TS::Rotate(TS::ToValue(_transform, _startDragPos) * f, -theta);
        glm::vec2 d = (p - p0) * 2.0f / unit;
        if (&h == _sbl) d = {-d.x, -d.y};
        else if (&h == _stl) d = {-d.x, d.y};
        else if (&h == _sbr) d = {d.x, -d.y};
        updater.UpdateParam([this, d] {
            float x = _startSize.x + d.x, y = _startSize.y + d.y;
            if (_size->CanSync && _size->Sync && _startSize.x != 0.0f) y = _startSize.y * (x / _startSize.x);
            _size->Set(glm::vec2(std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)), true);
        });
    }
    Refresh();
}

void UIMiniShape::OnEndDragHandler(UIHandler&, PointerEventData&) {
    if (tracking()) return;
    DataUpdater::Main().EndParam(true);
}

} // namespace Quorvel::UI
