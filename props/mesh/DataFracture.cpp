/*
 * Builds the shards of a shattered layer, records their flight once and replays it. Reset drives
 * the build: CreateRegions makes the cells, Subdivide turns each polygon into a slab, and
 * InitPhysics simulates them all. The results sit in shards_ and records_, which share one index,
 * and built_ tells whether they can be used. Both draw methods call Reset when built_ is false,
 * and a change in the "_physics" list calls it directly. The random numbers come from a shared
 * generator whose state Reset saves and puts back, so the order of draws inside the build decides
 * how the shards look.
 */
#include "props/mesh/DataFracture.h"

#include "model/params/ParamRead.h"
#include "props/mesh/MaterialRows.h"
#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/ParamTable.h"
#include "props/mesh/ViewFractureMesh.h"
#include "props/mesh/VoronoiCells.h"
#include "props/text3d/SharedRandom.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Quorvel::Data {

// No field of this class is registered here: shards and recording are made again from the
// parameters at the first draw.
QV_SERIAL_REGISTER(DataFracture, "Quorvel.Data.DataFracture", NData) {}

using Text3D::SharedRandom;

namespace {

// Scales the size to a diagonal of 1: 1600 x 1200 has the diagonal 2000 and gives (0.8, 0.6). A
// zero size gives (0, 0) instead of dividing by zero.
glm::vec2 FractureSpace(int w, int h) {
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float d = std::sqrt(W * W + H * H);
    return d > 1e-5f ? glm::vec2(W / d, H / d) : glm::vec2(0.0f);
}
} // namespace

DataFracture::DataFracture() = default;

// Creates no view and no shards; the view comes with OnAddedOrRemoved, OnFixRef or Reset, the
// shards with Reset.
DataFracture::DataFracture(Logic::NodeBase* node) : NData(node) {
    BuildParameters();
    Subscribe();
}

// The view was given a pointer to this prop in CreateView, so it must not outlive it.
DataFracture::~DataFracture() { DestroyView(); }

Mesh::ViewFractureMesh* DataFracture::View() const { return view_.Get(); }

void DataFracture::BuildParameters() {
    ParamTable t(*this);
    // Stands outside the "_physics" list, so animating it only picks another recorded pose and
    // never starts a new simulation. Its upper end of 8 equals kRecordSeconds.
    t.Float("_evolution", 0.0f, 0.0f, 8.0f).Clamp();
    t.Float("_opacity", 1.0f, 0.0f, 1.0f).Clamp();
    auto material = Mesh::AddMaterialList(t, 0, 0);
    material.Float("_reflection", 1.0f, 0.0f, 1.0f).AboveZero();
    material.Float("_diffusion", 0.5f, 0.0f, 1.0f).Clamp();
    material.Choice("_reflection_mode", 0, {"_Multiply", "_Add"}).Influence().ShownWhen("_type", {1, 2});
    auto physics = t.List("_physics");
    physics.Vec2("_random_mass", glm::vec2(1.0f, 10.0f), glm::vec2(0.0f), glm::vec2(20.0f))
        .IsRange()
        .AboveZero()
        .Influence();
    physics.Float("_detail", 4.0f, 1.0f, 40.0f).Clamp().Influence();
    physics.Float("_thickness", 0.1f, 0.0f, 2.0f).Influence();
    physics.Float("_random_seed", 118.0f, 0.0f, 500.0f).SnapToInt().Influence();
    physics.Choice("_force_type", 0, {"_random", "_directional", "_explosion"}).Influence();
    physics.Float("_explosion_force", 3.0f, 0.0f, 5.0f).Influence();
    physics.Float("_explosion_radius", 0.3f, 0.0f, 1.0f).Influence().ShownWhen("_force_type", {2});
    physics.Vec3("_explosion_center", glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(1.0f))
        .Influence()
        .ShownWhen("_force_type", {2});
    physics.Vec3("_explosion_dir", glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f), glm::vec3(2.0f))
        .Influence()
        .ShownWhen("_force_type", {1});
    physics.Switch("_use_gravity").Influence();
    physics.Vec3("_gravity", glm::vec3(0.0f, -9.8f, 0.0f), glm::vec3(0.0f), glm::vec3(10.0f))
        .Influence()
        .ShownWhenOn("_use_gravity");
    physics.Float("_triangles", 0.0f, 0.0f, 1.0f).Clamp();
}

// Puts one callback on each parameter in the "_physics" list, so changing any of them runs the
// full rebuild, simulation included. A parameter added to that list in BuildParameters is covered
// without further work.
void DataFracture::Subscribe() {
    auto* physics = ParamOf<PList>(*this, "_physics");
    if (!physics) return;
    auto cb = MakeValueChanged([this](const std::string&, EDataChange) { Reset(); });
    for (const auto& p : physics->List)
        if (p) p->SetOnValueChanged(cb);
}

// The shards follow the project's resolution and not the layer's own size, which is why
// ResetResolution rebuilds them.
int DataFracture::Width() const { return ProjectConfig::Instance().ResWidth(); }
int DataFracture::Height() const { return ProjectConfig::Instance().ResHeight(); }

// Removes the old view first, so the prop never holds two. If no view can be made, view_ stays
// empty and Render2D copies its source instead.
void DataFracture::CreateView() {
    DestroyView();
    Mesh::ViewFractureMesh::RegisterTemplate();
    auto* obj = Engine::Templates::Instantiate(Mesh::ViewFractureMesh::kTemplatePath);
    auto* view = obj ? obj->GetComponent<Mesh::ViewFractureMesh>() : nullptr;
    if (!view) {
        Engine::Log::Error(std::string("cannot make the view \"") + Mesh::ViewFractureMesh::kTemplatePath + "\"");
        return;
    }
    view->SetData(this);
    view_ = view;
}

void DataFracture::DestroyView() {
    // The whole scene object that owns the view goes, not just the component.
    if (auto* view = view_.Get())
        if (auto* obj = view->Owner()) Engine::SceneObject::Destroy(obj);
    view_ = nullptr;
}

void DataFracture::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    CreateView();
    Subscribe();
}

// Adding makes only the view; the shards wait for the next draw. Removing drops the shards and the
// recording, so a prop that is added again simulates afresh.
void DataFracture::OnAddedOrRemoved(bool added) {
    if (added) CreateView();
    else DestroyPhysicObjs();
    NData::OnAddedOrRemoved(added);
}

// The three members are reset together: with built_ false the next draw calls Reset, and
// GePhysicsMat returns the identity until then.
void DataFracture::DestroyPhysicObjs() {
    shards_.clear();
    records_.clear();
    built_ = false;
}

std::vector<std::vector<glm::vec2>> DataFracture::CreateRegions(int sites, glm::vec2 size) {
    std::vector<glm::vec2> points;
    points.reserve(static_cast<size_t>(std::max(sites, 0)));
    for (int i = 0; i < sites; ++i) {
        // x and y are drawn in separate statements because C++ leaves the order of evaluating
        // function arguments open; this way a seed gives the same sites with every compiler.
        const float x = SharedRandom::Range(0.0f, size.x);
        const float y = SharedRandom::Range(0.0f, size.y);
        points.emplace_back(x, y);
    }
    return Mesh::VoronoiCells::Build(points, size);
}

DataFracture::Shard DataFracture::Subdivide(const std::vector<glm::vec2>& polygon, glm::vec2 size, float h) {
    const int n = static_cast<int>(polygon.size());
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    // The corners are shifted so that the rectangle's centre becomes the origin, while the texture
    // coordinates still run from 0 to 1 across the whole rectangle. Each shard thus shows its own
    // part of the picture.
    for (int ring = 0; ring < 3; ++ring)
        for (const auto& p : polygon) {
            verts.emplace_back(p.x - size.x / 2, p.y - size.y / 2, ring == 0 ? h : -h);
            uvs.emplace_back(size.x > 0 ? p.x / size.x : 0.0f, size.y > 0 ? p.y / size.y : 0.0f);
        }
    std::vector<std::uint32_t> tris;
    // Each cap is a fan around its first corner, which fits because Voronoi cells in a rectangle
    // are convex. The caps are wound in opposite directions so that they face away from each
    // other. A square cell (n = 4) gets 2 triangles per cap and 8 in its walls.
    if (n > 2)
        for (int j = 1; j <= n - 2; ++j)
            tris.insert(tris.end(), {std::uint32_t(n + j + 1), std::uint32_t(n + j), std::uint32_t(n), 0u,
                                     std::uint32_t(j), std::uint32_t(j + 1)});
    for (int k = 0; k < n; ++k) {
        // The last corner joins back to corner 0, which closes the wall.
        const int b = k + 1 < n ? k + 1 : 0;
        tris.insert(tris.end(), {std::uint32_t(k), std::uint32_t(n + k), std::uint32_t(n + b), std::uint32_t(k),
                                 std::uint32_t(n + b), std::uint32_t(b)});
    }
    // Every triangle corner gets a vertex of its own, so the normals come out per face.
    std::vector<bool> used(verts.size(), false);
    // The first use of a vertex keeps it and each later use gets a copy. A square cell starts with
    // 12 vertices and has 36 triangle corners on 8 of them, so 28 copies bring the list to 40.
    // `used` and `uvs` must grow with `verts` to keep the indices matching.
    for (auto& i : tris) {
        if (used[i]) {
            verts.push_back(verts[i]);
            uvs.push_back(uvs[i]);
            used.push_back(true);
            i = static_cast<std::uint32_t>(verts.size() - 1);
        }
        used[i] = true;
    }
    Shard s;
    // The centre is the mean of the list after the copying, so a corner counts once per copy.
    // Subtracting it puts the mesh around its own origin; the body starts at the same centre, so
    // the shard appears where it was cut.
    for (const auto& v : verts) s.centre += v;
    if (!verts.empty()) s.centre /= static_cast<float>(verts.size());
    for (auto& v : verts) v -= s.centre;
    s.mesh = Engine::Mesh::Create();
    s.mesh->SetVertices(std::move(verts));
    s.mesh->SetUVs(std::move(uvs));
    s.mesh->SetIndices(std::move(tris));
    s.mesh->RecalculateNormals();
    s.mesh->RecalculateBounds();
    return s;
}

void DataFracture::Reset() {
    DestroyPhysicObjs();
    if (!View()) CreateView(); // the shards need their view to be drawn
    const int seed = Engine::SaturateToInt<int>(std::trunc(FloatOf(*this, "_physics/_random_seed", 0.0f)));
    // The generator is shared, so its state is kept here and restored after InitPhysics, which
    // seeds it again. Other users then continue their sequence as if nothing had been drawn.
    const SharedRandom::State saved = SharedRandom::GetState();
    SharedRandom::InitState(seed);
    const glm::vec2 size = FractureSpace(Width(), Height());
    // Ten sites per whole step of detail: 4.7 is cut to 4 and gives 40 sites. The lower bound of 1
    // keeps at least 10.
    const int sites = 10 * std::max(1, Engine::SaturateToInt<int>(std::trunc(FloatOf(*this, "_physics/_detail", 4))));
    auto cells = CreateRegions(sites, size);
    const float p = GetParam("_physics/_triangles") ? FloatOf(*this, "_physics/_triangles", 0.0f) : -1.0f;
    std::vector<std::vector<glm::vec2>> polygons;
    for (auto& cell : cells) {
        // One number is drawn per cell whether or not it is split, so changing "_triangles" does
        // not shift the draws of the other cells. With a value of 0.25 a draw of 0.1 splits the
        // cell and 0.6 keeps it whole. A missing parameter counts as -1 and splits nothing.
        const float u = SharedRandom::Range(0.0f, 1.0f);
        if (p <= u) {
            polygons.push_back(std::move(cell));
            continue;
        }
        // A cell with 5 corners becomes 3 triangles that share corner 0.
        for (size_t k = 2; k < cell.size(); ++k) polygons.push_back({cell[0], cell[k - 1], cell[k]});
    }
    // This is half the slab's depth: a thickness of 0.1 gives 0.001, and the caps lie at +0.001
    // and -0.001.
    const float h = FloatOf(*this, "_physics/_thickness", 0.1f) * 0.01f;
    auto* mass = ParamOf<PVector2>(*this, "_physics/_random_mass");
    for (const auto& polygon : polygons) {
        if (polygon.size() < 3) continue; // a repeated site's empty cell
        Shard s = Subdivide(polygon, size, h);
        if (mass) {
            const glm::vec2 m = mass->EvalVec2();
            s.mass = SharedRandom::Range(m.x, m.y);
        }
        shards_.push_back(std::move(s));
    }
    InitPhysics(seed);
    SharedRandom::SetState(saved);
    // Set even when no shard came out, so that an empty result is not simulated again at each
    // draw.
    built_ = true;
}

void DataFracture::InitPhysics(int seed) {
    SharedRandom::InitState(seed); // the forces do not depend on how many draws the geometry took
    Engine::Physics::PhysicsWorld world;
    if (auto* g = ParamOf<PVector3>(*this, "_physics/_gravity")) world.SetGravity(g->EvalVec3());
    auto* useGravity = ParamOf<PBool>(*this, "_physics/_use_gravity");
    // The slider value is multiplied by 100, so the default 3 becomes 300.
    const float F = FloatOf(*this, "_physics/_explosion_force", 3.0f) * 100.0f;
    const float R = FloatOf(*this, "_physics/_explosion_radius", 0.3f);
    const glm::vec3 C = Vec3Of(*this, "_physics/_explosion_center", glm::vec3(0.0f));
    auto* type = ParamOf<PEnum>(*this, "_physics/_force_type");
    const std::string force = type ? type->GetEnumStr() : "_random";
    records_.assign(shards_.size(), {});
    for (size_t i = 0; i < shards_.size(); ++i) {
        const Shard& s = shards_[i];
        // The starting pose at time 0 lets an "_evolution" of 0 show the layer still whole.
        records_[i].Add(0.0f, s.centre, glm::quat(1, 0, 0, 0));
        Engine::Physics::BodyDesc desc;
        desc.hull = s.mesh->Vertices();
        desc.mass = s.mass;
        desc.position = s.centre;
        desc.useGravity = useGravity && useGravity->Boolean();
        desc.collide = false; // shards of one layer fly through each other
        const int body = world.AddBody(desc);
        auto random3 = [](float f) {
            const float x = SharedRandom::Range(-f, f);
            const float y = SharedRandom::Range(-f, f);
            return glm::vec3(x, y, SharedRandom::Range(-f, f));
        };
        if (force == "_explosion") {
            world.AddExplosionForce(body, F, C, R);
        } else if (force == "_directional") {
            const glm::vec3 d = Vec3Of(*this, "_physics/_explosion_dir", glm::vec3(0.0f, 0.0f, -1.0f));
            // The direction is not normalised, so a longer vector also pushes harder. With the
            // default force the factor lies between 10 and 300.
            world.ApplyForce(body, d * SharedRandom::Range(10.0f, F));
            world.ApplyTorque(body, random3(F));
        } else {
            world.ApplyForce(body, random3(F));
            world.ApplyTorque(body, random3(F));
        }
    }
    // Recording: one pose per shard after every step of 1/60 s.
    float t = 0.0f;
    const float dt = 1.0f / 60.0f;
    try {
        while (t < kRecordSeconds) {
            world.Step(dt);
            t += dt;
            // Shard numbers serve as body numbers here. That holds because the world is new and
            // the bodies were added in shard order; skipping a shard in the loop above would break
            // it.
            for (size_t i = 0; i < shards_.size(); ++i)
                records_[i].Add(t, world.Position(static_cast<int>(i)), world.Rotation(static_cast<int>(i)));
        }
    } catch (const std::exception& e) {
        // The poses recorded so far are kept, so the shards can still be replayed up to that
        // point.
        Engine::Log::Error(std::string("fracture: the recording stopped early: ") + e.what());
    }
}

glm::mat4 DataFracture::GePhysicsMat(int index, float time) {
    if (!built_ || index < 0 || static_cast<size_t>(index) >= records_.size()) return glm::mat4(1.0f);
    auto* evolution = ParamOf<AnimParam>(*this, "_evolution");
    const float e = evolution ? evolution->Eval(time) : 0.0f;
    const auto key = records_[static_cast<size_t>(index)].Sample(e);
    return glm::translate(glm::mat4(1.0f), key.position) * glm::mat4_cast(key.rotation);
}

void DataFracture::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    if (GetParam("_light/_enable_light"))
        if (auto* ambient = ParamOf<PColor>(*this, "_light/_ambient_light")) {
            const Color c = ambient->EvalColor();
            cmd.SetGlobalColor("_LightColor0", glm::vec4(c.r, c.g, c.b, c.a));
            cmd.SetGlobalVector("_WorldSpaceLightPos0", glm::vec4(0, 0, -1, 0));
        }
    if (auto p = GetParam("_opacity")) p->SetShader(&cmd, nullptr);
    else cmd.SetGlobalFloat("_opacity", 1.0f);
    cmd.SetGlobalTexture("_model_tex", source);
}

void DataFracture::Render2D(const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target) {
    if (!built_) Reset();
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    SetShader(source, *cmd);
    // Without a view the layer is copied through unbroken instead of vanishing.
    if (auto* view = View()) view->Render2D(source, target);
    else cmd->Blit(source, target);
}

void DataFracture::Render3D(ERenderMode mode) {
    // Must come before View() is read, because Reset may be what creates the view.
    if (!built_) Reset();
    auto* layer = Layer();
    auto* view = View();
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    if (!layer || !view || !cmd) return;
    SetShader(layer->RT ? Engine::RenderTargetIdentifier(layer->RT) : Engine::RenderTargetIdentifier(), *cmd);
    view->Render3D(static_cast<int>(mode));
}

} // namespace Quorvel::Data
