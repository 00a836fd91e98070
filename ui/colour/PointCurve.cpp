/*
 * Keeps a set of draggable handles and one line in step with a list of 2D points that the derived
 * curve supplies. bind comes first, since it makes the line; the derived class then adds handles,
 * fills linePoints_ and calls drawLine. A handle drag opens an edit, changes the point in steps
 * and closes the edit, while adding or removing a point is a single edit followed by a reset of
 * the panels. Handles share ownership of their points, so a stale handle is found by comparing
 * pointers with the list.
 */
#include "ui/colour/PointCurve.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiLineRenderer.h"
#include "model/params/GroupParam.h"
#include "model/params/PList.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/curves/CurveLines.h"
#include "ui/props/ParamEdit.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropItem.h"
#include "ui/kit/UIpropEditor.h"

#include <algorithm>
#include <string>

namespace Quorvel::UI {

using Engine::UI::RectOf;

namespace {
constexpr float kHandle = 30.0f, kDot = 16.0f;
}

void PointCurve::bind(UIpropEditor* editor, std::shared_ptr<Data::NData> data) {
    editor_ = editor;
    data_ = std::move(data);
    Owner()->SetActive(true);
    RefreshCorners();
    // An existing line is reused when the curve is bound again; only its colour is set anew below.
    if (!hasLine()) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject("Curve", Owner());
        RectOf(o)->StretchToParent();
        o->SetAsFirstSibling(); // the handles sit over the line
        line_ = o->AddComponent<Engine::UI::UiLineRenderer>();
        line_->width = Config::Instance().LINE_WIDTH() * 0.8f;
        lineObject_ = o;
    }
    line_->color = LineColour();
}

MRHandler* PointCurve::addHandle(const std::shared_ptr<Data::PVector2>& pv, glm::vec2 screen) {
    // The handle's hit area is larger than its dot, whose first-child image takes the curve's tint.
    Engine::SceneObject* o = Engine::UI::CreateUiObject("Point", Owner());
    auto* r = RectOf(o);
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta({kHandle, kHandle});
    auto* hit = o->AddComponent<Engine::UI::Image>();
    hit->color = glm::vec4(0.0f);
    Engine::SceneObject* dot = Engine::UI::CreateUiObject("Dot", o);
    auto* dr = RectOf(dot);
    dr->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    dr->SetPivot({0.5f, 0.5f});
    dr->SetSizeDelta({kDot, kDot});
    auto* image = dot->AddComponent<Engine::UI::Image>();
    image->SetIcon("SVG/circle");
    // The dot lets presses through to the transparent square behind it, whose object carries the
    // MRHandler.
    image->raycastTarget = false;
    image->color = HandleColour();
    auto* h = o->AddComponent<MRHandler>();
    // The index is the list size before the push below, so the first handle gets 0.
    h->Activate(this, pv, static_cast<int>(PointList.size()));
    PlaceAtScreen(r, screen);
    // A handle added while the curve is hidden starts hidden too.
    o->SetActive(shown_);
    PointList.push_back(h);
    return h;
}

// Names follow position, not identity: points at x 0.7 and 0.2 become point1 and point0. The
// stable sort keeps points with equal x in their present order, so their names don't swap.
void PointCurve::ReorderPoints(Data::PList& points) {
    std::stable_sort(points.List.begin(), points.List.end(), [](const auto& a, const auto& b) {
        auto* va = dynamic_cast<Data::PVector2*>(a.get());
        auto* vb = dynamic_cast<Data::PVector2*>(b.get());
        return va && vb && va->EvalVec2().x < vb->EvalVec2().x;
    });
    for (size_t i = 0; i < points.List.size(); ++i)
        if (points.List[i]) points.List[i]->Name = "point" + std::to_string(i);
}

void PointCurve::removePoint(const std::shared_ptr<Data::PList>& points, const std::shared_ptr<Data::PVector2>& point) {
    // The lambda holds its own reference to the point, because the refresh inside may destroy the
    // handle that the caller took it from.
    ParamEdit::Apply(points, [this, points, point] {
        auto& list = points->List;
        list.erase(std::remove(list.begin(), list.end(), point), list.end());
        RefreshCurve(true); // the handles no longer match: rebuilt from the list
    });
    afterListEdit();
}

void PointCurve::destroyHandles() {
    for (MRHandler* h : PointList)
        if (h && !h->IsDestroyed()) Engine::SceneObject::Destroy(h->Owner());
    PointList.clear();
}

// Compares by pointer, ignoring order and values, so moving a point doesn't force a rebuild. With
// handles for A, B and C and a list of only A and B, each point is found but 2 differs from 3, so
// the result is false.
bool PointCurve::handlesMatchData() const {
    auto points = Points();
    if (!points) return PointList.empty();
    size_t n = 0;
    for (const auto& p : points->List) {
        auto* pv = dynamic_cast<Data::PVector2*>(p.get());
        if (!pv) continue;
        if (std::none_of(PointList.begin(), PointList.end(), [pv](MRHandler* h) { return h->Data.get() == pv; }))
            return false;
        ++n;
    }
    return n == PointList.size();
}

void PointCurve::drawLine() { CurveLines::SetScreenPoints(line_, linePoints_); }

void PointCurve::Destroy() {
    if (Engine::SceneObject* o = lineObject_.Get()) Engine::SceneObject::Destroy(o);
    // With the line handle cleared, hasLine is false: a refresh of the tone curve then does
    // nothing, and the next bind makes a new line.
    lineObject_ = nullptr;
    line_ = nullptr;
    destroyHandles();
    linePoints_.clear();
}

void PointCurve::OnBeginDrag(Engine::UI::PointerEventData& e) {
    ColourPanelCalls::HandToPropList(ColourPanelCalls::EDrag::Begin, e);
}

void PointCurve::OnDrag(Engine::UI::PointerEventData& e) {
    ColourPanelCalls::HandToPropList(ColourPanelCalls::EDrag::Drag, e);
}

void PointCurve::OnEndDrag(Engine::UI::PointerEventData& e) {
    ColourPanelCalls::HandToPropList(ColourPanelCalls::EDrag::End, e);
}

void PointCurve::_OnItemDragBegin(MRHandler& handle) {
    if (!handle.Data) return;
    // The edit opens before the row is looked up, so a drag is recorded even when there is no row
    // to highlight.
    edit_.Begin(handle.Data);
    if (ColourPanelCalls::IsMINI() || !editor_ || !editor_->PropItem()) return;
    if (UIParamItem* row = editor_->PropItem()->FindParam(handle.Data))
        row->Highlight(true, false, 1.0f, 0.0f, UIParamItem::EHighlight::Info);
}

// Runs between _OnItemDragBegin and _OnItemDragEnd, as it needs the open edit. The step captures
// the point and value by copy, so it doesn't depend on the handle.
void PointCurve::dragStep(MRHandler& handle, glm::vec2 screen, glm::vec2 value) {
    PlaceAtScreen(RectOf(handle.Owner()), screen);
    auto point = handle.Data;
    edit_.Step([point, value] { point->Set(value, true); });
    if (ColourPanelCalls::IsMINI()) RefreshCurve(false);
    else ColourPanelCalls::RefreshRow(editor_);
    ColourPanelCalls::RefreshTool();
}

void PointCurve::_OnItemDragEnd(MRHandler&) {
    // The hook runs while the edit is still open, after the last drag step.
    beforeDragEnd();
    edit_.End();
}

void PointCurve::afterListEdit() { ColourPanelCalls::ResetUI(); }

} // namespace Quorvel::UI
