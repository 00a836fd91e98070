/*
 * Converts a mesh prop's lists into an engine mesh and draws it. RefreshMesh has to run first, as
 * it stores the prop and fills the mesh that both render methods use. Render2D draws through the
 * view's own camera, or just copies the image when the prop belongs to the 3D pipeline; Render3D
 * then draws it in the colour, depth and motion passes. In either case the layer's 3D world matrix
 * places the mesh.
 */
#include "props/mesh/ViewMesh.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "props/mesh/DataMesh.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Mesh {

using Renderer::GlobalCamera;
using Renderer::RenderManager;

namespace {
void ConfigureTemplate(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewMesh>();
    Engine::Camera& cam = view->Camera;
    cam.orthographic = true;
    cam.orthographicSize = 1.0f; // frames a full-width layer exactly (x spans -0.5..0.5)
    cam.position = {0.0f, 0.0f, -10.0f};
    cam.nearClip = 0.3f;
    cam.farClip = 1000.0f;
}

} // namespace

void ViewMesh::RegisterTemplate() {
    if (!Engine::Templates::Has(kTemplatePath)) Engine::Templates::Register(kTemplatePath, ConfigureTemplate);
}

// The prop is remembered even if it has no vertices, but then the engine mesh keeps its earlier
// content.
void ViewMesh::RefreshMesh(Data::DataMesh* data, bool is3D) {
    data_ = data;
    if (!data || !data->Vertices) return;
    const glm::vec2 scale = Data::DataMesh::ModelScale(is3D, data->Width, data->Height);
    const auto& src = *data->Vertices;
    std::vector<glm::vec3> verts;
    verts.reserve(src.size());
    for (const auto& v : src) {
        // Subtracting 0.5 puts the viewport's centre at the origin: viewport point (0.75, 0.5) at
        // scale (1, 0.5) becomes (0.25, 0). Depth is carried over unscaled.
        const glm::vec2 p = (data->Local2ViewPort(glm::vec2(v)) - 0.5f) * scale;
        verts.emplace_back(p.x, p.y, v.z);
    }
    std::vector<glm::vec2> uvs = data->UVs;
    // Pads or cuts the UVs so that there is one for each vertex.
    uvs.resize(verts.size(), glm::vec2(0.0f));
    std::vector<std::uint32_t> indices;
    indices.reserve(data->Indices.size());
    // A negative index becomes the largest unsigned value, which lies outside the vertex list,
    // instead of being dropped and shifting the triangles after it.
    for (std::int32_t i : data->Indices) indices.push_back(i < 0 ? 0xffffffffu : static_cast<std::uint32_t>(i));
    if (!mesh_) mesh_ = Engine::Mesh::Create();
    mesh_->Clear();
    mesh_->SetVertices(std::move(verts));
    if (!mesh_->SetIndices(std::move(indices))) mesh_->SetIndices({}); // a bad index list draws nothing
    mesh_->SetUVs(std::move(uvs));
    // Colours are used only when there is one per vertex; otherwise the mesh goes without.
    if (data->Colors && data->Colors->size() == src.size()) mesh_->SetColors(*data->Colors);
    mesh_->RecalculateNormals();
    // Tangents are built from the normals and UVs, so this follows both.
    mesh_->RecalculateTangents();
    mesh_->RecalculateBounds();
    MeshFilter.SharedMesh = mesh_;
}

void ViewMesh::Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd || !data_) return;
    if (data_->Is3DPipeline()) {
        cmd->Blit(source, target);
        return;
    }
    cmd->SetRenderTarget(target);
    // Height over width: 1920 x 1080 gives 0.5625, so at size 1 the orthographic view spans -0.5
    // to 0.5 across and -0.28125 to 0.28125 upwards. The perspective view takes the inverse, since
    // it expects width over height.
    const float a = data_->Width != 0 ? static_cast<float>(data_->Height) / static_cast<float>(data_->Width) : 0.0f;
    const float s = Camera.orthographicSize;
    const glm::mat4 proj = data_->IsOrthographic()
                               ? glm::ortho(-s / 2, s / 2, -a * s / 2, a * s / 2, Camera.nearClip, Camera.farClip)
                               : glm::perspective(glm::radians(60.0f), a != 0.0f ? 1.0f / a : 1.0f, Camera.nearClip,
                                                  Camera.farClip);
    auto& config = ProjectConfig::Instance();
    cmd->SetViewport(0, 0, config.ResWidth(), config.ResHeight());
    cmd->SetViewProjectionMatrices(Camera.WorldToCameraMatrix(), proj);
    cmd->SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(Camera.position, 0.0f));
    cmd->ClearRenderTarget(true, true, glm::vec4(0.0f));
    auto* node = (data_ ? data_->Layer() : nullptr);
    auto mat = data_->GetMaterial();
    // Checked after the clear, so a prop with nothing to draw leaves a transparent target and not
    // the picture of an earlier frame.
    if (!mesh_ || !node || !mat) return;
    cmd->DrawMesh(mesh_, node->GetWorldTransMat3D(node->CCurTime), *mat);
}

void ViewMesh::Render3D(int mode) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* node = (data_ ? data_->Layer() : nullptr);
    if (!cmd || !node || !mesh_) return;
    const glm::mat4 m = node->GetWorldTransMat3D(node->CCurTime);
    if (mode == static_cast<int>(ERenderMode::Depth)) {
        cmd->DrawMesh(mesh_, m, *GlobalCamera::DepthMat());
    } else if (mode == static_cast<int>(ERenderMode::Motion)) {
        // The layer's matrix one frame earlier; only the layer's movement counts here, as the same
        // mesh serves both moments.
        cmd->SetGlobalMatrix("_PreviousM",
                             node->GetWorldTransMat3D(node->CCurTime - 1.0f / ProjectConfig::Instance().FPS()));
        cmd->SetGlobalMatrix("_CurM", m);
        cmd->DrawMesh(mesh_, m, *GlobalCamera::MotionVectorMat());
    } else if (auto mat = data_->GetMaterial()) {
        cmd->DrawMesh(mesh_, m, *mat);
    }
}

} // namespace Quorvel::Mesh
