/*
 * Draws a tone curve through its handles and turns clicks and drags into edits of the point list.
 * Activate binds the panel and builds the handles, and RefreshCurve then recomputes the whole line
 * from the points' values. The drawn line is also what a click is measured against, so LineYAt
 * reads the result of the last refresh. Dragging relies on the sorted handle order and indices
 * that RefreshCurve leaves behind.
 */
#include "ui/colour/ToneCurve.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiLineRenderer.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PList.h"
#include "props/colour/ColourCurveProp.h"
#include "props/colour/GIMPCurve.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/props/ParamEdit.h"

#include <algorithm>
#include <string>

namespace Quorvel::UI {

using Engine::UI::RectOf;

void ToneCurve::Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data) {
    bind(editor, std::move(data));
    ResetCurve();
}

void ToneCurve::AddPoint(const std::shared_ptr<Data::PVector2>& pv) { addHandle(pv, DeNormalize(pv->EvalVec2())); }

void ToneCurve::ResetCurve() {
    destroyHandles();
    if (auto points = Points()) {
        ReorderPoints(*points);
        for (const auto& p : points->List)
            if (auto pv = std::dynamic_pointer_cast<Data::PVector2>(p)) AddPoint(pv);
    }
    RefreshCurve(true);
}

void ToneCurve::RefreshCurve(bool resize) {
    if (!hasLine() || !data_) return;
    // An undo or a load replaces the list's points: the handles follow the data again.
    if (!handlesMatchData()) {
        // ResetCurve rebuilds the handles and calls back into this method, which then finds them
        // matching and draws, so the nesting ends after one round.
        ResetCurve();
        return;
    }
    RefreshCorners();
    const size_t n = PointList.size();
    // One segment more than there are points, for the stretches to both edges: 3 points give 4
    // segments of 61, or 244 line points.
    const size_t count = kLinePoints * (n + 1);
    if (resize || linePoints_.size() != count) linePoints_.assign(count, BL());
    // Sorting is stable because a drag may stop at exactly a neighbour's x; the two handles then
    // keep their order and indices.
    std::stable_sort(PointList.begin(), PointList.end(),
                     [](MRHandler* a, MRHandler* b) { return a->Data->EvalVec2().x < b->Data->EvalVec2().x; });
    std::vector<glm::vec2> h(n);
    for (size_t i = 0; i < n; ++i) {
        h[i] = DeNormalize(PointList[i]->Data->EvalVec2());
        PointList[i]->Index = static_cast<int>(i);
        PlaceAtScreen(RectOf(PointList[i]->Owner()), h[i]);
    }

    const float left = BL().x, right = BR().x, bottom = BL().y, top = TL().y;
    const auto clampToRect = [=](glm::vec2 p) {
        return glm::vec2(std::clamp(p.x, left, right), std::clamp(p.y, bottom, top));
    };
    const float hardness = Hardness();
    // Segment i starts at slot 61 * i, so segment 2 starts at 122 and no two segments share a
    // slot.
    const auto segment = [&](size_t i, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4) {
        Colour::MakeGIMPCurve(linePoints_, p1, p2, p3, p4, LINE_SEGMENTS, static_cast<int>(kLinePoints * i), hardness,
                              clampToRect);
    };
    if (n == 0) {
        segment(0, BL(), BL(), TR(), TR()); // no points: the identity diagonal
    } else {
        // L and R sit on the side edges at the heights of the first and last points, which makes
        // the outer stretches flat. They also stand in for missing neighbours: with 3 points,
        // segment 1 uses L, h0, h1, h2 and segment 2 uses h0, h1, h2, R.
        const glm::vec2 L(left, h.front().y), R(right, h.back().y);
        segment(0, L, L, h[0], h[0]);
        for (size_t k = 1; k < n; ++k) segment(k, k == 1 ? L : h[k - 2], h[k - 1], h[k], k + 1 < n ? h[k + 1] : R);
        segment(n, h[n - 1], h[n - 1], R, R);
    }
    drawLine();
}

void ToneCurve::SetActive(bool active) {
    // Remembered so that handles made by a later rebuild are shown or hidden alike.
    shown_ = active;
    for (MRHandler* h : PointList) h->Owner()->SetActive(active);
    if (line_) {
        line_->Owner()->SetActive(active);
        line_->width = Config::Instance().LINE_WIDTH() * (active ? 0.8f : 0.5f);
    }
    if (active) Owner()->SetAsLastSibling();
    else Owner()->SetAsFirstSibling();
    RefreshCurve(false);
}

float ToneCurve::LineYAt(float x) const {
    if (linePoints_.empty()) return BL().y;
    for (size_t i = 1; i < linePoints_.size(); ++i) {
        const glm::vec2 a = linePoints_[i - 1], b = linePoints_[i];
        // Both directions are tested because a piece of the line may run leftwards. Between (10,
        // 20) and (20, 40), x = 15 gives t = 0.5 and a height of 30; a vertical piece gives its
        // first point's height.
        if ((a.x <= x && x <= b.x) || (b.x <= x && x <= a.x)) {
            const float t = b.x != a.x ? (x - a.x) / (b.x - a.x) : 0.0f;
            return a.y + t * (b.y - a.y);
        }
    }
    return x <= linePoints_.front().x ? linePoints_.front().y : linePoints_.back().y;
}

bool ToneCurve::AddPointAt(float x) {
    auto points = Points();
    // The limit works out as kMaxPoints: with 18 points 20 > 20 is false and a 19th is added,
    // while with 19 the sum is 21 and the click is refused.
    if (!points || !data_ || points->Count() + 2 > kMaxPoints + 1) return false;
    RefreshCorners();
    if (x < BL().x || x > BR().x) return false;
    const glm::vec2 at(x, LineYAt(x));
    for (MRHandler* h : PointList)
        if (glm::distance(DeNormalize(h->Data->EvalVec2()), at) < kNearPoint * size_.x) return false;
    ParamEdit::Apply(points, [this, points, at] {
        auto pv = Data::ColourCurveProp::MakeUnitPoint("point" + std::to_string(points->Count() + 1), Normalize(at),
                                                       data_.get());
        points->Add(pv);
        // The handle has to exist before the refresh, or the handles wouldn't match the list and
        // all of them would be rebuilt. The name given above is temporary, as ReorderPoints
        // renames the whole list.
        AddPoint(pv);
        ReorderPoints(*points);
        RefreshCurve(true);
    });
    afterListEdit();
    return true;
}

bool ToneCurve::DeletePoint(MRHandler& handle) {
    auto points = Points();
    if (!points || points->Count() <= MinPoints()) return false;
    removePoint(points, handle.Data);
    return true;
}

void ToneCurve::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (e.dragging) return;
    // Only the x counts: a click above or below the line still adds the point on the line.
    AddPointAt(e.position.x);
}

void ToneCurve::_OnItemDrag(MRHandler& handle, Engine::UI::PointerEventData& e) {
    if (!handle.Data) return;
    RefreshCorners();
    glm::vec2 p(std::clamp(e.position.x, BL().x, BR().x), std::clamp(e.position.y, BL().y, TL().y));
    const size_t i = static_cast<size_t>(std::max(handle.Index, 0));
    const float lo = i > 0 && i - 1 < PointList.size() ? DeNormalize(PointList[i - 1]->Data->EvalVec2()).x : BL().x;
    const float hi = i + 1 < PointList.size() ? DeNormalize(PointList[i + 1]->Data->EvalVec2()).x : BR().x;
    // The upper bound is raised to at least lo because std::clamp is undefined when its bounds are
    // reversed; with lo 120 and hi 110 the handle stays at 120.
    p.x = std::clamp(p.x, lo, std::max(lo, hi));
    dragStep(handle, p, Normalize(p));
}

void ToneCurve::_OnItemDoubleClick(MRHandler& handle) { DeletePoint(handle); }

} // namespace Quorvel::UI
