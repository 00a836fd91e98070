/*
 * Turns presses and drags on one handle into changes of one point of the prop: x and y hold the
 * offset from rest, z the brush size. Activate looks the point up by Index and must run before the
 * gestures, which do nothing without a point. Each change is followed by a refresh that places the
 * handle again and redraws its two circles. The circles live in the contour's line container, so
 * the handler has to show, hide and destroy them itself.
 */
#include "ui/vision/FaceDIYHandler.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLineRenderer.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PList.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/colour/MRWidget.h"
#include "ui/curves/CurveLines.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropItem.h"
#include "ui/vision/FaceDIYContour.h"
#include "ui/vision/FaceDIYEditor.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace Quorvel::UI {

using Engine::UI::RectOf;

namespace {
const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1}, kWhite{1, 1, 1, 1}, kSize{1, 0.92156863f, 0.015686275f, 1};

Engine::UI::UiLineRenderer* Line(const Engine::Handle<Engine::SceneObject>& o) {
    Engine::SceneObject* s = o.Get();
    return s ? s->GetComponent<Engine::UI::UiLineRenderer>() : nullptr;
}

void Redraw(const std::shared_ptr<Data::NData>& data) {
    if (auto* node = data ? data->Layer() : nullptr) node->Draw(-1, true);
}

// Does nothing in MINI or when the contour isn't tied to an editor with a prop item; a point
// without a row is passed over.
void Highlight(FaceDIYContour* owner, const std::shared_ptr<Data::PVector3>& point, float fade) {
    if (ColourPanelCalls::IsMINI() || !owner || !owner->Editor || !owner->Editor->PropItem()) return;
    if (UIParamItem* row = owner->Editor->PropItem()->FindParam(point))
        row->Highlight(true, false, fade, 0.0f, UIParamItem::EHighlight::Info);
}
} // namespace

void FaceDIYHandler::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

// Sizes 0 to 1 fill the first half of the slider and 1 to 3 the second: size 0.5 sits at 0.25,
// size 1 in the middle and size 2 at 0.75.
float FaceDIYHandler::SliderOf(float z) { return z <= 1.0f ? z / 2.0f : 0.5f + (z - 1.0f) / 4.0f; }

// Undoes SliderOf for sizes 0 to 3: 0.75 gives 1 + 2 * 0.5 = 2. Values outside 0 to 1 are clamped,
// so the size stays between 0 and 3.
float FaceDIYHandler::SizeOf(float t) {
    return t < 0.5f ? std::clamp(2.0f * t, 0.0f, 1.0f) : 1.0f + 2.0f * std::clamp(2.0f * (t - 0.5f), 0.0f, 1.0f);
}

void FaceDIYHandler::Activate(FaceDIYContour* owner, const std::shared_ptr<Data::NData>& data) {
    owner_ = owner;
    if (Text) Text->SetText(std::to_string(Index));
    auto list = data ? data->Get<Data::PList>(owner->Path) : nullptr;
    Point = list ? list->Get<Data::PVector3>(static_cast<size_t>(Index)) : nullptr;
    // The template places each handle at its rest place by its anchors.
    if (!oriKnown_) {
        // Read once only, because Refresh moves the anchors; reading them again would take a
        // displaced place for the rest place.
        OriPos = RectOf(Owner())->AnchorMin();
        oriKnown_ = true;
    }
    Select(false);
    RefreshCorners();
    ColourPanelCalls::Later(
        this, [this] { Refresh(); }, 1);
}

glm::vec2 FaceDIYHandler::Place() const {
    if (!Point) return OriPos;
    const glm::vec3 v = Point->EvalVec3();
    // An offset of (1, -0.5) moves the handle by (0.1, -0.05) of the face rectangle.
    return OriPos + glm::vec2(v.x, v.y) * kReach;
}

void FaceDIYHandler::Refresh() {
    if (!oriKnown_) return;
    auto* r = RectOf(Owner());
    const glm::vec2 at = Place();
    // Moving the anchors and not the position keeps the handle at the same spot on the face when
    // the rectangle changes size.
    r->SetAnchors(at, at);
    r->SetAnchoredPosition({0, 0});
    drawCircles();
}

void FaceDIYHandler::drawCircles() {
    if (!owner_ || !owner_->LineContainer || !Point) return;
    const auto make = [this](Engine::Handle<Engine::SceneObject>& h, const char* name) {
        // An existing circle is kept, so repeated refreshes only move it.
        if (h.Get()) return;
        Engine::SceneObject* o = Engine::UI::CreateUiObject(name, owner_->LineContainer);
        RectOf(o)->StretchToParent();
        auto* l = o->AddComponent<Engine::UI::UiLineRenderer>();
        l->width = Config::Instance().LINE_WIDTH() * 0.5f;
        l->loop = true;
        l->color = kGrey;
        h = o;
    };
    make(circleOri_, "circleOri");
    make(circle_, "circle");
    const glm::vec2 centre = owner_->ToScreen(Place());
    const float width = RectOf(Owner())->Width();
    const float z = Point->EvalVec3().z;
    const auto ring = [&](const Engine::Handle<Engine::SceneObject>& h, float radius) {
        std::vector<glm::vec2> pts(kCircleSegments);
        // Thirty points 12 degrees apart; the renderer's loop flag joins the last to the first.
        for (int i = 0; i < kCircleSegments; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kCircleSegments;
            pts[static_cast<size_t>(i)] = centre + radius * glm::vec2(std::cos(a), std::sin(a));
        }
        CurveLines::SetScreenPoints(Line(h), pts);
        // The circle isn't a child of the handle, so it has to be given the handle's visibility.
        h.Get()->SetActive(Owner()->ActiveInHierarchy());
    };
    ring(circleOri_, width);
    // The radius grows with the square of the size: at 1 it meets the reference circle, at 2 it is
    // four times as wide, at 0 it shrinks to the centre.
    ring(circle_, width * z * z);
}

void FaceDIYHandler::Select(bool flag) {
    selected_ = flag;
    if (auto* l = Line(circleOri_)) l->color = flag ? kWhite : kGrey;
    if (auto* l = Line(circle_)) l->color = flag ? kSize : kGrey;
}

void FaceDIYHandler::DestroyCircles() {
    for (auto* h : {&circleOri_, &circle_})
        if (Engine::SceneObject* o = h->Get()) Engine::SceneObject::Destroy(o);
    // Clearing the handles lets drawCircles make new circles next time.
    circleOri_ = circle_ = nullptr;
}

void FaceDIYHandler::OnPointerDown(Engine::UI::PointerEventData&) {
    if (!owner_ || !Point) return;
    owner_->DeselectAll();
    // The circles have to exist before Select, which can only colour those already made.
    drawCircles();
    Select(true);
    Highlight(owner_, Point, 1.0f);
    if (owner_->RadiusSlider) {
        // The slider is shared by the group, so each press binds it anew. The callback holds its
        // own copies of the point and data and therefore keeps writing to the point pressed,
        // changing z and leaving x and y.
        auto point = Point;
        auto data = owner_->Data();
        FaceDIYContour* owner = owner_;
        // The brush size is written directly, outside any edit.
        owner_->RadiusSlider->Activate(
            [point, data, owner](float t) {
                const glm::vec3 v = point->EvalVec3();
                point->Set(glm::vec3(v.x, v.y, SizeOf(t)));
                Redraw(data);
                owner->Refresh();
            },
            SliderOf(Point->EvalVec3().z));
    }
    dragged_ = false;
}

void FaceDIYHandler::OnPointerUp(Engine::UI::PointerEventData& e) {
    if (!owner_ || !Point) return;
    const double now = RealTime();
    // Two taps released at 10.0 and 10.3 seconds count as a double tap. A drag stores -1 below, so
    // the tap after it can't pair with it.
    if (!dragged_ && lastRelease_ >= 0 && now - lastRelease_ < kDoubleTap) {
        // A double tap puts the point back at rest.
        Point->Reset();
        owner_->Refresh();
        ColourPanelCalls::RefreshTool();
        Redraw(owner_->Data());
        // Runs the press again so that the slider takes the size the point has after the reset.
        OnPointerDown(e);
    }
    lastRelease_ = dragged_ ? -1 : now;
}

void FaceDIYHandler::OnBeginDrag(Engine::UI::PointerEventData&) {
    if (!Point) return;
    // Stays set until the next press, so OnPointerUp and OnEndDrag can both read it in either
    // order.
    dragged_ = true;
    edit_.Begin(Point);
    Highlight(owner_, Point, 0.5f);
}

void FaceDIYHandler::OnDrag(Engine::UI::PointerEventData& e) {
    if (!Point || !owner_ || !dragged_) return;
    const glm::vec2 p = owner_->ToUnits(e.position);
    const glm::vec3 v = Point->EvalVec3();
    // The offset follows the pointer itself and is limited to one unit each way: from rest x 0.3,
    // a pointer at 0.36 gives 0.6 and one at 0.55 gives 1. The brush size in z is carried over.
    const glm::vec3 next(std::clamp(p.x - OriPos.x, -kReach, kReach) / kReach,
                         std::clamp(p.y - OriPos.y, -kReach, kReach) / kReach, v.z);
    auto point = Point;
    edit_.Step([point, next] { point->Set(next); });
    owner_->Refresh();
    ColourPanelCalls::RefreshTool();
    Refresh();
}

void FaceDIYHandler::OnEndDrag(Engine::UI::PointerEventData&) {
    // Ends an edit only if OnBeginDrag has begun one.
    if (!dragged_) return;
    edit_.End();
}

} // namespace Quorvel::UI
