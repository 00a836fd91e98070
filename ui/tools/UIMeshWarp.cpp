/*
 * Draws a mesh-warp grid over the preview and lets its points and tangents be dragged. Activation
 * builds the lines first, then takes a pooled handle for each grid point, with four tangent
 * handles that show while that point is selected. A drag moves a handle on screen, converts its
 * position back through the node's transform, writes the parameter, and redraws handles and lines
 * from the stored value. The grid's parameters are the shared state: handles and lines only mirror
 * them, so Reset can discard and rebuild both.
 */
#include "ui/tools/UIMeshWarp.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/params/PGrid.h"
#include "model/params/PList.h"
#include "model/params/ParamServices.h"
#include "props/mesh/DataMeshWarp.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIHandler.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>

namespace Quorvel::UI {

using Engine::UI::PointerEventData;
namespace TS = ToolSpace;

namespace {
constexpr double kReselect = 0.5;
std::shared_ptr<Data::PVector2> At(const std::shared_ptr<Data::PList>& l, size_t i) {
    // Null stands for a missing list, an index past its end and an element of another type alike,
    // so callers need just one test.
    return l && i < l->List.size() ? std::dynamic_pointer_cast<Data::PVector2>(l->List[i]) : nullptr;
}
glm::vec2 ValueAt(const std::shared_ptr<Data::PList>& l, size_t i) {
    auto p = At(l, i);
    // A missing tangent reads as zero, which puts the Bezier control point on its end point
    // instead of stopping the drawing.
    return p ? p->EvalVec2() : glm::vec2(0.0f);
}
// Tells the editor about a grid write and keys the grid's other parameters when it added a key.
void Spread(Data::PGrid* grid, const Data::ParamSetResult& r, const Data::PVector2& edited) {
    if (!grid) return;
    grid->AddSetKey(r, {edited.X(), edited.Y()});
    if (auto& on = Data::ParamServices::Get().OnSetParam) on(*grid, r);
}
} // namespace

// ---------------------------------------------------------------- tangent handle

void UIGridPinCP::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void UIGridPinCP::Activate(std::shared_ptr<Data::PVector2> point, std::shared_ptr<Data::PVector2> cp, UIMeshWarp* view,
                           bool mirror, UIGridPinCP* opposite) {
    point_ = std::move(point);
    cp_ = std::move(cp);
    view_ = view;
    mirror_ = mirror;
    opposite_ = opposite;
    // A pooled handle is activated again and again, so the line of its previous use goes before a
    // new one is made.
    line_.Destroy();
    line_ = ToolLine::Create({"uigridcp_line", 0.5f * Config::Instance().LINE_WIDTH(), glm::vec4(1.0f), false, 1.0f,
                              31},
                             Owner());
    // Starts hidden without a refresh; the owning point handle shows it through Select once all
    // four are bound.
    SetActive(false);
}

glm::vec2 UIGridPinCP::Position() { return ScreenPosOf(*this); }

void UIGridPinCP::SetActive(bool flag) {
    if (Owner()->ActiveSelf() != flag) Owner()->SetActive(flag);
    line_.SetActive(flag);
    if (flag) {
        // Positions are not kept up to date while hidden, so they are recomputed on showing. The
        // opposite handle is only refreshed, not activated, which keeps the pair from calling each
        // other endlessly.
        Refresh();
        if (opposite_) opposite_->Refresh();
    }
}

void UIGridPinCP::Refresh() {
    if (!point_ || !cp_ || !view_) return;
    const glm::vec2 p = point_->EvalVec2(), q = cp_->EvalVec2();
    // Both handles of a pair read the same offset: with the point at (0.5, 0.5) and a tangent of
    // (0.1, 0), the plain one sits at (0.6, 0.5) and the mirrored one at (0.4, 0.5).
    PlaceOnScreen(*this, view_->ToCanvas(mirror_ ? p - q : p + q));
    // Must follow the placement, since the line ends at the handle's current screen position.
    RefreshLine();
    const float s = TS::HandleScale(view_->Node() ? view_->Node()->Transform().get() : nullptr);
    Engine::UI::RectOf(Owner())->SetLocalScale(glm::vec2(std::clamp(s, 0.3f, 1.0f)));
}

void UIGridPinCP::RefreshLine() {
    if (point_ && view_) line_.Straight(view_->ToCanvas(point_->EvalVec2()), Position());
}

void UIGridPinCP::SetData() {
    if (!point_ || !cp_ || !view_) return;
    const glm::vec2 d = view_->ToPoint(Position()) - point_->EvalVec2();
    // The mirrored handle stores the negated offset, undoing what Refresh does. Dragged to (0.3,
    // 0.5) from a point at (0.5, 0.5), it has d = (-0.2, 0) and stores (0.2, 0), so its opposite
    // moves to (0.7, 0.5).
    const Data::ParamSetResult r = cp_->Set(mirror_ ? -d : d, true);
    Spread(view_->Grid(), r, *cp_);
    Refresh();
    if (opposite_) opposite_->Refresh();
}

void UIGridPinCP::Deactivate() {
    DestroyLine();
    Owner()->SetActive(false);
}

void UIGridPinCP::DestroyLine() { line_.Destroy(); }

void UIGridPinCP::OnBeginDrag(PointerEventData&) {
    if (cp_) edit_.Begin(cp_);
}

void UIGridPinCP::OnDrag(PointerEventData& e) {
    if (!cp_) return;
    // The handle moves first because SetData takes the new value from its screen position, not
    // from the event.
    PlaceOnScreen(*this, e.position);
    edit_.Step([this] { SetData(); });
    ShowToolMagnifier(Position());
    if (view_) view_->RefreshLines();
}

void UIGridPinCP::OnEndDrag(PointerEventData&) {
    if (cp_) edit_.End();
    HideToolMagnifier();
}

// ---------------------------------------------------------------- point handle

void UIGridPinHandler::Build(Engine::SceneObject& root) {
    auto* h = root.AddComponent<UIGridPinHandler>();
    h->Circle = ToolTemplates::Body(root, 42, 30, "SVG/ring", glm::vec4(1.0f));
    Engine::SceneObject* fill = Engine::UI::CreateUiObject("Fill", &root);
    Engine::UI::RectOf(fill)->SetSizeDelta(glm::vec2(16.0f));
    h->Fill = fill->AddComponent<Engine::UI::Image>();
    h->Fill->SetIcon("SVG/disc");
    h->Fill->color = glm::vec4(0.2f, 0.8f, 1.0f, 1.0f);
    // The disc lies over the ring and must not catch the pointer meant for the handle.
    h->Fill->raycastTarget = false;
    // The disc's active state is what Selected() reads, so a new handle starts unselected.
    fill->SetActive(false);
    for (size_t i = 0; i < 4; ++i) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject("CP" + std::to_string(i), &root);
        ToolTemplates::Body(*o, 34, 18, "SVG/square_handle", glm::vec4(1.0f));
        h->CPs[i] = o->AddComponent<UIGridPinCP>();
        o->SetActive(false);
    }
}

void UIGridPinHandler::Activate(int index, std::shared_ptr<Data::PVector2> point, UIMeshWarp* view) {
    // Comes first because the tangent handles below are given point_, and the argument is moved
    // from here.
    activatePin(std::move(point));
    idx_ = index;
    view_ = view;
    Data::PGrid* grid = view ? view->Grid() : nullptr;
    // P0s, PXs and PYs run in parallel: one index gives a point and its two tangents.
    auto px = grid ? At(grid->PXs, static_cast<size_t>(index)) : nullptr;
    auto py = grid ? At(grid->PYs, static_cast<size_t>(index)) : nullptr;
    // Handles 0 and 1 share the PX tangent, 2 and 3 the PY tangent; the second of each pair is
    // mirrored and each knows the other.
    CPs[0]->Activate(point_, px, view, false, CPs[1]);
    CPs[1]->Activate(point_, px, view, true, CPs[0]);
    CPs[2]->Activate(point_, py, view, false, CPs[3]);
    CPs[3]->Activate(point_, py, view, true, CPs[2]);
    // The selection lives on the point, so it survives handles being returned to the pool and
    // handed out again. It is applied last because showing a tangent handle refreshes it, which
    // needs its point, tangent and view.
    Select(point_ && point_->Selected);
}

bool UIGridPinHandler::Selected() const { return Fill && Fill->Owner()->ActiveSelf(); }

void UIGridPinHandler::Select(bool flag) {
    if (Fill) Fill->Owner()->SetActive(flag);
    if (point_) point_->Selected = flag;
    for (UIGridPinCP* cp : CPs) cp->SetActive(flag);
    if (flag) Engine::UI::RectOf(Owner())->SetAsLastSibling();
}

void UIGridPinHandler::Refresh() {
    if (!point_ || !view_) return;
    PlaceOnScreen(*this, view_->ToCanvas(point_->EvalVec2()));
    for (UIGridPinCP* cp : CPs)
        if (cp->Owner()->ActiveSelf()) cp->Refresh();
}

void UIGridPinHandler::SetData() {
    if (!point_ || !view_) return;
    const Data::ParamSetResult r = point_->Set(view_->ToPoint(Position()), true);
    Spread(view_->Grid(), r, *point_);
    // Puts the handle back on the stored value, which may differ from where it was dropped, and
    // carries its visible tangent handles along.
    Refresh();
}

void UIGridPinHandler::Deactivate() {
    // Destroys the tangent lines too. The point's Selected flag is left alone so that the next
    // Activate can restore it.
    for (UIGridPinCP* cp : CPs) cp->Deactivate();
    Owner()->SetActive(false);
}

void UIGridPinHandler::deselectAll() { view_->DeselectAll(); }

void UIGridPinHandler::dragStepped() { view_->RefreshLines(); }

void UIGridPinHandler::released(bool dragged) { view_->SelectHandler(*this, dragged); }

// ---------------------------------------------------------------- the tool

void UIMeshWarp::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

// Null when the tool holds no prop or one of another type; Grid() passes that on, and the drawing
// and handle code tests for it.
Data::DataMeshWarp* UIMeshWarp::Warp() const { return dynamic_cast<Data::DataMeshWarp*>(data_.get()); }
Data::PGrid* UIMeshWarp::Grid() const { return Warp() ? Warp()->Grid() : nullptr; }

glm::vec2 UIMeshWarp::ToCanvas(glm::vec2 point) const {
    return TS::ToScreen(node_ ? node_->Transform().get() : nullptr, point);
}

glm::vec2 UIMeshWarp::ToPoint(glm::vec2 screen) const {
    return TS::ToValue(node_ ? node_->Transform().get() : nullptr, screen);
}

void UIMeshWarp::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    removeHandlers();
    // Has to come before Reset, because resetHandlers makes no handles unless the tool is on.
    Show(true);
    EnableSurface(true);
    Reset();
    Refresh();
}

void UIMeshWarp::Refresh() {
    const float s = TS::HandleScale(node_ ? node_->Transform().get() : nullptr);
    for (UIGridPinHandler* h : handlers_) {
        h->Refresh();
        h->SetScale(s, 0.3f);
    }
    RefreshLines();
}

void UIMeshWarp::Deactivate() {
    Show(false);
    removeHandlers();
    destroyLines();
}

void UIMeshWarp::Reset() {
    // Lines go first: ResetLines asks the prop to fill an empty grid, and resetHandlers needs
    // those points to make handles for.
    ResetLines();
    resetHandlers();
    // Handles come back from the pool in another order and stand for other points now: each goes
    // onto its own point at once (the lines follow), else a drag would move the point whose
    // handle last sat there, the grid turned half a turn.
    Refresh();
}

void UIMeshWarp::removeHandlers() {
    // Each handle is deactivated before going back to the pool, so no tangent line outlives its
    // use.
    for (UIGridPinHandler* h : handlers_) h->Deactivate();
    ToolPool::ReleaseAll(handlers_);
}

void UIMeshWarp::resetHandlers() {
    if (!IsOn()) return;
    removeHandlers();
    Data::PGrid* grid = Grid();
    if (!grid || !grid->P0s) return;
    for (size_t i = 0; i < grid->P0s->List.size(); ++i)
        if (auto* h = ToolPool::Get<UIGridPinHandler>("GridPinHandler", Owner())) {
            // The handle keeps its own grid index, since its place in handlers_ can differ when
            // the pool yields none for some point.
            h->Activate(static_cast<int>(i), At(grid->P0s, i), this);
            handlers_.push_back(h);
        }
}

void UIMeshWarp::destroyLines() {
    DestroyLines(verticalLines_);
    DestroyLines(horiLines_);
    DestroyLines(bezierLines_);
    DestroyLines(edgeLines_);
}

// The fine mesh: one line per vertex row and per vertex column (made or moved).
bool UIMeshWarp::meshLines(bool create) {
    Data::DataMeshWarp* warp = Warp();
    if (!warp || !warp->Vertices) return false;
    const int C = warp->Cols(), R = warp->Rows(), q = warp->Quality();
    // Each cell is split q times and neighbours share their boundary: 2 by 2 cells at quality 10
    // need 21 by 21, or 441, vertices. Any other count returns false before a line is made or
    // moved.
    const int cols = C * q + 1, rows = R * q + 1;
    const auto& v = *warp->Vertices;
    if (v.size() != static_cast<size_t>(cols * rows)) return false;
    if (create) {
        // Lines on the cell boundaries are drawn by the cell curves: theirs stay transparent.
        auto line = [this, q](int index, int points) {
            const glm::vec4 colour = index % q == 0 ? glm::vec4(0.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
            return ToolLine::Create({"", 2.0f, colour, false, 1.0f, points}, Owner());
        };
        for (int i = 0; i < rows; ++i) horiLines_.push_back(line(i, cols));
        for (int j = 0; j < cols; ++j) verticalLines_.push_back(line(j, rows));
    }
    // When only moving lines, a mismatch means the grid or its quality has changed since they were
    // made; the caller then rebuilds them. When creating, it relies on both lists having been
    // emptied beforehand.
    if (horiLines_.size() != static_cast<size_t>(rows) || verticalLines_.size() != static_cast<size_t>(cols))
        return false;
    auto screen = [&](int i, int j) {
        // Vertices are stored row by row: with 21 columns, row 1, column 2 is element 23.
        return ToCanvas(warp->Local2ViewPort(glm::vec2(v[static_cast<size_t>(i * cols + j)])));
    };
    std::vector<glm::vec2> pts;
    for (int i = 0; i < rows; ++i) {
        pts.assign(static_cast<size_t>(cols), glm::vec2(0.0f));
        for (int j = 0; j < cols; ++j) pts[static_cast<size_t>(j)] = screen(i, j);
        horiLines_[static_cast<size_t>(i)].SetPoints(pts);
    }
    for (int j = 0; j < cols; ++j) {
        pts.assign(static_cast<size_t>(rows), glm::vec2(0.0f));
        for (int i = 0; i < rows; ++i) pts[static_cast<size_t>(i)] = screen(i, j);
        verticalLines_[static_cast<size_t>(j)].SetPoints(pts);
    }
    return true;
}

void UIMeshWarp::ResetLines() {
    destroyLines();
    Data::DataMeshWarp* warp = Warp();
    if (!warp) return;
    const auto show = warp->GetParam("_show_mesh");
    const bool showMesh = show && show->UIFloat() > 0.5f;
    // If the mesh was asked for but its vertices do not fit, no lines are left at all, and
    // drawCells then draws nothing because its counts fail.
    if (showMesh && !meshLines(true)) {
        destroyLines();
        return;
    }
    Data::PGrid* grid = Grid();
    // Done before the line counts are read, so they describe the grid as it is after the fill.
    if (grid && (!grid->P0s || grid->P0s->List.empty())) warp->Reset(true);
    const int C = warp->Cols(), R = warp->Rows();
    const float w = 0.5f * Config::Instance().LINE_WIDTH();
    // Each cell draws just its edges along the row and up the column from its first point; the
    // remaining outer edges are separate. For 3 columns and 2 rows that is 12 curves plus 5 edges,
    // the 17 edges of the grid.
    for (int i = 0; i < 2 * R * C; ++i)
        bezierLines_.push_back(
            ToolLine::Create({"polygon_line", w, {0.8f, 0.8f, 0.8f, 0.8f}, false, 1.0f, LINE_SEGS + 1}, Owner()));
    for (int i = 0; i < C + R; ++i)
        edgeLines_.push_back(
            ToolLine::Create({"polygon_line", w, {0.8f, 0.8f, 0.8f, 0.8f}, false, 1.0f, LINE_SEGS + 1}, Owner()));
    drawCells();
}

void UIMeshWarp::drawCells() {
    Data::DataMeshWarp* warp = Warp();
    Data::PGrid* grid = Grid();
    if (!warp || !grid) return;
    const int C = warp->Cols(), R = warp->Rows();
    const size_t need = static_cast<size_t>((R + 1) * (C + 1));
    // Lines and points must both match the current grid size, or the indexing below would run past
    // the lists. Tangent lists are not checked because ValueAt returns zero for what is missing.
    if (!grid->P0s || grid->P0s->List.size() < need || bezierLines_.size() != static_cast<size_t>(2 * R * C) ||
        edgeLines_.size() != static_cast<size_t>(C + R))
        return;
    auto P = [&](int k) { return ValueAt(grid->P0s, static_cast<size_t>(k)); };
    auto X = [&](int k) { return ValueAt(grid->PXs, static_cast<size_t>(k)); };
    auto Y = [&](int k) { return ValueAt(grid->PYs, static_cast<size_t>(k)); };
    auto curve = [this](ToolLine& l, glm::vec2 a, glm::vec2 c0, glm::vec2 c1, glm::vec2 b) {
        std::vector<glm::vec2> pts = ToolLine::SampleBezier(a, c0, c1, b, LINE_SEGS);
        for (glm::vec2& p : pts) p = ToCanvas(p);
        l.SetPoints(pts);
    };
    size_t line = 0;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            // e is the cell's first point and u the one a row further on. With 3 columns there are
            // 4 points per row, so r = 1, c = 2 gives e = 6 and u = 10.
            const int e = r * (C + 1) + c, u = e + C + 1;
            // The tangent is added at the start and subtracted at the end, so neighbouring curves
            // meet smoothly at a point, just as its mirrored handles show.
            curve(bezierLines_[line++], P(e), P(e) + X(e), P(e + 1) - X(e + 1), P(e + 1));
            curve(bezierLines_[line++], P(e), P(e) + Y(e), P(u) - Y(u), P(u));
        }
    size_t edge = 0;
    for (int c = 0; c < C; ++c) {
        // Walks the last point row, which no cell starts from: for 3 columns and 2 rows, 8-9, 9-10
        // and 10-11. The last column follows with 3-7 and 7-11.
        const int k = R * (C + 1) + c;
        edgeLines_[edge++].Straight(ToCanvas(P(k)), ToCanvas(P(k + 1)));
    }
    for (int r = 0; r < R; ++r) {
        const int k = r * (C + 1) + C;
        edgeLines_[edge++].Straight(ToCanvas(P(k)), ToCanvas(P(k + C + 1)));
    }
}

void UIMeshWarp::RefreshLines() {
    // These lists are filled only while the fine mesh is shown. If it no longer fits, ResetLines
    // rebuilds everything and draws the cells itself, hence the early return.
    if (!horiLines_.empty() || !verticalLines_.empty()) {
        if (!meshLines(false)) {
            ResetLines();
            return;
        }
    }
    drawCells();
}

void UIMeshWarp::DeselectAll() {
    for (UIGridPinHandler* h : handlers_) h->Select(false);
}

void UIMeshWarp::SelectHandler(UIGridPinHandler& handler, bool dragged) {
    // A click without a drag on a selected handle, less than 0.5 after its last click, changes
    // nothing. After 0.7, or after a drag, the others are deselected and this one is selected.
    if (!dragged && handler.Selected() && Widget::RealTime() - handler.LastClickedTime < kReselect) return;
    DeselectAll();
    handler.Select(true);
}

void UIMeshWarp::OnBeginDrag(PointerEventData& e) {
    // The second argument tells PassToPan the stage: 0 for begin, 1 for a move, 2 for the end.
    // dragged_ is set only when it returns false, and the next pointer press clears it.
    if (!PassToPan(e, 0)) dragged_ = true;
}
void UIMeshWarp::OnDrag(PointerEventData& e) {
    if (!PassToPan(e, 1)) dragged_ = true;
}
void UIMeshWarp::OnEndDrag(PointerEventData& e) { PassToPan(e, 2); }

} // namespace Quorvel::UI
