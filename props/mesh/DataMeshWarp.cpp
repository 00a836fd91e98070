/*
 * Keeps a coarse control grid, stored as parameters, and a dense triangle mesh derived from it.
 * Reset lays out the triangles, texture coordinates and flat start positions, while WarpVertices
 * afterwards rewrites positions alone. Both render methods go through RefreshViewMesh, so an
 * animated grid is evaluated anew at each draw before the view gets the mesh. Row, column and
 * quality changes must pass through Reset before the next warp, because WarpVertices refuses a
 * mesh whose size does not match the current counts.
 */
#include "props/mesh/DataMeshWarp.h"
#include "props/mesh/MeshWarpToolHooks.h"

#include "core/Dispatcher.h"
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "model/nodes/Node.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/PGrid.h"
#include "model/params/ParamTable.h"
#include "props/mesh/BezierArc.h"
#include "props/mesh/ViewMesh.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataMeshWarp, "Quorvel.Data.DataMeshWarp", DataMesh) {}

using Renderer::RenderManager;

namespace {

// Cuts the fraction off instead of rounding, so 4.9 gives 4. The fallback is used when the
// parameter is absent or is not an AnimParam.
int WholeOf(const NData& d, const std::string& key, int fallback) {
    auto* p = dynamic_cast<AnimParam*>(d.GetParam(key).get());
    return p ? Engine::SaturateToInt<int>(std::trunc(p->Eval())) : fallback;
}

// An index past the end or an entry of another type reads as (0, 0); used as a handle, that puts
// the curve's control point on its corner.
glm::vec2 PointOf(PList& list, size_t i) {
    auto* v = i < list.List.size() ? dynamic_cast<PVector2*>(list.List[i].get()) : nullptr;
    return v ? v->EvalVec2() : glm::vec2(0.0f);
}
} // namespace

DataMeshWarp::DataMeshWarp() = default;

DataMeshWarp::DataMeshWarp(Logic::NodeBase* node) : DataMesh(node) {
    ParamTable t(*this);
    // These count cells, not points: 5 rows have 6 lines of control points.
    t.Float("_rows", 5, 2, 15).Clamp().SnapToInt().Influence();
    t.Float("_cols", 5, 2, 15).Clamp().SnapToInt().Influence();
    t.Float("_quality", 4, 2, 10).Clamp().SnapToInt().Influence();
    t.Switch("_show_mesh").Influence();
    t.Add(std::make_shared<PGrid>("_animation", this)).Influence(EParamInfluencer::Curve);
    Subscribe();
}

// Called from the constructor and again from OnFixRef, so both ways of setting up the object end
// with the callbacks bound to this instance.
void DataMeshWarp::Subscribe() {
    auto grid = MakeValueChanged([this](const std::string&, EDataChange) { OnGridChanged(); });
    for (const char* key : {"_rows", "_cols"})
        if (auto p = GetParam(key)) p->SetOnValueChanged(grid);
    if (auto p = GetParam("_quality"))
        p->SetOnValueChanged(MakeValueChanged([this](const std::string&, EDataChange) { OnQualityChanged(); }));
    if (auto p = GetParam("_show_mesh"))
        p->SetOnValueChanged(MakeValueChanged([this](const std::string&, EDataChange) {
            // Toggling the lines only notifies the tool; neither the grid nor the dense mesh is
            // rebuilt.
            if (auto& hook = MeshWarpToolHooks::Get().ResetLines) hook(*this);
        }));
}

PGrid* DataMeshWarp::Grid() const { return dynamic_cast<PGrid*>(GetParam("_animation").get()); }
// The lower bound of 1 here and in the next two getters keeps the divisions by these counts in
// Reset and WarpVertices away from zero.
int DataMeshWarp::Rows() const { return std::max(1, WholeOf(*this, "_rows", 5)); }
int DataMeshWarp::Cols() const { return std::max(1, WholeOf(*this, "_cols", 5)); }
int DataMeshWarp::Quality() const { return std::max(1, WholeOf(*this, "_quality", 4)); }

void DataMeshWarp::ResetTool() {
    if (auto& hook = MeshWarpToolHooks::Get().Reset) hook(*this);
}

void DataMeshWarp::RedrawLayer() {
    if (auto* layer = Layer()) layer->Draw(-1.0f, true);
}

void DataMeshWarp::OnGridChanged() {
    Reset(true);
    ResetTool();
    RedrawLayer();
}

// Quality changes only how finely a cell is cut, so the control points and their edits are kept.
void DataMeshWarp::OnQualityChanged() {
    Reset(false);
    ResetTool();
    RedrawLayer();
}

std::vector<std::shared_ptr<BaseParam>> DataMeshWarp::EditedWith(const BaseParam& param) const {
    // A new row or column count rebuilds the control grid: its edits and keys go with the edit.
    if (param.Name == "_rows" || param.Name == "_cols")
        if (auto grid = GetParam("_animation")) return {grid};
    return {};
}

void DataMeshWarp::Reset(bool resetPins) {
    const int C = Cols(), R = Rows(), Q = Quality();
    auto* grid = Grid();
    if (resetPins && grid) {
        grid->Reset();
        for (int i = 0; i <= R; ++i)
            for (int j = 0; j <= C; ++j) {
                const glm::vec2 lo(0.0f), hi(1.0f);
                // Points are stored row by row, point (i, j) at index i * (C + 1) + j, the order
                // WarpVertices reads. Handles are half a cell long: with 5 columns, the cell from
                // x = 0 to 0.2 has both inner control points at 0.1, which gives a straight edge.
                grid->P0s->Add(std::make_shared<PVector2>("p0", glm::vec2(float(j) / C, float(i) / R), lo, hi, this));
                grid->PXs->Add(std::make_shared<PVector2>("px", glm::vec2(0.5f / C, 0.0f), lo, hi, this));
                grid->PYs->Add(std::make_shared<PVector2>("py", glm::vec2(0.0f, 0.5f / R), lo, hi, this));
            }
    }
    // With 5 by 5 cells and quality 4 this is 20 by 20 squares: 441 vertices and 2400 indices.
    const int n = C * Q, m = R * Q;
    std::vector<glm::vec3> verts;
    UVs.clear();
    Indices.clear();
    verts.reserve(static_cast<size_t>((n + 1) * (m + 1)));
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) {
            const glm::vec2 p(float(j) / n, float(i) / m);
            verts.emplace_back(p, 0.0f);
            UVs.push_back(p);
        }
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < n; ++k) {
            // a and b are neighbours in one row, c and d lie under them in the next. For n = 20
            // the first square has a = 0, b = 1, c = 21, d = 22. Its triangles (0, 21, 1) and (1,
            // 21, 22) share the diagonal b-c.
            const int a = i * (n + 1) + k, b = a + 1, c = a + n + 1, d = c + 1;
            Indices.insert(Indices.end(), {a, c, b, b, c, d});
        }
    Vertices = std::move(verts);
    Colors.reset();
    // Without a render target the previous size stays.
    if (auto* layer = Layer(); layer && layer->RT) {
        Width = layer->RT->Width();
        Height = layer->RT->Height();
    }
}

void DataMeshWarp::WarpVertices(std::vector<glm::vec3>& verts) {
    const int C = Cols(), R = Rows(), Q = Quality();
    auto* grid = Grid();
    const size_t corners = static_cast<size_t>((C + 1) * (R + 1));
    // The vertex list must have been laid out by Reset for the current counts, since the writes
    // below are not bounds-checked. On a mismatch, or with too few control points, the vertices
    // keep their last positions.
    if (verts.size() != static_cast<size_t>((C * Q + 1) * (R * Q + 1))) return;
    if (!grid || !grid->P0s || !grid->PXs || !grid->PYs || grid->P0s->Count() < corners ||
        grid->PXs->Count() < corners || grid->PYs->Count() < corners)
        return;
    // Each control point is evaluated once here, as an inner one is a corner of four cells.
    std::vector<glm::vec2> P(corners), X(corners), Y(corners);
    for (size_t k = 0; k < corners; ++k) {
        P[k] = PointOf(*grid->P0s, k);
        X[k] = PointOf(*grid->PXs, k);
        Y[k] = PointOf(*grid->PYs, k);
    }
    const int row = C * Q + 1;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            // The first digit is the row and the second the column. For C = 5, r = 1, c = 2 the
            // corners are 8, 9, 14 and 15.
            const int k00 = r * (C + 1) + c, k01 = k00 + 1, k10 = k00 + C + 1, k11 = k10 + 1;
            // A handle is added at the start of an edge and subtracted at its end. One stored
            // handle therefore shapes the edges on both sides of its point, and they meet there
            // with the same tangent.
            const Mesh::BezierArc T(P[k00], P[k00] + X[k00], P[k01] - X[k01], P[k01]);
            const Mesh::BezierArc B(P[k10], P[k10] + X[k10], P[k11] - X[k11], P[k11]);
            const Mesh::BezierArc L(P[k00], P[k00] + Y[k00], P[k10] - Y[k10], P[k10]);
            const Mesh::BezierArc Rt(P[k01], P[k01] + Y[k01], P[k11] - Y[k11], P[k11]);
            for (int l = 0; l <= Q; ++l) {
                const float v = float(l) / Q;
                const glm::vec2 lv = L.AtLength(v), rv = Rt.AtLength(v);
                for (int k = 0; k <= Q; ++k) {
                    const float u = float(k) / Q;
                    const glm::vec2 tu = T.AtLength(u), bu = B.AtLength(u);
                    // Averages two blends: top to bottom edge by v, and left to right edge by u.
                    // Vertices on a border between cells are written by both, from the same
                    // corners and handles, so no gap opens.
                    const glm::vec2 w = ((tu + v * (bu - tu)) + (lv + u * (rv - lv))) / 2.0f;
                    // The grid lives in the viewport's space but the mesh in the layer's, hence
                    // the conversion for each vertex. With Q = 4, C = 5, r = 1, c = 2, l = 3, k =
                    // 1 the index is 7 * 21 + 9 = 156.
                    verts[static_cast<size_t>((r * Q + l) * row + c * Q + k)] = glm::vec3(ViewPort2Local(w), 0.0f);
                }
            }
        }
}

void DataMeshWarp::RefreshViewMesh(bool is3D) {
    auto* view = View();
    if (!view || !Vertices) return;
    WarpVertices(*Vertices);
    view->RefreshMesh(this, is3D);
    refreshed_ = true;
}

void DataMeshWarp::OnFixRef(Logic::NodeBase* node) {
    DataMesh::OnFixRef(node);
    Subscribe();
}

void DataMeshWarp::OnAddedOrRemoved(bool added) {
    DataMesh::OnAddedOrRemoved(added);
    if (!added) return;
    // Added again (undo of a removal, redo of an add) the prop keeps its grid and its keys.
    auto* grid = Grid();
    // An empty point list counts as no grid and gets the regular one; the dense mesh is rebuilt
    // either way.
    Reset(!grid || !grid->P0s || grid->P0s->Count() == 0);
    RedrawLayer();
    if (auto* dispatcher = Dispatcher::Main())
        if (auto* layer = Layer()) {
            // Two frames on, the tool shows the new prop's grid: while the prop is still the layer's.
            std::weak_ptr<Logic::Node> owner = layer->shared_from_this();
            // The weak pointer does not keep the layer alive during the wait, and self is only
            // dereferenced once its address is found among the layer's props.
            dispatcher->Enqueue(
                [owner, self = this] {
                    auto node = owner.lock();
                    if (!node || !node->Props) return;
                    for (const auto& p : *node->Props)
                        if (p.get() == self) self->ResetTool();
                },
                2);
        }
}

void DataMeshWarp::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    cmd.SetGlobalTexture("_source_tex", source);
}

std::shared_ptr<Engine::Material> DataMeshWarp::GetMaterial() {
    return RenderManager::GetMat("meshwarp", "Quorvel/RenderCommand/");
}

void DataMeshWarp::Render2D(const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target) {
    auto* view = View();
    if (!view) return;
    RefreshViewMesh(false);
    view->Render2D(source, target);
}

void DataMeshWarp::Render3D(ERenderMode mode) {
    auto* view = View();
    auto* layer = Layer();
    // Nothing is drawn until RefreshViewMesh has succeeded once, for example in a 2D pass.
    if (!view || !refreshed_ || !RenderManager::SharedCommandBuffer) return;
    RefreshViewMesh(true);
    // The layer's picture has to be bound before the view draws with it.
    SetShader(layer && layer->RT ? Engine::RenderTargetIdentifier(layer->RT) : Engine::RenderTargetIdentifier(),
              *RenderManager::SharedCommandBuffer);
    view->Render3D(static_cast<int>(mode));
}

} // namespace Quorvel::Data
