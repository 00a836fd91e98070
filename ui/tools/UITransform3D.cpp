#include "ui/tools/UITransform3D.h"

#include "core/Context.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/render3d/Camera.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/params/GroupParam.h"
#include "model/playback/FetchManager.h"
#include "render/RenderManager.h"
#include "ui/props/PropKinds.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace Quorvel::UI {

namespace {

// `lines` thin quads each way in the horizontal plane, `spacing` apart, centred on the origin.
// Each quad's u runs from -1 to 1 across it: the grid shader draws the line about a pixel wide
// inside it however close the camera comes.
std::shared_ptr<Engine::Mesh> GridMesh(int lines, float spacing) {
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> idx;
    const float half = spacing * static_cast<float>(lines) * 0.5f, w = spacing * 0.02f;
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 side) {
        const auto base = static_cast<std::uint32_t>(v.size());
        v.insert(v.end(), {a - side, a + side, b + side, b - side});
        uv.insert(uv.end(), {{-1, 0}, {1, 0}, {1, 1}, {-1, 1}});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    for (int i = 0; i <= lines; ++i) {
        const float t = -half + spacing * static_cast<float>(i);
        quad({t, 0, -half}, {t, 0, half}, {w, 0, 0});
        quad({-half, 0, t}, {half, 0, t}, {0, 0, w});
    }
    auto mesh = Engine::Mesh::Create();
    mesh->SetVertices(std::move(v));
    mesh->SetUVs(std::move(uv));
    mesh->SetIndices(std::move(idx));
    return mesh;
}

// Three arrows of unit length along x (red), y (green) and z (blue), each a shaft and a head.
std::shared_ptr<Engine::Mesh> ArrowMesh() {
    std::vector<glm::vec3> v;
    std::vector<glm::vec4> c;
    std::vector<std::uint32_t> idx;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const glm::vec3 sides[3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    const glm::vec4 colours[3] = {{1, 0.2f, 0.2f, 1}, {0.3f, 1, 0.3f, 1}, {0.3f, 0.5f, 1, 1}};
    for (int a = 0; a < 3; ++a)
        for (const glm::vec3 side : {sides[a], glm::cross(axes[a], sides[a])}) {
            auto add = [&](std::initializer_list<glm::vec3> pts) {
                const auto base = static_cast<std::uint32_t>(v.size());
                for (glm::vec3 p : pts) {
                    v.push_back(p);
                    c.push_back(colours[a]);
                }
                if (pts.size() == 4) idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                else idx.insert(idx.end(), {base, base + 1, base + 2});
            };
            const glm::vec3 s = side * 0.025f, h = side * 0.08f, end = axes[a] * 0.8f;
            add({-s, s, end + s, end - s});
            add({end - h, end + h, axes[a]});
        }
    auto mesh = Engine::Mesh::Create();
    mesh->SetVertices(std::move(v));
    mesh->SetColors(std::move(c));
    mesh->SetIndices(std::move(idx));
    return mesh;
}

bool IsBackingHome() {
    const auto& ctx = OpenProject::Current().Context;
    return ctx && ctx->IsBackingHome();
}

} // namespace

void UITransform3D::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    Show(true);
    Rebuild();
    if (const auto& fetch = OpenProject::Current().FetchMgr) fetch->Clear();
    if (node_) node_->Draw(-1.0f, true);
}

void UITransform3D::Deactivate() {
    Show(false);
    if (node_ && !IsBackingHome()) {
        if (const auto& fetch = OpenProject::Current().FetchMgr) fetch->Clear();
        node_->Draw(-1.0f, true);
    }
    Cleanup();
}

void UITransform3D::Rebuild() {
    Cleanup();
    grid0Material_ = CreateGridMaterial(1.0f, true);
    grid1Material_ = CreateGridMaterial(10.0f, true);
    grid0Mesh_ = GridMesh(kGridLines, m_gridSize);
    grid1Mesh_ = GridMesh(kGridLines, m_gridSize);
    arrows_ = ArrowMesh();
    arrowMaterial_ = Engine::Material::Create("Quorvel/3D/gizmo_handle");
}

void UITransform3D::Cleanup() {
    grid0Mesh_.reset();
    grid1Mesh_.reset();
    grid0Material_.reset();
    grid1Material_.reset();
}

std::shared_ptr<Engine::Material> UITransform3D::CreateGridMaterial(float, bool zTest) const {
    auto m = Engine::Material::Create("Quorvel/3D/gizmo_grid");
    if (!m) return m;
    m->SetColor("_GridColor", glm::vec4(GridColor) / 255.0f);
    m->SetFloat("_ZTest", zTest ? 4.0f : 8.0f);
    return m;
}

Logic::Node* UITransform3D::GetMyCameraNode() const {
    Logic::Node* root = OpenProject::Current().Root.get();
    if (!node_ || !node_->Parent) return root;
    for (Logic::Node* a = node_->Parent; a; a = a->Parent)
        if (IsKind(a, "NodeCamera")) return a;
    return root;
}

float UITransform3D::GetCameraOffset(const Engine::Camera& camera) {
    return camera.orthographic ? camera.orthographicSize : camera.position.y;
}

int UITransform3D::CountOfDigits(float number) {
    if (number == 0.0f) return 1;
    return static_cast<int>(std::ceil(std::log10(number + 0.5f)));
}

float UITransform3D::GetAlpha(int grid, float h, int p) {
    const float coarse = std::pow(10.0f, static_cast<float>(p)), fine = std::pow(10.0f, static_cast<float>(p - 1));
    if (grid == 0) return 1.0f - (h - fine) / (coarse - fine);
    return (10.0f * h - coarse) / (std::pow(10.0f, static_cast<float>(p + 1)) - coarse);
}

glm::vec3 UITransform3D::GetGridPostion(const Engine::Camera& camera, float spacing) const {
    const float g = m_gridSize * spacing;
    const glm::vec3 c = camera.position;
    return {m_gridOffset.x + g * std::floor(c.x / g), m_gridOffset.y, m_gridOffset.z + g * std::floor(c.z / g)};
}

void UITransform3D::SetGridAlpha(const Engine::Camera& camera, Engine::Material& material, float alpha,
                                 float fadeDistance) const {
    glm::vec4 colour = glm::vec4(GridColor) / 255.0f;
    colour.a = alpha * m_alpha;
    material.SetColor("_GridColor", colour);
    material.SetFloat("_FadeDistance", fadeDistance);
    if (camera.orthographic) material.SetFloat("_CameraSize", camera.orthographicSize);
}

void UITransform3D::DrawGizmos(Logic::Node& cameraNode, const Engine::Camera& camera) {
    lastDrawn_ = 0;
    const auto& ctx = OpenProject::Current().Context;
    if (!data_ || !IsOn() || &cameraNode != GetMyCameraNode() || (ctx && ctx->UIState() == EUIState::Export)) return;
    // A layer turned back to 2D (an undo, say) leaves the tool on its transform: no arrows then.
    if (IsKind(data_.get(), "DataTransform")) {
        if (node_ && node_->Is3DEnabled()) DrawPos(camera);
    } else if (IsKind(data_.get(), "Data3DSettings") && node_.get() == OpenProject::Current().Root.get())
        DrawGrid(camera);
}

void UITransform3D::DrawPos(const Engine::Camera& camera) {
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    auto t = node_ ? node_->Transform() : nullptr;
    if (!cmd || !t || !arrows_ || !arrowMaterial_) return;
    const glm::vec3 pos = t->GetLocalPos3D();
    const glm::vec3 turns = t->Rot3D() ? t->Rot3D()->EvalVec3() : glm::vec3(0.0f);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), pos);
    m = glm::rotate(m, glm::radians(turns.y * 360.0f), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(turns.x * 360.0f), glm::vec3(1, 0, 0));
    m = glm::rotate(m, glm::radians(turns.z * 360.0f), glm::vec3(0, 0, 1));
    // The arrows keep a steady size on screen: a tenth of their distance to the camera.
    const float size = std::max(0.1f * glm::distance(camera.position, pos), 0.01f);
    cmd->DrawMesh(arrows_, glm::scale(m, glm::vec3(size)), *arrowMaterial_);
    lastDrawn_ = 1;
}

void UITransform3D::DrawGrid(const Engine::Camera& camera) {
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    if (!cmd || !grid0Mesh_ || !grid1Mesh_ || !grid0Material_ || !grid1Material_) return;
    const float h = std::max(std::abs(GetCameraOffset(camera)), 1.0f);
    const int p = CountOfDigits(h);
    const float fade = 10.0f * h, coarse = std::pow(10.0f, static_cast<float>(p)),
                fine = std::pow(10.0f, static_cast<float>(p - 1));
    SetGridAlpha(camera, *grid0Material_, GetAlpha(0, h, p), fade);
    SetGridAlpha(camera, *grid1Material_, GetAlpha(1, h, p), fade);
    cmd->SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(camera.position, 0.0f));
    cmd->DrawMesh(grid0Mesh_,
                  glm::scale(glm::translate(glm::mat4(1.0f), GetGridPostion(camera, fine)), glm::vec3(fine)),
                  *grid0Material_);
    cmd->DrawMesh(grid1Mesh_,
                  glm::scale(glm::translate(glm::mat4(1.0f), GetGridPostion(camera, coarse)), glm::vec3(coarse)),
                  *grid1Material_);
    lastDrawn_ = 2;
}

} // namespace Quorvel::UI
