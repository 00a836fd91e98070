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
#include "ops/DataUpdater.h"
#include "props/mesh/DataMeshWarp.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIHandler.h"

#include <algorithm>

namespace Quorvel::UI {

using Engine::UI::PointerEventData;
using Ops::DataUpdater;
namespace TS = ToolSpace;

namespace {
constexpr double kReselect = 0.5;
std::shared_ptr<Data::PVector2> At(const std::shared_ptr<Data::PList>& l, size_t i) {
    return l && i < l->List.size() ? std::dynamic_pointer_cast<Data::PVector2>(l->List[i]) : nullptr;
}
glm::vec2 ValueAt(const std::shared_ptr<Data::PList>& l, size_t i) {
    auto p = At(l, i);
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

void UIGridPinCP::Activate(std::shared_ptr<Data::PVector2> point, std::shared_ptr<Data::PVector2> cp, UIMeshWarp* view,
                           bool mirror, UIGridPinCP* opposite) {
    _point = std::move(point);
    _cp = std::move(cp);
    _view = view;
    _mirror = mirror;
    _opposite = opposite;
    _line.Destroy();
    _line = ToolLine::Create({"uigridcp_line", 0.5f * Config::Instance().LINE_WIDTH(), glm::vec4(1.0f), false, 1.0f,
                              31},
                             Owner());
    SetActive(false);
}

glm::vec2 UIGridPinCP::Position() { return ScreenPosOf(*this); }

void UIGridPinCP::SetActive(bool flag) {
    if (Owner()->ActiveSelf() != flag) Owner()->SetActive(flag);
    _line.SetActive(flag);
    if (flag) {
        Refresh();
        if (_opposite) _opposite->Refresh();
    }
}

void UIGridPinCP::Refresh() {
    if (!_point || !_cp || !_view) return;
    const glm::vec2 p = _point->EvalVec2(), q = _cp->EvalVec2();
    PlaceOnScreen(*this, _view->ToCanvas(_mirror ? p - q : p + q));
    RefreshLine();
    const float s = TS::HandleScale(_view->Node() ? _view->Node()->Transform().get() : nullptr);
    Engine::UI::RectOf(Owner())->SetLocalScale(glm::vec2(std::clamp(s, 0.3f, 1.0f)));
}

void UIGridPinCP::RefreshLine() {
    if (_point && _view) _line.Straight(_view->ToCanvas(_point->EvalVec2()), Position());
}

void UIGridPinCP::SetData() {
    if (!_point || !_cp || !_view) return;
    const glm::vec2 d = _view->ToPoint(Position()) - _point->EvalVec2();
    const Data::ParamSetResult r = _cp->Set(_mirror ? -d : d, true);
    Spread(_view->Grid(), r, *_cp);
    Refresh();
    if (_opposite) _opposite->Refresh();
}

void UIGridPinCP::Deactivate() {
    DestroyLine();
    Owner()->SetActive(false);
}

void UIGridPinCP::DestroyLine() { _line.Destroy(); }

void UIGridPinCP::OnBeginDrag(PointerEventData&) {
    if (_cp) DataUpdater::Main().BeginParam(_cp, true);
}

void UIGridPinCP::OnDrag(PointerEventData& e) {
    if (!_cp) return;
    PlaceOnScreen(*this, e.position);
    DataUpdater::Main().UpdateParam([this] { SetData(); });
    ShowToolMagnifier(Position());
    if (_view) _view->RefreshLines();
}

void UIGridPinCP::OnEndDrag(PointerEventData&) {
    if (_cp) DataUpdater::Main().EndParam(true);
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
    h->Fill->raycastTarget = false;
    fill->SetActive(false);
    for (size_t i = 0; i < 4; ++i) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject("CP" + std::to_string(i), &root);
        ToolTemplates::Body(*o, 34, 18, "SVG/square_handle", glm::vec4(1.0f));
        h->CPs[i] = o->AddComponent<UIGridPinCP>();
        o->SetActive(false);
    }
}

void UIGridPinHandler::Activate(int index, std::shared_ptr<Data::PVector2> point, UIMeshWarp* view) {
    Owner()->SetActive(true);
    _idx = index;
    _point = std::move(point);
    _view = view;
    _dragged = false;
    LastClickedTime = -99.0;
    Data::PGrid* grid = view ? view->Grid() : nullptr;
    auto px = grid ? At(grid->PXs, static_cast<size_t>(index)) : nullptr;
    auto py = grid ? At(grid->PYs, static_cast<size_t>(index)) : nullptr;
    CPs[0]->Activate(_point, px, view, false, CPs[1]);
    CPs[1]->Activate(_point, px, view, true, CPs[0]);
    CPs[2]->Activate(_point, py, view, false, CPs[3]);
    CPs[3]->Activate(_point, py, view, true, CPs[2]);
    Select(_point && _point->Selected);
}

bool UIGridPinHandler::Selected() const { return Fill && Fill->Owner()->ActiveSelf(); }

void UIGridPinHandler::Select(bool flag) {
    if (Fill) Fill->Owner()->SetActive(flag);
    if (_point) _point->Selected = flag;
    for (UIGridPinCP* cp : CPs) cp->SetActive(flag);
    if (flag) Engine::UI::RectOf(Owner())->SetAsLastSibling();
}

glm::vec2 UIGridPinHandler::Position() { return ScreenPosOf(*this); }

void UIGridPinHandler::Refresh() {
    if (!_point || !_view) return;
    PlaceOnScreen(*this, _view->ToCanvas(_point->EvalVec2()));
    for (UIGridPinCP* cp : CPs)
        if (cp->Owner()->ActiveSelf()) cp->Refresh();
}

void UIGridPinHandler::SetData() {
    if (!_point || !_view) return;
    const Data::ParamSetResult r = _point->Set(_view->ToPoint(Position()), true);
    Spread(_view->Grid(), r, *_point);
    Refresh();
}

void UIGridPinHandler::Deactivate() {
    for (UIGridPinCP* cp : CPs) cp->Deactivate();
    Owner()->SetActive(false);
}

void UIGridPinHandler::SetScale(float scale, float min) {
    Engine::UI::RectOf(Owner())->SetLocalScale(glm::vec2(std::clamp(scale, min, 1.0f)));
}

void UIGridPinHandler::OnPointerDown(PointerEventData&) { _dragged = false; }

void UIGridPinHandler::OnBeginDrag(PointerEventData&) {
    if (!_point || !_view) return;
    DataUpdater::Main().BeginParam(_point, true);
    _dragged = true;
    _view->DeselectAll();
    Select(true);
}

void UIGridPinHandler::OnDrag(PointerEventData& e) {
    if (!_point || !_view) return;
    PlaceOnScreen(*this, e.position);
    DataUpdater::Main().UpdateParam([this] { SetData(); });
    ShowToolMagnifier(Position());
    _view->RefreshLines();
}

void UIGridPinHandler::OnEndDrag(PointerEventData&) {
    if (_point) DataUpdater::Main().EndParam(true);
    HideToolMagnifier();
}

void UIGridPinHandler::OnPointerUp(PointerEventData& e) {
    if (!_view) return;
    const bool dragged = _dragged || e.dragging;
    _view->SelectHandler(*this, dragged);
    if (!dragged) LastClickedTime = Widget::RealTime();
}

// ---------------------------------------------------------------- the tool

Data::DataMeshWarp* UIMeshWarp::Warp() const { return dynamic_cast<Data::DataMeshWarp*>(_data.get()); }
Data::PGrid* UIMeshWarp::Grid() const { return Warp() ? Warp()->Grid() : nullptr; }

glm::vec2 UIMeshWarp::ToCanvas(glm::vec2 point) const {
    return TS::ToScreen(_node ? _node->Transform().get() : nullptr, point);
}

glm::vec2 UIMeshWarp::ToPoint(glm::vec2 screen) const {
    return TS::ToValue(_node ? _node->Transform().get() : nullptr, screen);
}

void UIMeshWarp::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    removeHandlers();
    Show(true);
    EnableSurface(true);
    Reset();
    Refresh();
}

void UIMeshWarp::Refresh() {
    const float s = TS::HandleScale(_node ? _node->Transform().get() : nullptr);
    for (UIGridPinHandler* h : _handlers) {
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
    ResetLines();
    resetHandlers();
    RefreshLines();
}

void UIMeshWarp::removeHandlers() {
    for (UIGridPinHandler* h : _handlers) h->Deactivate();
    ToolPool::ReleaseAll(_handlers);
}

void UIMeshWarp::resetHandlers() {
    if (!IsOn()) return;
    removeHandlers();
    Data::PGrid* grid = Grid();
    if (!grid || !grid->P0s) return;
    for (size_t i = 0; i < grid->P0s->List.size(); ++i)
        if (auto* h = ToolPool::Get<UIGridPinHandler>("GridPinHandler", Owner())) {
            h->Activate(static_cast<int>(i), At(grid->P0s, i), this);
            _handlers.push_back(h);
        }
}

void UIMeshWarp::destroyLines() {
    DestroyLines(_verticalLines);
    DestroyLines(_horiLines);
    DestroyLines(_bezierLines);
    DestroyLines(_edgeLines);
}

// The fine mesh: one line per vertex row and per vertex column (made or moved).
bool UIMeshWarp::meshLines(bool create) {
    Data::DataMeshWarp* warp = Warp();
    if (!warp || !warp->Vertices) return false;
    const int C = warp->Cols(), R = warp->Rows(), q = warp->Quality();
    const int cols = C * q + 1, rows = R * q + 1;
    const auto& v = *warp->Vertices;
    if (v.size() != static_cast<size_t>(cols * rows)) return false;
    if (create) {
        // Lines on the cell boundaries are drawn by the cell curves: theirs stay transparent.
        auto line = [this, q](int index, int points) {
            const glm::vec4 colour = index % q == 0 ? glm::vec4(0.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
            return ToolLine::Create({"", 2.0f, colour, false, 1.0f, points}, Owner());
        };
        for (int i = 0; i < rows; ++i) _horiLines.push_back(line(i, cols));
        for (int j = 0; j < cols; ++j) _verticalLines.push_back(line(j, rows));
    }
    if (_horiLines.size() != static_cast<size_t>(rows) || _verticalLines.size() != static_cast<size_t>(cols))
        return false;
    auto screen = [&](int i, int j) {
        return ToCanvas(warp->Local2ViewPort(glm::vec2(v[static_cast<size_t>(i * cols + j)])));
    };
    std::vector<glm::vec2> pts;
    for (int i = 0; i < rows; ++i) {
        pts.assign(static_cast<size_t>(cols), glm::vec2(0.0f));
        for (int j = 0; j < cols; ++j) pts[static_cast<size_t>(j)] = screen(i, j);
        _horiLines[static_cast<size_t>(i)].SetPoints(pts);
    }
    for (int j = 0; j < cols; ++j) {
        pts.assign(static_cast<size_t>(rows), glm::vec2(0.0f));
        for (int i = 0; i < rows; ++i) pts[static_cast<size_t>(i)] = screen(i, j);
        _verticalLines[static_cast<size_t>(j)].SetPoints(pts);
    }
    return true;
}

void UIMeshWarp::ResetLines() {
    destroyLines();
    Data::DataMeshWarp* warp = Warp();
    if (!warp) return;
    const auto show = warp->GetParam("_show_mesh");
    const bool showMesh = show && show->UIFloat() > 0.5f;
    if (showMesh && !meshLines(true)) {
        destroyLines();
        return;
    }
    Data::PGrid* grid = Grid();
    if (grid && (!grid->P0s || grid->P0s->List.empty())) warp->Reset(true);
    const int C = warp->Cols(), R = warp->Rows();
    const float w = 0.5f * Config::Instance().LINE_WIDTH();
    for (int i = 0; i < 2 * R * C; ++i)
        _bezierLines.push_back(
            ToolLine::Create({"polygon_line", w, {0.8f, 0.8f, 0.8f, 0.8f}, false, 1.0f, LINE_SEGS + 1}, Owner()));
    for (int i = 0; i < C + R; ++i)
        _edgeLines.push_back(
            ToolLine::Create({"polygon_line", w, {0.8f, 0.8f, 0.8f, 0.8f}, false, 1.0f, LINE_SEGS + 1}, Owner()));
    drawCells();
}

void UIMeshWarp::drawCells() {
    Data::DataMeshWarp* warp = Warp();
    Data::PGrid* grid = Grid();
    if (!warp || !grid) return;
    const int C = warp->Cols(), R = warp->Rows();
    const size_t need = static_cast<size_t>((R + 1) * (C + 1));
    if (!grid->P0s || grid->P0s->List.size() < need || _bezierLines.size() != static_cast<size_t>(2 * R * C) ||
        _edgeLines.size() != static_cast<size_t>(C + R))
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
            const int e = r * (C + 1) + c, u = e + C + 1;
            curve(_bezierLines[line++], P(e), P(e) + X(e), P(e + 1) - X(e + 1), P(e + 1));
            curve(_bezierLines[line++], P(e), P(e) + Y(e), P(u) - Y(u), P(u));
        }
    size_t edge = 0;
    for (int c = 0; c < C; ++c) {
        const int k = R * (C + 1) + c;
        _edgeLines[edge++].Straight(ToCanvas(P(k)), ToCanvas(P(k + 1)));
    }
    for (int r = 0; r < R; ++r) {
        const int k = r * (C + 1) + C;
        _edgeLines[edge++].Straight(ToCanvas(P(k)), ToCanvas(P(k + C + 1)));
    }
}

void UIMeshWarp::RefreshLines() {
    if (!_horiLines.empty() || !_verticalLines.empty()) {
        if (!meshLines(false)) {
            ResetLines();
            return;
        }
    }
    drawCells();
}

void UIMeshWarp::DeselectAll() {
    for (UIGridPinHandler* h : _handlers) h->Select(false);
}

void UIMeshWarp::SelectHandler(UIGridPinHandler& handler, bool dragged) {
    if (!dragged && handler.Selected() && Widget::RealTime() - handler.LastClickedTime < kReselect) return;
    DeselectAll();
    handler.Select(true);
}

void UIMeshWarp::OnBeginDrag(PointerEventData& e) {
    if (!PassToPan(e, 0)) _dragged = true;
}
void UIMeshWarp::OnDrag(PointerEventData& e) {
    if (!PassToPan(e, 1)) _dragged = true;
}
void UIMeshWarp::OnEndDrag(PointerEventData& e) { PassToPan(e, 2); }

} // namespace Quorvel::UI
