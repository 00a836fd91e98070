#include "props/models/ViewParticulate.h"

#include "model/params/ParamRead.h"
#include "model/ProjectConfig.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/models/DataParticulate.h"
#include "props/models/MaterialLook.h"
#include "props/models/ModelParams.h"
#include "props/models/PathUpload.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Models {

namespace {
constexpr float kDegToRad = 0.017453292f;
// The layer spans -0.5..0.5 in its 3D space; a particle of size 1 is a 40th of that.
constexpr float kSizeUnit = 0.025f;
constexpr float kMinLife = 0.01f, kMaxLifeRandomness = 0.99f;
} // namespace

void ViewParticulate::RegisterTemplate() {
    if (!Engine::Templates::Has(kTemplatePath))
        Engine::Templates::Register(kTemplatePath,
                                    [](Engine::SceneObject& root) { root.AddComponent<ViewParticulate>(); });
}

double ViewParticulate::SimulatedTime(float layerTime) const {
    if (!data || layerTime <= 0.0f) return 0.0;
    auto freeze = std::dynamic_pointer_cast<Data::AnimParam>(data->GetParam("_time_freeze"));
    const double fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
    if (!freeze) return layerTime;
    double sim = 0;
    const double frames = layerTime * fps;
    const long whole = static_cast<long>(std::floor(frames + 1e-6));
    for (long k = 0; k < whole; ++k)
        sim += (1.0 - std::clamp(freeze->Eval(static_cast<float>(k / fps)), 0.0f, 1.0f)) / fps;
    const double rest = std::max(frames - static_cast<double>(whole), 0.0);
    sim += (1.0 - std::clamp(freeze->Eval(layerTime), 0.0f, 1.0f)) * rest / fps;
    return sim;
}

void ViewParticulate::ApplySettings() {
    const auto& d = *data;
    ParticleSettings& s = system_.Settings;
    s.looping = true;
    s.duration = 1e9f; // one endless run from the restart
    s.maxParticles = std::clamp(static_cast<int>(d.MaxParticles()), 100, 50000);
    // Lives below 0.01 s count as 0.01 s, randomness above 0.99 as 0.99: every particle lives.
    const float life = std::max(d.Life(), kMinLife);
    s.startLifetime = Range(life * (1.0f - std::clamp(d.LifeRandomness(), 0.0f, kMaxLifeRandomness)), life);
    s.rateOverTime = d.Throttle() * 100.0f;
    s.bursts.clear();
    if (d.Burst()) s.bursts.push_back({0.0f, std::min(static_cast<float>(s.maxParticles), s.rateOverTime * life)});
    s.startSpeed = Range(0.0f);
    s.startVelocity = d.InitialVelocity() * (1.0f - 0.5f * std::clamp(d.SpeedRandomness(), 0.0f, 1.0f));
    s.spread = d.DirectionSpread();
    s.gravity = d.Acceleration();
    s.drag = d.Drag();
    const float size = d.Scale() * kSizeUnit;
    s.startSize = Range(size * (1.0f - std::clamp(d.ScaleRandomness(), 0.0f, 1.0f)), size);
    const float spin = d.Spin() * kDegToRad;
    s.startRotationZ = Range(spin * (1.0f - std::clamp(d.SpinRandomness(), 0.0f, 1.0f)), spin);
    s.rotationOverLifetime = true;
    s.angularVelocity = {Range(0.0f), Range(0.0f), Range(d.SpeedToSpin() * kDegToRad)};
    const int mode = d.ColorMode();
    s.startColorA = d.Color1();
    s.startColorB = d.Color2();
    s.startColorKind = mode == 1   ? ParticleSettings::ColorKind::Gradient
                       : mode == 2 ? ParticleSettings::ColorKind::TwoColors
                                   : ParticleSettings::ColorKind::Single;
    s.colorOverLifetime = Data::BoolOf(d, "_particle/_fade_in_out");
    s.noise = d.NoiseAmplitude() > 0.0f;
    s.noiseStrength = Range(d.NoiseAmplitude());
    s.noisePositionAmount = Range(1.0f);
    s.noiseFrequency = d.NoiseFrequency() * 10.0f;
    s.noiseScrollSpeed = d.NoiseMotion();
    s.randomizePosition = 0;
    switch (d.EmitterType()) {
    case 0:
        s.shape = ParticleSettings::Shape::Box;
        s.boxCenter = d.EmitterCenter() * 0.5f;
        s.boxSize = d.EmitterSize();
        break;
    case 1: {
        s.shape = ParticleSettings::Shape::Points;
        s.randomizePosition = d.RandomPosition();
        s.emitPoints.clear();
        if (auto path = d.Get<Data::PPath>("_emitter/_shape_path")) {
            // The path's Bezier segments, sampled into a polyline in the layer's plane.
            const PathSegments seg = PathUpload::Segments(*path, d.Node ? d.Node->GetCurTime() : 0.0f);
            for (int i = 0; i < seg.count; ++i)
                for (int k = 0; k <= 8; ++k) {
                    const float u = static_cast<float>(k) / 8.0f, v = 1 - u;
                    const glm::vec4 a = seg.p0s[static_cast<size_t>(i)], b = seg.p1s[static_cast<size_t>(i)];
                    const glm::vec2 p = v * v * v * glm::vec2(a.x, a.y) + 3 * v * v * u * glm::vec2(a.z, a.w) +
                                        3 * v * u * u * glm::vec2(b.z, b.w) + u * u * u * glm::vec2(b.x, b.y);
                    s.emitPoints.emplace_back(p.x - 0.5f, p.y - 0.5f, 0.0f);
                }
        }
        if (s.emitPoints.empty()) s.emitPoints.emplace_back(0.0f); // no path drawn yet: the centre
        break;
    }
    default:
        s.shape = ParticleSettings::Shape::Cloud;
        s.emitPoints = maskPoints_;
        if (s.emitPoints.empty()) s.rateOverTime = 0; // nothing passes the threshold (yet)
    }
    system_.RandomSeed = 5;
}

void ViewParticulate::Update(float layerTime) {
    if (!data) return;
    ApplySettings();
    const double sim = SimulatedTime(layerTime);
    if (restart_) {
        system_.Restart();
        restart_ = false;
    }
    system_.SimulateTo(sim);
}

void ViewParticulate::UpdateMasking(const Engine::RenderTargetIdentifier& source) {
    const int type = data ? data->EmitterType() : 0;
    if (type != 2 && type != 3) return;
    auto rt = std::dynamic_pointer_cast<Engine::RenderTexture>(source.TextureRef());
    if (!rt || rt->Width() <= 0 || rt->Height() <= 0) return;
    Renderer::RenderManager::Flush();
    const std::vector<std::uint8_t> px = rt->ReadRGBA8();
    const int w = rt->Width(), h = rt->Height();
    if (px.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return;
    const float threshold = data->EmitterThreshold();
    const int cols = std::min(kMaskColumns, w);
    const int rows = std::max(1, cols * h / w);
    const float aspect = static_cast<float>(h) / static_cast<float>(w);
    maskPoints_.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const float u = (static_cast<float>(c) + 0.5f) / static_cast<float>(cols);
            const float v = (static_cast<float>(r) + 0.5f) / static_cast<float>(rows);
            const auto x = static_cast<size_t>(u * static_cast<float>(w)),
                       y = static_cast<size_t>(v * static_cast<float>(h));
            const std::uint8_t* p = &px[(y * static_cast<size_t>(w) + x) * 4];
            const float a = p[3] / 255.0f;
            const float luma = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f * a;
            if ((type == 2 ? a : luma) >= threshold && a > 0.0f)
                maskPoints_.emplace_back(u - 0.5f, (v - 0.5f) * aspect, 0.0f);
        }
}

glm::vec2 ViewParticulate::TextureCoordinate(const Particle& p, float aspect) const {
    // Born at (x, y) in the layer's plane (x -0.5..0.5, y over the height): that point of the
    // picture, moved by the offset and a fixed random step of the particle's own.
    glm::vec2 uv(p.origin.x + 0.5f, p.origin.y / std::max(aspect, 1e-6f) + 0.5f);
    if (!data) return uv;
    const float r1 = static_cast<float>(p.randomSeed & 0xffffu) / 65535.0f - 0.5f;
    const float r2 = static_cast<float>((p.randomSeed >> 16) & 0xffffu) / 65535.0f - 0.5f;
    return uv + data->UVOffset() + glm::vec2(r1, r2) * data->UVRandomness();
}

void ViewParticulate::BuildMesh(Engine::Mesh& mesh, float aspect) const {
    const auto& ps = system_.Particles();
    ParticleSystem::BuildQuads(ps, mesh);
    std::vector<glm::vec4> tex;
    tex.reserve(ps.size() * 4);
    for (const auto& p : ps) {
        const glm::vec2 uv = TextureCoordinate(p, aspect);
        tex.insert(tex.end(), 4, glm::vec4(uv, 0.0f, 0.0f));
    }
    mesh.SetTangents(std::move(tex));
}

void ViewParticulate::SetMaterial(Engine::Material& mat, const Logic::Node& layer) const {
    const auto& d = *data;
    mat.SetInt("_shape", d.Shape());
    mat.SetFloat("_UVRange", d.UVRange());
    mat.SetInt("_has_tex", layer.RT ? 1 : 0);
    if (layer.RT) mat.SetTexture("_MainTex", layer.RT);
    MaterialLook::Apply(d, layer.GetWorldTransMat3D(layer.CCurTime), mat);
}

void ViewParticulate::Render3D(int mode) {
    auto* node = data ? data->Layer() : nullptr;
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    if (!node || !cmd) return;
    Update(node->CCurTime); // the same state in every pass of a frame: a function of the time
    if (system_.Particles().empty()) return;
    if (!mesh_) mesh_ = Engine::Mesh::Create();
    const float aspect = node->RT && node->RT->Width() > 0
                             ? static_cast<float>(node->RT->Height()) / static_cast<float>(node->RT->Width())
                             : 1.0f;
    BuildMesh(*mesh_, aspect);
    const glm::mat4 world = node->GetWorldTransMat3D(node->CCurTime);
    if (mode == static_cast<int>(ERenderMode::Color)) {
        if (!mat_)
            mat_ = std::make_shared<Engine::Material>(*Renderer::RenderManager::GetMat("particulate", "Quorvel/3D/"));
        SetMaterial(*mat_, *node);
        cmd->DrawMesh(mesh_, world, *mat_);
        return;
    }
    if (mode == static_cast<int>(ERenderMode::Motion)) {
        const float fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
        cmd->SetGlobalMatrix("_PreviousM", node->GetWorldTransMat3D(node->CCurTime - 1.0f / fps));
        cmd->SetGlobalMatrix("_CurM", world);
    }
    const auto pass = mode == static_cast<int>(ERenderMode::Depth) ? Renderer::GlobalCamera::DepthMat()
                                                                   : Renderer::GlobalCamera::MotionVectorMat();
    if (pass) cmd->DrawMesh(mesh_, world, *pass);
}

} // namespace Quorvel::Models
