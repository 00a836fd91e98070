/*
 * Base of the mesh props: it keeps the saved vertex lists, owns the view that shows them, and
 * offers static helpers for coordinates and mesh building. The view is not saved; it is made when
 * a prop is added or its references are fixed, and destroyed on removal or with the prop. The
 * builders touch no members and write only to the lists passed in, so a caller can build several
 * parts and join them. For that, some of them take a `start` index that is added to the triangle
 * indices. Points and texture coordinates mostly share the same 0 to 1 layer space.
 */
#include "props/mesh/DataMesh.h"

#include "core/ObjectPool.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/serial/GlmCodec.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeServices.h"
#include "model/ProjectConfig.h"
#include "props/mesh/MeshTriangulator.h"
#include "props/mesh/ViewMesh.h"

#include <cmath>

namespace Quorvel::Data {

// With the lists saved, a loaded prop has its mesh without a rebuild.
QV_SERIAL_REGISTER(DataMesh, "Quorvel.Data.DataMesh", NData) {
    b.Field("Vertices", &DataMesh::Vertices);
    b.Field("Indices", &DataMesh::Indices);
    b.Field("UVs", &DataMesh::UVs);
    b.Field("Colors", &DataMesh::Colors);
    b.Field("Width", &DataMesh::Width);
    b.Field("Height", &DataMesh::Height);
}

DataMesh::DataMesh() = default;
DataMesh::DataMesh(Logic::NodeBase* node) : NData(node) {}
DataMesh::~DataMesh() { DestroyView(); }

Mesh::ViewMesh* DataMesh::View() const { return view_.Get(); }

// Drops the old view first, then takes one from the main object pool, or instantiates the template
// when there is no pool. On failure view_ stays empty, so users of View() must test for null.
void DataMesh::CreateView() {
    DestroyView();
    Mesh::ViewMesh::RegisterTemplate();
    Mesh::ViewMesh* view = nullptr;
    if (auto* pool = ObjectPool::Main())
        view = pool->CreateNewObj<Mesh::ViewMesh>(Mesh::ViewMesh::kTemplatePath, nullptr);
    else if (auto* obj = Engine::Templates::Instantiate(Mesh::ViewMesh::kTemplatePath))
        view = obj->GetComponent<Mesh::ViewMesh>();
    if (!view) {
        Engine::Log::Error(std::string("cannot make the view \"") + Mesh::ViewMesh::kTemplatePath +
                           "\" of a mesh prop");
        return;
    }
    view_ = view;
}

void DataMesh::DestroyView() {
    if (auto* view = view_.Get())
        if (auto* obj = view->Owner()) Engine::SceneObject::Destroy(obj);
    view_ = nullptr;
}

void DataMesh::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    CreateView();
}

// Only the view goes on removal; the vertex lists stay, so adding the prop again needs just a new
// view.
void DataMesh::OnAddedOrRemoved(bool added) {
    if (added) CreateView();
    else DestroyView();
}

namespace {
// The layer's fitted size over the viewport's, per axis (1 for a layer that fills it).
glm::vec2 FitRatio(const Logic::NodeBase* node) {
    auto* n = dynamic_cast<const Logic::Node*>(node);
    const auto& viewport = Logic::NodeServices::Get().ViewportSize;
    // Without a node or a viewport callback the layer counts as filling the viewport.
    if (!n || !viewport) return glm::vec2(1.0f);
    const glm::vec2 v = viewport();
    const glm::vec2 s = n->GetSize(false);
    if (v.x == 0.0f || v.y == 0.0f) return glm::vec2(1.0f);
    const glm::vec2 r = s / v;
    return glm::vec2(r.x != 0.0f ? r.x : 1.0f, r.y != 0.0f ? r.y : 1.0f); // a zero size would not invert
}
} // namespace

// Shrinks by the ratio and centres the result: with a ratio of 0.5 the layer's 0 to 1 lands on
// 0.25 to 0.75.
glm::vec2 DataMesh::Local2ViewPort(const Logic::NodeBase* layer, glm::vec2 local) {
    const glm::vec2 n = FitRatio(layer);
    return local * n + (glm::vec2(0.5f) - n / 2.0f);
}

// Exact inverse of Local2ViewPort: with a ratio of 0.5, 0.25 goes back to 0. The division relies
// on FitRatio replacing zero ratios by 1.
glm::vec2 DataMesh::ViewPort2Local(const Logic::NodeBase* layer, glm::vec2 view) {
    const glm::vec2 n = FitRatio(layer);
    return (view - (glm::vec2(0.5f) - n / 2.0f)) / n;
}

// In 3D the passed size is ignored and the project's resolution is scaled to a diagonal of 1, so
// 1600 x 1200 gives (0.8, 0.6). In 2D the width is 1 and the height follows, so 200 x 100 gives
// (1, 0.5). An empty size gives (1, 0).
glm::vec2 DataMesh::ModelScale(bool is3D, int width, int height) {
    if (is3D) {
        auto& config = ProjectConfig::Instance();
        width = config.ResWidth();
        height = config.ResHeight();
    }
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    if (W <= 0.0f || H <= 0.0f) return glm::vec2(1.0f, 0.0f);
    if (!is3D) return glm::vec2(1.0f, H / W);
    const float n = std::sqrt(W * W + H * H);
    return glm::vec2(W / n, H / n);
}

// ---------------------------------------------------------------- builders

void DataMesh::GenerateQuadMesh(std::vector<glm::vec3>& vertices, std::vector<std::int32_t>& indices,
                                std::vector<glm::vec2>& uvs, bool clockwise, int start, float z) {
    vertices = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
    uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The lists are replaced, not extended, and `start` shifts only the indices. A caller that
    // appends the quad to 4 existing vertices passes 4 and gets 4, 5, 6, 6, 7, 4.
    const int s = start;
    if (clockwise) indices = {s, s + 1, s + 2, s + 2, s + 3, s};
    else indices = {s, s + 3, s + 2, s + 2, s + 1, s};
}

bool DataMesh::GeneratePlaneMesh(int width, int height, std::vector<glm::vec3>& vertices,
                                 std::vector<std::int32_t>& indices, std::vector<glm::vec2>& uvs) {
    vertices.clear();
    indices.clear();
    uvs.clear();
    // The lists are already empty at this point, so a failed call leaves no stale mesh behind.
    if (width <= 0 || height <= 0) {
        Engine::Log::Error("plane mesh: the layer has no size");
        return false;
    }
    constexpr int kRows = 20;
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    // At least two columns, so that a very narrow layer still spans its width.
    const int c = std::max(2, static_cast<int>(std::floor(20.0f / ratio)));
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < c; ++j) {
            const glm::vec2 p(static_cast<float>(j) / static_cast<float>(c - 1), static_cast<float>(i) / (kRows - 1));
            vertices.emplace_back(p, 0.0f);
            uvs.push_back(p);
        }
    for (int i = 0; i < kRows - 1; ++i)
        for (int j = 0; j < c - 1; ++j) {
            // Vertices are stored row by row, so e is a cell's corner in row i and f the one in
            // the next row. The loops stop one short because each cell also uses row i + 1 and
            // column j + 1.
            const int e = i * c + j, f = e + c;
            indices.insert(indices.end(), {e, f + 1, e + 1, e, f, f + 1});
        }
    return true;
}

// Makes only the side walls of one outline: a ring at -z/2, a ring at +z/2 and two triangles per
// edge. The three mesh lists are cleared, but `vertsType` is appended to, so the flags of several
// outlines can gather in one list.
void DataMesh::GenerateExtrudeMesh(const std::vector<glm::vec2>& points, float z, int start,
                                   std::vector<int>& vertsType, std::vector<glm::vec3>& vertices,
                                   std::vector<std::int32_t>& indices, std::vector<glm::vec2>& uvs) {
    vertices.clear();
    indices.clear();
    uvs.clear();
    const int n = static_cast<int>(points.size());
    for (const auto& p : points) {
        vertices.emplace_back(p, -z / 2.0f);
        vertsType.push_back(Top | Contour);
        uvs.push_back(p);
    }
    for (const auto& p : points) {
        vertices.emplace_back(p, z / 2.0f);
        vertsType.push_back(Bottom | Contour);
        uvs.push_back(p);
    }
    const int s = start;
    for (int i = 0; i < n; ++i) {
        // The last point joins the first. With 4 points and start 0, i = 3 gives the triangles 3,
        // 0, 4 and 4, 7, 3.
        const int j = i + 1 < n ? i + 1 : 0;
        indices.insert(indices.end(), {s + i, s + j, s + n + j, s + n + j, s + n + i, s + i});
    }
}

namespace {
// Triangles reversed to (a, c, b); those naming a vertex outside the list are dropped.
void WriteTriangles(const Mesh::TriResult& r, std::vector<std::int32_t>& indices) {
    const auto count = static_cast<std::int64_t>(r.Points.size());
    // The bound t + 2 ignores an incomplete triple at the end of the list.
    for (size_t t = 0; t + 2 < r.Triangles.size(); t += 3) {
        const std::int64_t a = r.Triangles[t], b = r.Triangles[t + 1], c = r.Triangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        indices.insert(indices.end(),
                       {static_cast<std::int32_t>(a), static_cast<std::int32_t>(c), static_cast<std::int32_t>(b)});
    }
}
} // namespace

// Fills one closed outline at z = 0. The vertices come from the triangulator's own point list and
// not from `points`, because the indices refer to that list.
void DataMesh::GenerateShapeMesh(const std::vector<glm::vec2>& points, std::vector<glm::vec3>& vertices,
                                 std::vector<std::int32_t>& indices, std::vector<glm::vec2>& uvs) {
    vertices.clear();
    indices.clear();
    uvs.clear();
    const Mesh::TriResult r = Mesh::MeshTriangulator::Triangulate({Mesh::TriContour{points, false}});
    for (const auto& p : r.Points) {
        vertices.emplace_back(p, 0.0f);
        uvs.push_back(p);
    }
    WriteTriangles(r, indices);
}

// Builds one flat cap at depth z from all curves together and returns their outlines in curve
// order, from which a caller can build the walls. No curves, or a first curve without a size,
// leave everything empty.
std::vector<DataMesh::ExContour> DataMesh::GeneratePathMesh(const std::vector<Native::QVBpath::Curve>& curves,
                                                            float unit, float subDetail, float z, bool smooth,
                                                            std::vector<glm::vec3>& vertices,
                                                            std::vector<std::int32_t>& indices,
                                                            std::vector<glm::vec2>& uvs) {
    vertices.clear();
    indices.clear();
    uvs.clear();
    std::vector<ExContour> result;
    if (curves.empty()) return result;
    // The first curve's size serves for all of them, so the curves must come from the same
    // picture.
    const float W = static_cast<float>(curves.front().width), H = static_cast<float>(curves.front().height);
    if (W <= 0.0f || H <= 0.0f) return result;
    std::vector<Mesh::TriContour> contours;
    for (const auto& c : curves) {
        Mesh::TriContour t{c.SamplePoints(unit), c.sign != '+'};
        ExContour ex;
        ex.Hole = c.sign == '-';
        // The returned outline is scaled to 0 to 1, while the triangulator gets the unscaled
        // points. Its distances and angles are then not distorted by the picture's aspect. The
        // copy must be finished before `t` is moved away below.
        for (const auto& p : t.Points) ex.Points.emplace_back(p.x / W, p.y / H);
        result.push_back(std::move(ex));
        contours.push_back(std::move(t));
    }
    // Without `smooth` both extra arguments are 0 and `subDetail` has no effect.
    const Mesh::TriResult r = Mesh::MeshTriangulator::Triangulate(contours, smooth ? subDetail : 0.0, smooth ? 100 : 0);
    for (const auto& p : r.Points) {
        // The same division as for the outlines, so that cap and wall points lie in one space.
        const glm::vec2 q(p.x / W, p.y / H);
        vertices.emplace_back(q, z);
        uvs.push_back(q);
    }
    WriteTriangles(r, indices);
    return result;
}

} // namespace Quorvel::Data
