#include "ui/colour/ToneCurve.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiLineRenderer.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PList.h"
#include "ops/DataUpdater.h"
#include "props/colour/ColourCurveProp.h"
#include "props/colour/GIMPCurve.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/curves/CurveLines.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropItem.h"
#include "ui/shell/UIpropEditor.h"

#include <algorithm>
#include <string>

namespace Quorvel::UI {

using Engine::UI::RectOf;

namespace {
constexpr float kHandle = 30.0f, kDot = 16.0f;
constexpr int kLinePoints = ToneCurve::LINE_SEGMENTS + 1;
} // namespace

void ToneCurve::Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data) {
    editor_ = editor;
    data_ = std::move(data);
    Owner()->SetActive(true);
    RefreshCorners();
    if (!lineObject_.Get()) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject("Curve", Owner());
        RectOf(o)->StretchToParent();
        o->SetAsFirstSibling(); // the handles sit over the line
        line_ = o->AddComponent<Engine::UI::UiLineRenderer>();
        line_->width = Config::Instance().LINE_WIDTH() * 0.8f;
        lineObject_ = o;
    }
    line_->color = LineColour();
    OnActivated();
    ResetCurve();
}

MRHandler* ToneCurve::makeHandle() {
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
    image->raycastTarget = false;
    image->color = HandleColour();
    return o->AddComponent<MRHandler>();
}

void ToneCurve::AddPoint(const std::shared_ptr<Data::PVector2>& pv) {
    MRHandler* h = makeHandle();
    h->Activate(this, pv, static_cast<int>(PointList.size()));
    PlaceAtScreen(RectOf(h->Owner()), DeNormalize(pv->EvalVec2()));
    h->Owner()->SetActive(active_);
    PointList.push_back(h);
}

void ToneCurve::ReorderPoints(Data::PList& points) {
    std::stable_sort(points.List.begin(), points.List.end(), [](const auto& a, const auto& b) {
        auto* va = dynamic_cast<Data::PVector2*>(a.get());
        auto* vb = dynamic_cast<Data::PVector2*>(b.get());
        return va && vb && va->EvalVec2().x < vb->EvalVec2().x;
    });
    for (size_t i = 0; i < points.List.size(); ++i)
        if (points.List[i]) points.List[i]->Name = "point" + std::to_string(i);
}

void ToneCurve::ResetCurve() {
    for (MRHandler* h : PointList)
        if (h && !h->IsDestroyed()) Engine::SceneObject::Destroy(h->Owner());
    PointList.clear();
    if (auto points = Points()) {
        ReorderPoints(*points);
        for (const auto& p : points->List)
            if (auto pv = std::dynamic_pointer_cast<Data::PVector2>(p)) AddPoint(pv);
    }
    RefreshCurve(true);
}

bool ToneCurve::handlesMatchData() const {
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

void ToneCurve::RefreshCurve(bool resize) {
    if (!lineObject_.Get() || !data_) return;
    // An undo or a load replaces the list's points: the handles follow the data again.
    if (!handlesMatchData()) {
        ResetCurve();
        return;
    }
    RefreshCorners();
    const size_t n = PointList.size();
    const size_t count = kLinePoints * (n + 1);
    if (resize || linePoints_.size() != count) linePoints_.assign(count, BL());
    std::vector<glm::vec2> pos(n);
    for (size_t i = 0; i < n; ++i) pos[i] = DeNormalize(PointList[i]->Data->EvalVec2());
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pos[a].x < pos[b].x; });
    std::vector<MRHandler*> sorted(n);
    std::vector<glm::vec2> h(n);
    for (size_t i = 0; i < n; ++i) {
        sorted[i] = PointList[order[i]];
        h[i] = pos[order[i]];
        sorted[i]->Index = static_cast<int>(i);
        PlaceAtScreen(RectOf(sorted[i]->Owner()), h[i]);
    }
    PointList = std::move(sorted);

    const float left = BL().x, right = BR().x, bottom = BL().y, top = TL().y;
    const auto clampToRect = [=](glm::vec2 p) {
        return glm::vec2(std::clamp(p.x, left, right), std::clamp(p.y, bottom, top));
    };
    const float hardness = Hardness();
    const auto segment = [&](size_t i, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4) {
        Colour::MakeGIMPCurve(linePoints_, p1, p2, p3, p4, LINE_SEGMENTS, static_cast<int>(kLinePoints * i), hardness,
                              clampToRect);
    };
    if (n == 0) {
        // No points: the identity diagonal.
        segment(0, BL(), BL(), TR(), TR());
    } else {
        const glm::vec2 L(left, h.front().y), R(right, h.back().y);
        segment(0, L, L, h[0], h[0]);
        for (size_t k = 1; k < n; ++k) segment(k, k == 1 ? L : h[k - 2], h[k - 1], h[k], k + 1 < n ? h[k + 1] : R);
        segment(n, h[n - 1], h[n - 1], R, R);
    }
    CurveLines::SetScreenPoints(line_, linePoints_);
}

void ToneCurve::SetActive(bool active) {
    active_ = active;
    for (MRHandler* h : PointList) h->Owner()->SetActive(active);
    if (Engine::SceneObject* o = lineObject_.Get()) {
        o->SetActive(active);
        line_->width = Config::Instance().LINE_WIDTH() * (active ? 0.8f : 0.5f);
    }
    if (active) Owner()->SetAsLastSibling();
    else Owner()->SetAsFirstSibling();
    RefreshCurve(false);
}

void ToneCurve::Destroy() {
    if (Engine::SceneObject* o = lineObject_.Get()) Engine::SceneObject::Destroy(o);
    lineObject_ = nullptr;
    line_ = nullptr;
    for (MRHandler* h : PointList)
        if (h && !h->IsDestroyed()) Engine::SceneObject::Destroy(h->Owner());
    PointList.clear();
    linePoints_.clear();
}

float ToneCurve::LineYAt(float x) const {
    if (linePoints_.empty()) return BL().y;
    for (size_t i = 1; i < linePoints_.size(); ++i) {
        const glm::vec2 a = linePoints_[i - 1], b = linePoints_[i];
        if ((a.x <= x && x <= b.x) || (b.x <= x && x <= a.x)) {
            const float t = b.x != a.x ? (x - a.x) / (b.x - a.x) : 0.0f;
            return a.y + t * (b.y - a.y);
        }
    }
    return x <= linePoints_.front().x ? linePoints_.front().y : linePoints_.back().y;
}

bool ToneCurve::AddPointAt(float x) {
    auto points = Points();
    if (!points || !data_ || points->Count() + 2 > kMaxPoints + 1) return false;
    RefreshCorners();
    if (x < BL().x || x > BR().x) return false;
    const glm::vec2 at(x, LineYAt(x));
    for (MRHandler* h : PointList)
        if (glm::distance(DeNormalize(h->Data->EvalVec2()), at) < kNearPoint * size_.x) return false;
    Ops::DataUpdater::Main().UpdateParamImmediately(points, [this, points, at] {
        auto pv = Data::ColourCurveProp::MakeUnitPoint("point" + std::to_string(points->Count() + 1), Normalize(at),
                                                       data_.get());
        points->Add(pv);
        AddPoint(pv);
        ReorderPoints(*points);
        RefreshCurve(true);
    });
    AfterListEdit();
    return true;
}

bool ToneCurve::DeletePoint(MRHandler& handle) {
    auto points = Points();
    if (!points || points->Count() <= MinPoints()) return false;
    auto target = handle.Data;
    Ops::DataUpdater::Main().UpdateParamImmediately(points, [this, points, target] {
        auto& list = points->List;
        list.erase(std::remove(list.begin(), list.end(), target), list.end());
        RefreshCurve(true); // the handles no longer match: rebuilt from the list
    });
    AfterListEdit();
    return true;
}

void ToneCurve::AfterListEdit() { ColourPanelCalls::ResetUI(); }

void ToneCurve::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (e.dragging) return;
    AddPointAt(e.position.x);
}

void ToneCurve::OnBeginDrag(Engine::UI::PointerEventData& e) {
    ColourPanelCalls::HandToPropList(ColourPanelCalls::EDrag::Begin, e);
}

void ToneCurve::OnDrag(Engine::UI::PointerEventData& e) {
    ColourPanelCalls::HandToPropList(ColourPanelCalls::EDrag::Drag, e);
}

void ToneCurve::OnEndDrag(Engine::UI::PointerEventData& e) {
    ColourPanelCalls::HandToPropList(ColourPanelCalls::EDrag::End, e);
}

void ToneCurve::_OnItemDragBegin(MRHandler& handle) {
    if (!handle.Data) return;
    Ops::DataUpdater::Main().BeginParam(handle.Data, true);
    if (ColourPanelCalls::IsMINI() || !editor_ || !editor_->PropItem()) return;
    if (UIParamItem* row = editor_->PropItem()->FindParam(handle.Data))
        row->Highlight(true, false, 1.0f, 0.0f, UIParamItem::EHighlight::Info);
}

void ToneCurve::_OnItemDrag(MRHandler& handle, Engine::UI::PointerEventData& e) {
    if (!handle.Data) return;
    RefreshCorners();
    glm::vec2 p(std::clamp(e.position.x, BL().x, BR().x), std::clamp(e.position.y, BL().y, TL().y));
    const size_t i = static_cast<size_t>(std::max(handle.Index, 0));
    const float lo = i > 0 && i - 1 < PointList.size() ? DeNormalize(PointList[i - 1]->Data->EvalVec2()).x : BL().x;
    const float hi = i + 1 < PointList.size() ? DeNormalize(PointList[i + 1]->Data->EvalVec2()).x : BR().x;
    p.x = std::clamp(p.x, lo, std::max(lo, hi));
    PlaceAtScreen(RectOf(handle.Owner()), p);
    const glm::vec2 value = Normalize(p);
    auto point = handle.Data;
    Ops::DataUpdater::Main().UpdateParam([point, value] { point->Set(value, true); }, true);
    AfterDragStep();
}

void ToneCurve::AfterDragStep() {
    if (ColourPanelCalls::IsMINI()) RefreshCurve(false);
    else ColourPanelCalls::RefreshRow(editor_);
    ColourPanelCalls::RefreshTool();
}

void ToneCurve::_OnItemDragEnd(MRHandler&) { Ops::DataUpdater::Main().EndParam(true); }

void ToneCurve::_OnItemDoubleClick(MRHandler& handle) { DeletePoint(handle); }

} // namespace Quorvel::UI
