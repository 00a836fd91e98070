/*
 * Renders the raindrop effect by running a RaindropSystem and turning its drops into two meshes.
 * RenderTo sizes the emitter to the view, UpdateParticle copies the parameters into the settings
 * and moves the simulation to the requested time, and Bake rebuilds the quads and trail ribbons.
 * The drops and trails are drawn into the target, then the trails once more into the distortion
 * map. The time of the last update decides whether the simulation continues or starts again.
 */
#include "props/mesh/ViewRaindrop.h"

#include "model/params/ParamRead.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PBool.h"
#include "model/params/PList.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Quorvel::Mesh {

using Renderer::RenderManager;

namespace {
void ConfigureTemplate(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewRaindrop>();
    view->Camera.orthographic = true;
    view->Camera.position = {0.0f, 0.0f, -10.0f};
    view->Camera.nearClip = 0.3f;
    view->Camera.farClip = 1000.0f;
}

bool Has(const Data::NData& d, const std::string& key) { return d.GetParam(key) != nullptr; }

std::shared_ptr<Engine::Material> Mat(const char* name) {
    return RenderManager::GetMat(name, "Quorvel/RenderCommand/");
}
} // namespace

ViewRaindrop::ViewRaindrop() {
    // A new view starts stopped and empty, with seed 0.
    System.SetSeed(0);
    System.Restart();
}

void ViewRaindrop::RegisterTemplate() {
    if (!Engine::Templates::Has(kTemplatePath)) Engine::Templates::Register(kTemplatePath, ConfigureTemplate);
}

// The width is 10 units times the scale: a 1920 x 1080 viewport at scale 1 gives 10 x 5.625. A
// viewport without width counts as square.
glm::vec2 ViewRaindrop::Extents(int viewportWidth, int viewportHeight, float scale) {
    const float s = 10.0f * scale;
    const float a = viewportWidth > 0 ? static_cast<float>(viewportHeight) / static_cast<float>(viewportWidth) : 1.0f;
    return {s, a > 1.0f ? s / a : a * s};
}

float ViewRaindrop::SizeKeyFor(float spread) { return spread < 0.0f ? 0.1f : 0.1f + 0.3f * std::min(spread, 1.0f); }

float ViewRaindrop::Distortion(const Data::NData& data) {
    return (Has(data, "_trail/_intensity") ? Data::FloatOf(data, "_trail/_intensity", 0.8f) : 0.8f) *
           Data::FloatOf(data, "_strength", 1.0f);
}

// Settings are written before any simulating because each step reads them. A replay therefore runs
// all its steps with the current values, whatever they were when those moments were first shown.
void ViewRaindrop::UpdateParticle(float wtime, const Data::NData& data) {
    RaindropSettings& s = System.settings;
    if (Has(data, "_trail/_seed")) {
        const auto seed = static_cast<std::uint32_t>(
            Engine::SaturateToInt<int>(std::trunc(Data::FloatOf(data, "_trail/_seed", 0))));
        if (seed != System.Seed()) {
            System.SetSeed(seed);
            // The largest float makes the time test below true for any ordinary time, which forces
            // the restart.
            lastTime_ = std::numeric_limits<float>::max(); // a new seed starts its drops again
        }
    }
    s.simulationSpeed = Data::FloatOf(data, "_trail/_speed3", 1.0f);
    const glm::vec2 size = Data::Vec2Of(data, "_trail/_start_size", glm::vec2(0.03f, 0.06f));
    // Sizes are given as a fraction of the 10-unit width at scale 1, so 0.03 becomes 0.3 units.
    s.startSize = 10.0f * size;
    s.startLifetime = Data::Vec2Of(data, "_trail/_start_lifetime", glm::vec2(2.0f, 4.0f));
    // Negated because positive speeds mean falling while y points up: 0.2 to 1 becomes -0.2 to -1.
    s.startSpeed = -Data::Vec2Of(data, "_trail/_start_speed", glm::vec2(0.2f, 1.0f));
    s.velocityX = Data::FloatOf(data, "_trail/_direction", 0.0f);
    s.radial = Data::FloatOf(data, "_trail/_radial", 0.0f);
    s.rate = Data::FloatOf(data, "_trail/_amount", 10.0f);
    s.noise = Data::FloatOf(data, "_trail/_noise", 0.0f);
    s.sizeKey1 = SizeKeyFor(Data::FloatOf(data, "_trail/_spread", 0.0f));
    s.shapePosition = glm::vec3(0.0f, 0.0f,
                                Has(data, "_trail/_offset") ? Data::FloatOf(data, "_trail/_offset", 0.0f) : 0.0f);
    s.shapeSize = extents_;
    // The simulation cannot run backwards, so an earlier or equal time is reached by replaying
    // from zero. The cost of that grows with the time asked for.
    if (wtime <= lastTime_) {
        System.Restart();
        const bool prewarm = Has(data, "_trail/_prewarm") && Data::FloatOf(data, "_trail/_prewarm", 0.0f) > 0.0f;
        // Runs the longest start lifetime ahead of time zero, so that the view is already
        // populated at the start. With lifetimes of 2 to 4 s that is 4 s, scaled by the simulation
        // speed.
        if (prewarm) System.Simulate(s.startLifetime.y);
        System.Simulate(wtime);
    } else {
        System.Simulate(wtime - lastTime_);
    }
    lastTime_ = wtime;
}

// Rebuilds both meshes from the live drops. Each drop adds a four-corner quad, and a trail of two
// or more points adds a ribbon with two vertices per point. Both fade out as the drop ages.
void ViewRaindrop::Bake() {
    if (!dropsMesh_) dropsMesh_ = Engine::Mesh::Create();
    if (!trailMesh_) trailMesh_ = Engine::Mesh::Create();
    std::vector<glm::vec3> dv, tv;
    std::vector<glm::vec2> duv, tuv;
    std::vector<glm::vec4> dc, tc;
    std::vector<std::uint32_t> di, ti;
    for (const auto& d : System.Drops()) {
        const float life = d.lifetime > 0.0f ? d.age / d.lifetime : 1.0f;
        const float r = 0.5f * d.size * System.SizeAt(life); // the start size is the diameter
        const glm::vec3 p = System.ShownPosition(d);
        const auto base = static_cast<std::uint32_t>(dv.size());
        const glm::vec4 colour(1.0f, 1.0f, 1.0f, 1.0f - life);
        for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            dv.push_back(p + glm::vec3(c * r, 0.0f));
            // Maps the corners from -1..1 to 0..1, so the quad shows the whole texture.
            duv.push_back(c * 0.5f + 0.5f);
            dc.push_back(colour);
        }
        di.insert(di.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
        // The trail: a ribbon along the points the drop ran through, thinning towards its tail.
        const size_t n = d.trail.size();
        // A ribbon needs at least two points; this also keeps the division by n - 1 below from
        // dividing by zero.
        if (n < 2) continue;
        const auto tb = static_cast<std::uint32_t>(tv.size());
        for (size_t k = 0; k < n; ++k) {
            // Each point takes the direction of the segment that ends at it; the first has none
            // and borrows the segment that follows.
            const glm::vec3 a = d.trail[k == 0 ? 0 : k - 1], b = d.trail[k == 0 ? 1 : k];
            glm::vec2 dir = glm::vec2(b - a);
            const float l = glm::length(dir);
            // A drop that did not move has no direction, so straight up stands in and avoids
            // dividing by zero.
            dir = l > 1e-6f ? dir / l : glm::vec2(0, 1);
            const glm::vec3 side(-dir.y, dir.x, 0.0f);
            const float f = static_cast<float>(k) / static_cast<float>(n - 1); // 0 tail, 1 head
            // The width falls from 0.6 of the drop's radius at the head to nothing at the tail.
            const float w = r * 0.6f * f;
            tv.push_back(d.trail[k] - side * w);
            tv.push_back(d.trail[k] + side * w);
            tuv.emplace_back(0.0f, f);
            tuv.emplace_back(1.0f, f);
            tc.emplace_back(1.0f, 1.0f, 1.0f, f * (1.0f - life));
            tc.emplace_back(1.0f, 1.0f, 1.0f, f * (1.0f - life));
        }
        for (std::uint32_t k = 0; k + 1 < n; ++k) {
            // Two vertices per point put segment k at tb + 2k: a trail of 3 points has 6 vertices
            // and 2 segments, starting at tb and tb + 2.
            const std::uint32_t q = tb + 2 * k;
            ti.insert(ti.end(), {q, q + 1, q + 3, q + 3, q + 2, q});
        }
    }
    dropsMesh_->Clear();
    dropsMesh_->SetVertices(std::move(dv));
    dropsMesh_->SetUVs(std::move(duv));
    dropsMesh_->SetColors(std::move(dc));
    dropsMesh_->SetIndices(std::move(di));
    dropsMesh_->RecalculateBounds();
    trailMesh_->Clear();
    trailMesh_->SetVertices(std::move(tv));
    trailMesh_->SetUVs(std::move(tuv));
    trailMesh_->SetColors(std::move(tc));
    trailMesh_->SetIndices(std::move(ti));
    trailMesh_->RecalculateBounds();
}

void ViewRaindrop::RenderTo(const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& distortMap,
                            const Engine::RenderTargetIdentifier& target, float wtime, const Data::NData& data,
                            int viewportWidth, int viewportHeight) {
    // Comes before UpdateParticle, which uses these extents as the emitter box.
    extents_ = Extents(viewportWidth, viewportHeight, Data::FloatOf(data, "_trail/_scale", 1.0f));
    // Runs even without a command buffer, so the simulation keeps up with the time when nothing
    // can be drawn.
    UpdateParticle(wtime, data);
    Camera.orthographic = true;
    Camera.orthographicSize = extents_.x;
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    const float s = extents_.x, h = extents_.y;
    // Spans exactly the emitter box, so drops are born across the whole view.
    const glm::mat4 proj = glm::ortho(-s / 2, s / 2, -h / 2, h / 2, 0.3f, 1000.0f);
    cmd->SetRenderTarget(target);
    cmd->SetViewport(0, 0, viewportWidth, viewportHeight);
    cmd->SetViewProjectionMatrices(Camera.WorldToCameraMatrix(), proj);
    cmd->ClearRenderTarget(true, true, glm::vec4(0.0f));
    cmd->SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(Camera.position, 0.0f));
    cmd->SetGlobalFloat("_cur_time", wtime);
    // Must follow UpdateParticle and precede the draws, which use the meshes it fills.
    Bake();
    cmd->SetGlobalTexture("_GrabTexture", source);
    cmd->SetGlobalVector("_GrabTexture_TexelSize", glm::vec4(1.0f / s, h != 0.0f ? 1.0f / h : 0.0f, s, h));
    cmd->SetGlobalFloat("_distortion", Distortion(data));
    // The vertices already hold final positions, so the identity matrix is enough. A missing
    // material skips only its own draw.
    if (auto m = Mat("rain_drop")) cmd->DrawMesh(dropsMesh_, glm::mat4(1.0f), *m);
    if (auto m = Mat("rain_trail")) cmd->DrawMesh(trailMesh_, glm::mat4(1.0f), *m);
    cmd->SetRenderTarget(distortMap);
    // Cleared to zero, so pixels that no trail covers hold zero in the distortion map.
    cmd->ClearRenderTarget(true, true, glm::vec4(0.0f));
    if (auto m = Mat("rain_distort")) cmd->DrawMesh(trailMesh_, glm::mat4(1.0f), *m);
}

} // namespace Quorvel::Mesh
