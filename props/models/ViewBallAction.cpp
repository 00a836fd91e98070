/*
 * Fills a layer's picture with many small copies of one shape by drawing a combined mesh in
 * numbered blocks. Render3D is the entry: it builds the mesh through ResetResources when there is
 * none yet, writes the settings with SetMaterial, then issues as many draws as BlockCount asks
 * for. The mesh has to come first, because both SetMaterial and BlockCount read its number of
 * copies. The combined mesh and the material are kept from frame to frame, while the settings are
 * read anew for each draw call.
 */
#include "props/models/ViewBallAction.h"

#include "model/params/ParamRead.h"
#include "model/ProjectConfig.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/params/PEnum.h"
#include "props/models/DataBallAction.h"
#include "props/models/MaterialLook.h"
#include "props/models/ModelParams.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Quorvel::Models {

namespace {
// Unit shapes around the origin: a sphere of 8 x 6 quads, a cube with a face per side, a triangle.
std::shared_ptr<Engine::Mesh> Sphere() {
    // The grid has one more row and column than quads, 7 x 9 = 63 vertices. The last column
    // repeats the first one's positions so that u can run on to 1 instead of jumping back to 0 at
    // the seam.
    auto m = Engine::Mesh::Create();
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> idx;
    const int seg = 8, rings = 6;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= seg; ++s) {
            // Ring 0 gives y = 1 and ring 6 gives y = -1, so at the poles a whole row of vertices
            // falls on one point and half of each quad there has no area.
            const float th = 3.1415927f * static_cast<float>(r) / rings, ph = 6.2831853f * static_cast<float>(s) / seg;
            v.emplace_back(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
            uv.emplace_back(static_cast<float>(s) / seg, static_cast<float>(r) / rings);
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            // One row holds seg + 1 = 9 vertices, so b lies straight below a. For r = 1, s = 2: a
            // = 11, b = 20, and the triangles are 11, 20, 12 and 12, 20, 21.
            const auto a = static_cast<std::uint32_t>(r * (seg + 1) + s), b = a + seg + 1;
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    // On a unit sphere around the origin a position is also its normal. The normals must be set
    // first, since the next line moves v away.
    m->SetNormals(v);
    m->SetVertices(std::move(v));
    m->SetUVs(std::move(uv));
    m->SetIndices(std::move(idx));
    return m;
}

std::shared_ptr<Engine::Mesh> Cube() {
    auto m = Engine::Mesh::Create();
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> idx;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // nn points out of the face, a and b span it. Axis 0 gives a along y and b along z.
            // With x and y at -1 or 1 the cube runs from -1 to 1, an edge of 2.
            glm::vec3 nn(0.0f), a(0.0f), b(0.0f);
            nn[axis] = sign;
            a[(axis + 1) % 3] = 1;
            b[(axis + 2) % 3] = 1;
            // Each face gets four vertices of its own, 24 in total, so that neighbouring faces do
            // not share normals and the edges stay sharp.
            const auto base = static_cast<std::uint32_t>(v.size());
            for (auto [x, y] :
                 {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{-1.0f, 1.0f}, std::pair{1.0f, 1.0f}}) {
                v.push_back(nn + a * x + b * y);
                n.push_back(nn);
                uv.emplace_back(x * 0.5f + 0.5f, y * 0.5f + 0.5f);
            }
            idx.insert(idx.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
        }
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetIndices(std::move(idx));
    return m;
}

std::shared_ptr<Engine::Mesh> Triangle() {
    auto m = Engine::Mesh::Create();
    // The corners lie at distance 1 from the origin (0.866 squared plus 0.5 squared is about 1),
    // matching the sphere's radius.
    m->SetVertices({{0, 1, 0}, {-0.866f, -0.5f, 0}, {0.866f, -0.5f, 0}});
    m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    m->SetUVs({{0.5f, 1}, {0, 0}, {1, 0}});
    m->SetIndices({0, 1, 2});
    return m;
}

// An unset switch becomes -1 rather than 0 unless the caller passes another value for off.
int Switch(const Data::NData& d, const std::string& key, int off = -1) { return Data::BoolOf(d, key) ? 1 : off; }

} // namespace

void ViewBallAction::RegisterTemplate() {
    if (!Engine::Templates::Has(kTemplatePath))
        Engine::Templates::Register(kTemplatePath,
                                    [](Engine::SceneObject& root) { root.AddComponent<ViewBallAction>(); });
}

void ViewBallAction::ResetResources() {
    const int shape = data ? Data::IntOf(*data, "_shape") : 0;
    // Built on the first call and shared by all views. They live until the program ends, so the
    // raw pointers handed to BulkMesh below stay valid. A "_shape" other than 1 or 2 gives the
    // sphere.
    static const auto sphere = Sphere(), cube = Cube(), triangle = Triangle();
    const Engine::Mesh* m = shape == 1 ? cube.get() : shape == 2 ? triangle.get() : sphere.get();
    if (!bulk_) bulk_ = std::make_unique<BulkMesh>(std::vector<const Engine::Mesh*>{m});
    else bulk_->Rebuild({m});
    // Render3D rebuilds by itself only while shape_ is negative or there is no mesh, so a later
    // change of "_shape" needs a call of ResetResources to reach the mesh.
    shape_ = shape;
}

// A spacing of 0 gives cells of 1 pixel, 0.5 gives 5.5 and 1 gives 10, which is also the size used
// without data.
float ViewBallAction::GridUnit() const { return data ? Data::FloatOf(*data, "_grid_spacing") * 9.0f + 1.0f : 10.0f; }

int ViewBallAction::BlockCount(int w, int h) const {
    const int copies = bulk_ ? bulk_->copyCount() : 0;
    if (copies <= 0) return 0;
    const float unit = GridUnit();
    // Cells cut by the right or bottom edge count as whole ones. 1920 x 1080 at a unit of 10 makes
    // 192 x 108 = 20736 cells; with 1000 copies per mesh the rounded-up division below gives 21
    // draws.
    const long cells = static_cast<long>(std::ceil(static_cast<float>(w) / unit)) *
                       static_cast<long>(std::ceil(static_cast<float>(h) / unit));
    return static_cast<int>((cells + copies - 1) / copies);
}

void ViewBallAction::SetMaterial(Engine::Material& mat, int w, int h) const {
    if (!data) return;
    const auto& d = *data;
    const auto f = [&](const char* name, const std::string& key) { mat.SetFloat(name, Data::FloatOf(d, key)); };
    const int shape = Data::IntOf(d, "_shape");
    // The triangle is flat and has to show from both sides, so it gets its own cull value.
    mat.SetInt("_Cull", shape == 2 ? 0 : 2);
    f("_scatter", "_scatter");
    mat.SetFloat("_grid_unit", GridUnit());
    f("_ball_size", "_ball_size");
    mat.SetInt("_twist_property", Data::IntOf(d, "_twist_property"));
    f("_twist_angle", "_twist_angle");
    mat.SetInt("_rotation_axis", Data::IntOf(d, "_rotation_axis"));
    f("_rotation", "_rotation");
    f("_direction_randomness", "_scatter_setting/_direction_randomness");
    mat.SetVector("_direction", glm::vec4(Data::Vec3Of(d, "_scatter_setting/_direction"), 0.0f));
    mat.SetInt("_enable_displace", Switch(d, "_displace/_enable"));
    mat.SetInt("_displace_property", Data::IntOf(d, "_displace/_displace_property"));
    f("_displace_height", "_displace/_height");
    f("_displace_alpha", "_displace/_opacity");
    mat.SetInt("_enable_dissolve", Switch(d, "_dissolve/_enable"));
    f("_evolution", "_dissolve/_evolution");
    mat.SetInt("_direction1", Data::IntOf(d, "_dissolve/_direction1"));
    mat.SetInt("_edge_glow", Switch(d, "_dissolve/_edge_glow"));
    f("_glow_width", "_dissolve/_glow_width");
    f("_glow_offset", "_dissolve/_glow_offset");
    mat.SetColor("_glow_color", Data::ColorOf(d, "_dissolve/_glow_color"));
    mat.SetFloat("_fade", Data::BoolOf(d, "_dissolve/_fade") ? 1.0f : 0.0f);
    f("_feather", "_dissolve/_feather");
    f("_opacity", "_material/_opacity");
    f("_uv_range", "_material/_uv_range");
    mat.SetInt("_ZTest", Data::BoolOf(d, "_material/_ztest") ? 4 : 8);
    auto* layer = d.Layer();
    // The look depends on where the layer stands at its current time; without a layer the identity
    // stands in.
    MaterialLook::Apply(d, layer ? layer->GetWorldTransMat3D(layer->CCurTime) : glm::mat4(1.0f), mat);
    f("_size_randomness", "_more/_size_randomness");
    f("_spin", "_more/_spin");
    f("_turbulent_strength", "_more/_turbulent_strength");
    f("_turbulent_evolution", "_more/_turbulent_evolution");
    f("_seed", "_more/_seed");
    // Reads 0 when the combined mesh has not been built, hence ResetResources before this call.
    mat.SetInt("_obj_count", bulk_ ? bulk_->copyCount() : 0);
    mat.SetInt("_rt_width", w);
    mat.SetInt("_rt_height", h);
    if (layer && layer->RT) mat.SetTexture("_MainTex", layer->RT);
}

void ViewBallAction::Render3D(int mode) {
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    auto* layer = data ? data->Layer() : nullptr;
    if (!cmd || !layer) return;
    if (!bulk_ || shape_ < 0) ResetResources();
    if (!bulk_->mesh()) return;
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    // A copy of the shared material, so that this prop's settings do not spill into other users of
    // it. It is made once and rewritten on later frames.
    if (!mat_)
        mat_ = std::make_shared<Engine::Material>(*Renderer::RenderManager::GetMat("ball_action", "Quorvel/3D/"));
    SetMaterial(*mat_, w, h);
    // The field spans x -0.5..0.5; scaled to the width of the layer's 3D quad (a diagonal of 1),
    // it covers the picture as the layer's 2D picture did.
    const float diagonal = std::sqrt(static_cast<float>(w) * w + static_cast<float>(h) * h);
    // For 1920 x 1080 the diagonal is about 2202.9 and fit about 0.87. A picture of size 0 falls
    // back to 1 instead of dividing by zero.
    const float fit = diagonal > 0.0f ? static_cast<float>(w) / diagonal : 1.0f;
    const glm::mat4 world = layer->GetWorldTransMat3D(layer->CCurTime) * glm::scale(glm::mat4(1.0f), glm::vec3(fit));
    // Depth and motion passes draw with a shared material of their own; null stands for the colour
    // pass with the ball material.
    const Engine::Material* pass = mode == static_cast<int>(ERenderMode::Depth)
                                       ? Renderer::GlobalCamera::DepthMat().get()
                                   : mode == static_cast<int>(ERenderMode::Motion)
                                       ? Renderer::GlobalCamera::MotionVectorMat().get()
                                       : nullptr;
    const int blocks = BlockCount(w, h);
    for (int b = 0; b < blocks; ++b) {
        // The offset counts blocks, not copies: the third draw passes 2 however many copies a
        // block holds.
        mat_->SetInt("_obj_offset", b);
        if (pass) cmd->DrawMesh(bulk_->mesh(), world, *pass);
        else cmd->DrawMesh(bulk_->mesh(), world, *mat_);
    }
}

} // namespace Quorvel::Models
