/*
 * Draws and edits a closed curve over the hue circle. Points are pairs of hue and height, joined
 * on a flat rectangle and bent round the centre by XY2Polar as the last step. ResetCurve rebuilds
 * the handles from the list and RefreshCurve places them, sorts them by hue and recomputes the
 * line. A handle's Index is its point's position in the list, so edits to the list end with
 * renumber to keep the limits in _OnItemDrag right.
 */
#include "ui/colour/HSLCurve.h"

#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/expr/ColorConversion.h"
#include "engine/gpu/Texture.h"
#include "engine/ui/Image.h"
#include "ui/colour/ColourPanelParts.h"
#include "ui/curves/CurveLines.h"
#include "ui/props/ParamEdit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quorvel::UI {

using Engine::UI::RectOf;

namespace {
constexpr int kHueTexels = 256;

std::shared_ptr<Data::PVector2> HuePoint(const std::string& name, glm::vec2 value, Data::NData* prop) {
    // Hue may run from 0 to 1 and height from INNER to 1, the same limits that _OnItemDrag keeps;
    // both components are clamped.
    auto p = std::make_shared<Data::PVector2>(name, value, glm::vec2(0.0f, HSLCurve::INNER), glm::vec2(1.0f), prop);
    p->X()->Clamp = p->Y()->Clamp = true;
    return p;
}
} // namespace

std::shared_ptr<Data::PList> HSLCurve::Points() const {
    return data_ ? data_->Get<Data::PList>("_hslcurve_points") : nullptr;
}

void HSLCurve::Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data) {
    if (!hues_ && Hues) {
        // Bright hues on the rim, the same hues dimmed inside so the white curve stays legible.
        hues_ = ColourPanelParts::Disc(kHueTexels, [](float dx, float dy) {
            const float r = std::sqrt(dx * dx + dy * dy);
            const Data::Rgb rgb = Data::HsvToRgb({ColourPanelParts::HueAt(dx, dy), 0.85f, r > kHueRing ? 0.85f : 0.2f});
            return glm::vec3(rgb.r, rgb.g, rgb.b);
        });
        Hues->texture = hues_;
    }
    bind(editor, std::move(data));
    ResetCurve();
}

void HSLCurve::AddPoint(const std::shared_ptr<Data::PVector2>& pv) {
    addHandle(pv, XY2Polar(DeNormalize(pv->EvalVec2())));
}

void HSLCurve::ResetCurve() {
    destroyHandles();
    // The list is shown in its own order; it is sorted only when a point is added.
    if (auto points = Points())
        for (const auto& p : points->List)
            if (auto pv = std::dynamic_pointer_cast<Data::PVector2>(p)) AddPoint(pv);
    RefreshCurve(true);
}

void HSLCurve::renumber() {
    auto points = Points();
    if (!points) return;
    for (MRHandler* h : PointList) {
        // Looked up by identity in the list, because PointList is sorted by hue and its order can
        // differ from the list's.
        const auto at = std::find(points->List.begin(), points->List.end(), h->Data);
        h->SetIndex(static_cast<int>(at - points->List.begin()));
    }
}

void HSLCurve::segment(size_t index, glm::vec2 w1, glm::vec2 w2) {
    // Both control points sit half way along in hue, each at its own end's height, so the curve
    // leaves and arrives level and neighbours join smoothly. From x = 100 to x = 300, a is 100 and
    // both lie at x = 200.
    const float a = (w2.x - w1.x) / 2.0f;
    const int start = static_cast<int>(kLinePoints * index);
    CurveLines::MakeCPCurve(linePoints_, w1, w1 + glm::vec2(a, 0), w2, w2 - glm::vec2(a, 0), LINE_SEGMENTS, start);
    // Just this segment's slice is bent, once its flat points are complete; bending the whole line
    // here would convert earlier segments twice.
    for (int k = start; k < start + kLinePoints && k < static_cast<int>(linePoints_.size()); ++k)
        linePoints_[static_cast<size_t>(k)] = XY2Polar(linePoints_[static_cast<size_t>(k)]);
}

void HSLCurve::RefreshCurve(bool resize) {
    if (!hasLine() || !data_) return;
    // ResetCurve calls back into this method, so the rebuild must leave handles that match the
    // data for the two to come to an end.
    if (!handlesMatchData()) {
        ResetCurve();
        return;
    }
    RefreshCorners();
    const size_t n = PointList.size();
    // An empty list still needs room for one segment, the neutral circle.
    const size_t count = kLinePoints * std::max<size_t>(n, 1);
    if (resize || linePoints_.size() != count) linePoints_.assign(count, Center());
    for (MRHandler* h : PointList) PlaceAtScreen(RectOf(h->Owner()), XY2Polar(DeNormalize(h->Data->EvalVec2())));
    // Segments join neighbours in PointList, so it has to be in hue order first. The sort is
    // stable, which keeps points of equal hue from swapping places, and the parameter list is left
    // untouched.
    std::stable_sort(PointList.begin(), PointList.end(),
                     [](MRHandler* a, MRHandler* b) { return a->Data->EvalVec2().x < b->Data->EvalVec2().x; });
    if (n == 0) {
        // The neutral circle.
        const float y = BL().y + kNeutral * size_.y;
        // One full turn, from a quarter of the width to a quarter past its end; the polar
        // conversion wraps the excess round.
        segment(0, {BL().x + 0.25f * size_.x, y}, {BL().x + 1.25f * size_.x, y});
    } else {
        std::vector<glm::vec2> w(n);
        for (size_t i = 0; i < n; ++i) w[i] = DeNormalize(PointList[i]->Data->EvalVec2());
        // With three points, segment 1 joins the first two and segment 2 the last two. With a
        // single point the loop does not run, and segment 0 takes that point round to itself as a
        // full circle.
        for (size_t k = 0; k + 1 < n; ++k) segment(k + 1, w[k], w[k + 1]);
        // Segment 0 closes the loop, from the last point to the first one turn on.
        segment(0, w[n - 1], w[0] + glm::vec2(size_.x, 0));
    }
    drawLine();
}

bool HSLCurve::AddPointAt(glm::vec2 screen) {
    auto points = Points();
    // The same as refusing once the count has reached kMaxPoints.
    if (!points || !data_ || points->Count() + 2 > kMaxPoints + 1) return false;
    RefreshCorners();
    // A tap gives the new point its hue alone; the height is neutral however far out the tap was.
    // The distance test below is made on the flat rectangle, in parts of its width.
    const glm::vec2 at(Polar2XY(screen).x, BL().y + kNeutral * size_.y);
    for (MRHandler* h : PointList)
        if (glm::distance(DeNormalize(h->Data->EvalVec2()), at) < kNearPoint * size_.x) return false;
    // The point, its handle and the new order are made inside a single Apply, so they belong to
    // one edit.
    ParamEdit::Apply(points, [this, points, at] {
        auto pv = HuePoint("point" + std::to_string(points->Count() + 1), Normalize(at), data_.get());
        points->Add(pv);
        AddPoint(pv);
        ReorderPoints(*points);
        RefreshCurve(true);
    });
    afterListEdit();
    RefreshCurve(true);
    // ReorderPoints may have moved other points too, so every handle's Index is read afresh.
    renumber();
    return true;
}

void HSLCurve::DeletePoint(MRHandler& handle) {
    auto points = Points();
    if (!points) return;
    removePoint(points, handle.Data);
    RefreshCurve(true);
    // The points after the removed one have moved down by one place in the list.
    renumber();
}

void HSLCurve::OnPointerClick(Engine::UI::PointerEventData& e) {
    // A click that ends a drag must not add a point where the drag stopped.
    if (e.dragging) return;
    AddPointAt(e.position);
}

void HSLCurve::_OnItemDrag(MRHandler& handle, Engine::UI::PointerEventData& e) {
    if (!handle.Data) return;
    RefreshCorners();
    glm::vec2 p = Polar2XY(e.position);
    p.y = std::clamp(p.y, BL().y + INNER * size_.y, TL().y);
    // A middle point keeps between its neighbours in hue; the first and last go round freely.
    const int last = static_cast<int>(PointList.size()) - 1;
    if (handle.Index > 0 && handle.Index < last) {
        // If a neighbour's handle is not found, the limit on that side stays at the edge of the
        // hue range.
        float lo = BL().x, hi = BR().x;
        for (MRHandler* h : PointList) {
            if (h->Index == handle.Index - 1) lo = DeNormalize(h->Data->EvalVec2()).x;
            if (h->Index == handle.Index + 1) hi = DeNormalize(h->Data->EvalVec2()).x;
        }
        // The free end points can leave the limits crossed, and std::clamp needs them in order. If
        // the first point was taken to hue 0.8 and the third is at 0.6, the upper limit is raised
        // to 0.8 and the middle point is held there.
        p.x = std::clamp(p.x, lo, std::max(lo, hi));
    }
    dragStep(handle, XY2Polar(p), Normalize(p));
}

void HSLCurve::_OnItemDoubleClick(MRHandler& handle) { DeletePoint(handle); }

} // namespace Quorvel::UI
