/*
 * Builds a triangle mesh from a closed path once, then moves its vertices with the path's points.
 * Build stores the rest polygon in OriPoints, whose presence is what IsBuilt tests, and DeformMesh
 * copies the current points over the vertices by index before passing them to the view. Toggling
 * the path's closed state or resetting the parameters clears the rest polygon and builds again.
 * Render2D picks between the deformed mesh and a plain copy of the source.
 */
#include "props/mesh/DataPolygonDeform.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Util.h"
#include "engine/serial/GlmCodec.h"
#include "model/nodes/Node.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "model/params/ParamTable.h"
#include "props/mesh/DeformShading.h"
#include "props/mesh/ViewMesh.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataPolygonDeform, "Quorvel.Data.DataPolygonDeform", DataMesh) {
    b.Field("OriPoints", &DataPolygonDeform::OriPoints);
}

using Renderer::RenderManager;


DataPolygonDeform::DataPolygonDeform() = default;

DataPolygonDeform::DataPolygonDeform(Logic::NodeBase* node) : DataMesh(node) {
    ParamTable t(*this);
    t.Add(std::make_shared<PPath>("_shape_path", this)).Influence(EParamInfluencer::Curve);
    Subscribe();
}

PPath* DataPolygonDeform::Path() const { return dynamic_cast<PPath*>(GetParam("_shape_path").get()); }

void DataPolygonDeform::Subscribe() {
    if (auto* path = Path(); path && path->Closed)
        path->Closed->SetOnValueChanged(
            MakeValueChanged([this](const std::string&, EDataChange) { OnCloseChanged(); }));
}

// Clearing comes first because Build returns early for an open path: OriPoints then stays empty
// and Render2D falls back to copying the image.
void DataPolygonDeform::OnCloseChanged() {
    Clear();
    Build();
}

std::vector<glm::vec2> DataPolygonDeform::GetPathPoints(PPath& path) {
    std::vector<glm::vec2> out;
    if (!path.P0s || path.P0s->Count() < 2 || !path.Closed || !path.Closed->Boolean()) return out;
    const glm::vec2 centre = path.Center() ? path.Center()->EvalVec2() : glm::vec2(0.5f);
    const float rotation = path.Rotation() ? path.Rotation()->Eval() : 0.0f;
    const float scale = path.Scale() ? path.Scale()->Eval() : 1.0f;
    auto& config = ProjectConfig::Instance();
    const float w = static_cast<float>(config.ResWidth()), h = static_cast<float>(config.ResHeight());
    const float aspect = w != 0.0f ? h / w : 1.0f;
    for (const auto& p : path.P0s->List) {
        auto* v = dynamic_cast<PVector2*>(p.get());
        if (!v) continue;
        // Stored points are offsets: they are rotated in degrees, scaled and then moved to the
        // path's centre, which gives viewport coordinates.
        const glm::vec2 world = centre + scale * Util::Rotate(v->EvalVec2(), glm::radians(rotation));
        const glm::vec2 l = ViewPort2Local(world);
        // Stretches y about the middle by the project's aspect. At 1920 by 1080 the aspect is
        // 0.5625, so a y of 0.78125 becomes 0.28125 / 0.5625 + 0.5 = 1.
        out.emplace_back(l.x, aspect != 0.0f ? (l.y - 0.5f) / aspect + 0.5f : l.y);
    }
    return out;
}

void DataPolygonDeform::Build() {
    auto* layer = Layer();
    if (layer) {
        const glm::vec2 size = layer->GetSize(false);
        Width = static_cast<std::int32_t>(size.x);
        Height = static_cast<std::int32_t>(size.y);
    }
    auto* path = Path();
    // A triangle is the least that can be meshed; with less, or an open path, the earlier mesh
    // lists are left as they are.
    if (!path || !path->P0s || path->P0s->Count() <= 2 || !path->Closed || !path->Closed->Boolean()) return;
    OriPoints = GetPathPoints(*path);
    std::vector<glm::vec3> verts;
    GenerateShapeMesh(OriPoints, verts, Indices, UVs);
    Vertices = std::move(verts);
    Colors.reset();
    DeformMesh();
}

void DataPolygonDeform::DeformMesh() {
    if (!Vertices) return;
    if (auto* path = Path()) {
        const auto points = GetPathPoints(*path);
        auto& v = *Vertices;
        // Only positions change, so the texture coordinates still point at the rest place and the
        // image stretches. The shorter list ends the loop: for an open path there are no points
        // and the vertices stay put.
        for (size_t i = 0; i < v.size() && i < points.size(); ++i) v[i] = glm::vec3(points[i], 0.0f);
    }
    RefreshViewMesh();
}

void DataPolygonDeform::RefreshViewMesh() {
    if (auto* view = View()) {
        view->RefreshMesh(this, false);
        refreshed_ = true;
    }
}

void DataPolygonDeform::OnFixRef(Logic::NodeBase* node) {
    DataMesh::OnFixRef(node);
    Subscribe();
}

void DataPolygonDeform::ResetParameters() {
    DataMesh::ResetParameters();
    Clear();
    Build();
}

bool DataPolygonDeform::Is3DPipeline() {
    auto* layer = Layer();
    return layer && layer->Transform() && layer->Is3DPipeline();
}

void DataPolygonDeform::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    Mesh::DeformShading::SetShader(Layer(), source, cmd);
}

std::shared_ptr<Engine::Material> DataPolygonDeform::GetMaterial() { return Mesh::DeformShading::Material(Layer()); }

void DataPolygonDeform::Render2D(const Engine::RenderTargetIdentifier& source,
                                 const Engine::RenderTargetIdentifier& target) {
    auto* view = View();
    // The refreshed flag shows that the view has been given a mesh, and IsBuilt that a rest
    // polygon exists; both are needed to draw the deform.
    if (view && refreshed_ && IsBuilt()) {
        DeformMesh();
        view->Render2D(source, target);
        return;
    }
    // Hands the mesh over for the next draw, while this one still shows the source unchanged.
    if (view && !refreshed_) RefreshViewMesh();
    if (auto cmd = RenderManager::SharedCommandBuffer) cmd->Blit(source, target);
}

void DataPolygonDeform::Render3D(ERenderMode mode) {
    auto* view = View();
    // Unlike the 2D pass there is no plain copy here: before the first refresh nothing is drawn.
    if (!view || !refreshed_) return;
    DeformMesh();
    view->Render3D(static_cast<int>(mode));
}

} // namespace Quorvel::Data
