/*
 * Draws a rectangle or ellipse on the preview and turns drags on its handles or on the surface
 * into changes of its centre, size and rotation parameters. SetData comes before Activate, which
 * takes handles from the pool and builds the outline that suits the stored type. Refresh then
 * derives the positions of handles and lines from the parameters. Drags write through edit_ and
 * call Refresh, so the handles end up where the stored values put them. While tracking runs, the
 * drag callbacks do nothing.
 */
#include "ui/tools/UIMiniShape.h"

#include "core/Config.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/tracking/DataTracking.h"
#include "model/tracking/TrackingServices.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/kit/PressDrag.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using Engine::UI::PointerEventData;
namespace TS = ToolSpace;

namespace {
constexpr float kDegToRad = 0.017453292f, kRadToDeg = 57.29578f;
const glm::vec4 kRed{1, 0, 0, 1};
} // namespace

void UIMiniShape::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

// An IsTracking hook that is not set counts as no tracking, so it is tested before it is called.
bool UIMiniShape::tracking() {
    auto& t = Logic::TrackingServices::Get();
    return t.IsTracking && t.IsTracking();
}

// Only stores the inputs. A change of type needs another Activate, because Refresh returns while
// type_ differs from the type the outline was built for. The tracking record is a plain pointer,
// so its owner must outlive its use here.
void UIMiniShape::SetData(EType type, std::shared_ptr<Data::PVector2> center, std::shared_ptr<Data::PVector2> size,
                          std::shared_ptr<Data::PFloat> rot, Data::DataTracking* trackingData) {
    type_ = type;
    center_ = std::move(center);
    size_ = std::move(size);
    rot_ = std::move(rot);
    trackingData_ = trackingData;
}

// Arm length in screen units, independent of the shape's size: a 1600 by 800 view gives 200.
float UIMiniShape::RotRadius() const {
    const glm::vec2 s = TS::ViewSize();
    return 0.25f * std::min(s.x, s.y);
}

glm::vec2 UIMiniShape::pCenter() const {
    if (!center_) return glm::vec2(0.5f);
    return trackingData_ ? trackingData_->GetCenter(center_.get()) : center_->EvalVec2();
}

void UIMiniShape::setPCenter(glm::vec2 v) {
    if (!center_) return;
    if (trackingData_) trackingData_->SetCenter(*center_, v);
    else center_->Set(v, true);
}

glm::vec2 UIMiniShape::WCenter() const { return TS::ToScreen(transform_, pCenter()); }
void UIMiniShape::setWCenter(glm::vec2 screen) { setPCenter(TS::ToValue(transform_, screen)); }

// Falls back to (1, 1) unless both parts are positive, because Refresh divides by the result.
glm::vec2 UIMiniShape::fixRatio() const {
    const glm::vec2 f = transform_ ? transform_->GetViewportFixRatio(false) : glm::vec2(1.0f);
    return f.x > 0.0f && f.y > 0.0f ? f : glm::vec2(1.0f);
}

void UIMiniShape::release() {
    for (UIHandler** h : {&centerHandler_, &sbl_, &stl_, &str_, &sbr_, &rotHandler_}) ToolPool::Release(*h);
    DestroyLines(outline_);
    rotline_.Destroy();
}

void UIMiniShape::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    // Gives back the handles and lines of an earlier activation before new ones are taken, so
    // Activate may be called repeatedly.
    release();
    transform_ = TS::TransformFor(node.get(), data.get());
    Show(true);
    EnableSurface(true);
    rotHandler_ = ToolPool::Get<UIHandler>("Rot2", Owner());
    centerHandler_ = ToolPool::Get<UIHandler>("Pos", Owner());
    if (centerHandler_) Engine::UI::RectOf(centerHandler_->Owner())->SetLocalScale(glm::vec2(1.0f));
    for (UIHandler** h : {&sbl_, &stl_, &str_, &sbr_}) *h = ToolPool::Get<UIHandler>("Scale_Small", Owner());
    for (UIHandler* h : {rotHandler_, centerHandler_, sbl_, stl_, str_, sbr_})
        if (h) h->Activate(this, true);
    // On a small shape the corners cover the centre: the centre stays on top, so a press on it
    // moves the shape rather than resizing it (the corners still show around it).
    if (centerHandler_) Engine::UI::RectOf(centerHandler_->Owner())->SetAsLastSibling();
    const float w = 0.5f * Config::Instance().LINE_WIDTH();
    if (type_ == EType::Circle)
        outline_.push_back(ToolLine::Create({"mini_shape_circle", w, kRed, false, 1, 31}, Owner()));
    else
        for (int i = 0; i < 4; ++i) outline_.push_back(ToolLine::Create({"mini_shape_size", w, kRed}, Owner()));
    rotline_ = ToolLine::Create({"rot_line", w, kRed}, Owner());
    // Both fields must be set before Refresh, whose first test would otherwise return without
    // placing anything.
    activated_ = true;
    activatedType_ = type_;
    Refresh();
}

void UIMiniShape::Refresh() {
    if (!activated_ || activatedType_ != type_ || !centerHandler_ || !size_ || !rot_) return;
    centerHandler_->Place(WCenter());
    const glm::vec2 s = size_->EvalVec2();
    const float theta = rot_->Eval() * kDegToRad;
    const glm::vec2 c = center_ ? center_->EvalVec2() : glm::vec2(0.5f);
    const glm::vec2 f = fixRatio();
    // The shape pass measures sizes in fractions of the canvas's shorter side (in f's units).
    const float unit = std::min(f.x, f.y);
    // With a filled tracking record, each outline point is offset from StartPos and mapped by
    // ApplyTo, so the whole outline follows the tracked motion and not just its centre.
    const bool moving = trackingData_ && !trackingData_->Empty();
    auto place = [&](glm::vec2 o) {
        return TS::ToScreen(transform_, moving ? trackingData_->ApplyTo(trackingData_->StartPos + o) : c + o);
    };
    const glm::vec2 signs[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const std::array<UIHandler*, 4> corners = Corners();
    std::array<glm::vec2, 4> pts;
    for (int i = 0; i < 4; ++i) {
        // Half the size is rotated in aspect-corrected units, then divided by f to return to value
        // units, so that turning does not skew the shape. With f = (2, 1), size (0.5, 0.5) and no
        // rotation, the top-right offset is (0.25, 0.25) / f = (0.125, 0.25).
        const glm::vec2 o = TS::Rotate(signs[i] * s * 0.5f * unit, theta) / f;
        pts[i] = place(o);
        if (corners[i]) corners[i]->Place(pts[i]);
    }
    if (type_ == EType::Rect && outline_.size() == 4)
        for (int i = 0; i < 4; ++i) outline_[i].Straight(pts[i], pts[(i + 1) % 4]);
    if (type_ == EType::Circle && outline_.size() == 1) {
        std::vector<glm::vec2> ring(31);
        // Points are 12 degrees apart, and k = 30 repeats the angle of k = 0 to close the ring.
        for (int k = 0; k <= 30; ++k) {
            const float phi = 6.2831853f * static_cast<float>(k) / 30.0f;
            ring[k] = place(TS::Rotate(glm::vec2(s.x * std::cos(phi), s.y * std::sin(phi)) * 0.5f * unit, theta) / f);
        }
        outline_[0].SetPoints(ring);
    }
    const float layerRot = node_ && node_->Transform() && node_->Transform()->Rot() ? node_->Transform()->Rot()->Eval()
                                                                                    : 0.0f;
    // The arm shows the layer's rotation plus the shape's own; dragging the handle subtracts the
    // layer's part again.
    const float a = (rot_->Eval() + layerRot) * kDegToRad;
    const glm::vec2 rh = WCenter() + RotRadius() * glm::vec2(std::cos(a), std::sin(a));
    if (rotHandler_) rotHandler_->Place(rh);
    rotline_.Straight(WCenter(), rh);
}

void UIMiniShape::Deactivate() {
    Show(false);
    release();
    activated_ = false;
}

// ---- moving by the surface

void UIMiniShape::OnBeginDrag(PointerEventData& e) {
    if (tracking() || PassToPan(e, 0) || !center_) return;
    edit_.Begin(center_);
    // Measured from the press, so movement made before the drag began counts too.
    startDragPos_ = e.pressPosition;
    startCenter_ = WCenter();
}

void UIMiniShape::OnDrag(PointerEventData& e) {
    if (tracking() || PassToPan(e, 1) || !center_) return;
    const glm::vec2 delta = e.position - startDragPos_;
    // The total movement is added to the centre saved at the start, so nothing accumulates between
    // events. A start centre of (100, 100) and a pointer moved by (20, -10) give (120, 90).
    edit_.Step([this, delta] { setWCenter(startCenter_ + delta); });
    Refresh();
    if (centerHandler_) ShowToolMagnifier(centerHandler_->Position());
}

void UIMiniShape::OnEndDrag(PointerEventData& e) {
    if (tracking() || PassToPan(e, 2) || !center_) return;
    edit_.End();
    HideToolMagnifier();
}

// ---- handles

void UIMiniShape::OnBeginDragHandler(UIHandler& h, PointerEventData&) {
    if (tracking()) return;
    if (&h == centerHandler_) edit_.Begin(center_);
    else if (&h == rotHandler_) edit_.Begin(rot_);
    else {
        edit_.Begin(size_);
        startSize_ = size_ ? size_->EvalVec2() : glm::vec2(0.0f);
    }
    startDragPos_ = h.StartDragPos;
}

void UIMiniShape::OnDragHandler(UIHandler& h, PointerEventData& e) {
    if (tracking() || !size_ || !rot_ || !center_) return;
    // The centre and rotation branches read the handle's position, so it moves to the pointer
    // first. The closing Refresh then puts it back in line with the parameters, which returns the
    // rotation handle to its fixed arm length.
    h.Place(e.position);
    if (&h == centerHandler_) {
        edit_.Step([this, &h] { setPCenter(TS::ToValue(transform_, h.Position())); });
    } else if (&h == rotHandler_) {
        edit_.Step([this, &h] {
            const glm::vec2 d = h.Position() - WCenter();
            const float layerRot = node_ && node_->Transform() && node_->Transform()->Rot()
                                       ? node_->Transform()->Rot()->Eval()
                                       : 0.0f;
            // A handle at 90 degrees on a layer turned by 30 stores 60.
            rot_->Set(std::atan2(d.y, d.x) * kRadToDeg - layerRot, true);
        });
    } else {
        // In the shape's own frame (aspect-corrected and turned back), where its size is measured.
        const float theta = rot_->Eval() * kDegToRad;
        const glm::vec2 f = fixRatio();
        const float unit = std::max(std::min(f.x, f.y), 1e-6f);
        const glm::vec2 p = TS::Rotate(TS::ToValue(transform_, e.position) * f, -theta);
        const glm::vec2 p0 = TS::Rotate(TS::ToValue(transform_, startDragPos_) * f, -theta);
        // Doubled because the centre stays put and a corner lies only half the size away from it.
        // With f = (2, 1), no rotation and a value movement of (0.05, 0.1), d is (0.2, 0.2).
        glm::vec2 d = (p - p0) * 2.0f / unit;
        // Signs are flipped per corner so that pulling outwards always enlarges; the top-right
        // corner needs no change.
        if (&h == sbl_) d = {-d.x, -d.y};
        else if (&h == stl_) d = {-d.x, d.y};
        else if (&h == sbr_) d = {d.x, -d.y};
        edit_.Step([this, d] {
            float x = startSize_.x + d.x, y = startSize_.y + d.y;
            // With sync on, x leads and y keeps the starting proportion: (0.4, 0.2) widened to 0.6
            // gives y = 0.3. A zero starting width has no proportion to keep, so y then follows
            // the drag.
            if (size_->CanSync && size_->Sync && startSize_.x != 0.0f) y = startSize_.y * (x / startSize_.x);
            size_->Set(glm::vec2(std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)), true);
        });
    }
    Refresh();
}

void UIMiniShape::OnEndDragHandler(UIHandler&, PointerEventData&) {
    if (tracking()) return;
    edit_.End();
}

} // namespace Quorvel::UI
