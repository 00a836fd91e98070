/*
 * Computes an animated light pattern on the GPU immediately, then records one blit that shows it.
 * Render fixes res_, channels_ and style_ first, because the helpers size the buffers, the mesh
 * and the shader constants from them. The order of the helpers matters: the kernels fill
 * bufRefract_, DrawMesh draws it into meshTarget_, and PostProcess turns that into dstRT_ and
 * gives the temporary target back. Helpers whose shader or input is absent return early.
 */
#include "props/effects/AEWaterCaustics.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/ComputeBuffer.h"
#include "engine/gpu/GpuCaps.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/TempTargets.h"
#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

namespace {
constexpr float kPi = 3.14159265358979f;
float Rad(float deg) { return deg * kPi / 180.0f; }
// Rounds down, so negative values wrap too: -0.25 gives 0.75.
float Frac(float x) { return x - std::floor(x); }
constexpr const char* kMeshTemp = "_water_caustics_mesh";
} // namespace

// Goes through the setters, so that constructed waves obey the same ranges as those read from
// parameters.
AEWaterCaustics::Wave::Wave(bool active, float density, float height, float fluctuation, float flow, float direction) {
    m_active = active;
    SetDensity(density);
    SetHeight(height);
    SetFluctuation(fluctuation);
    m_flow = flow;
    SetDirection(direction);
}
// The lower bound of 1 also matters to SetConstants, which divides by the square of this density
// times the overall one.
void AEWaterCaustics::Wave::SetDensity(float v) { m_density = std::clamp(v, 1.0f, 20.0f); }
void AEWaterCaustics::Wave::SetHeight(float v) { m_height = std::clamp(v, 0.0f, 1.0f); }
void AEWaterCaustics::Wave::SetFluctuation(float v) { m_fluctuation = std::clamp(v, 0.0f, 4.0f); }
// Wraps any angle into -180 up to, but not including, 180: 270 becomes 450, then 90, then -90, and
// 180 itself becomes -180. Infinite or NaN input gives 0.
void AEWaterCaustics::Wave::SetDirection(float degrees) {
    float d = std::fmod(degrees + 180.0f, 360.0f);
    if (d < 0.0f) d += 360.0f;
    m_direction = std::isfinite(d) ? d - 180.0f : 0.0f;
}

// Truncates the option to a table index, so 5.9 gives 320, and anything outside 0 to 6 gives 256.
// Each size is a multiple of THREAD_SIZE; a new one must be too, or RunKernels' integer division
// would leave cells at the edge undispatched.
int AEWaterCaustics::ResolutionFor(float option) {
    static constexpr int sizes[] = {64, 96, 128, 160, 256, 320, 512};
    const int i = Engine::SaturateToInt(std::trunc(option));
    return i >= 0 && i < 7 ? sizes[i] : 256;
}

glm::vec3 AEWaterCaustics::LightDirection(float azimuth, float tilt) {
    const float theta = Rad(azimuth - 180.0f);
    const glm::vec3 down(0.0f, -1.0f, 0.0f), h(std::sin(theta), 0.0f, std::cos(theta));
    // Spherical interpolation between two perpendicular unit vectors.
    const float a = std::clamp(tilt, 0.0f, 1.0f) * kPi * 0.5f;
    // Tilt 0 gives straight down, tilt 1 the horizontal. For azimuth 180 and tilt 0.5, h is (0, 0,
    // 1) and the returned vector is about (0, 0.71, 0.71).
    glm::vec3 v = down * std::cos(a) + h * std::sin(a);
    // Near tilt 1 the cosine can round to zero or just past it, which would leave the light level
    // or rising. It then gets a small fall of 0.01; the 0.0001 under the root is that value
    // squared, so the length stays 1.
    if (v.y >= 0.0f) {
        const float len = std::sqrt(v.x * v.x + v.z * v.z + 0.0001f);
        v = len > 0.00001f ? glm::vec3(v.x / len, -0.01f / len, v.z / len) : glm::vec3(0.0f);
    }
    // Swaps the axes so that z is the depth below the surface, as the refraction in SetConstants
    // expects.
    return {v.x, v.z, -v.y};
}

// SetConstants indexes the first two entries without a check, so the public list must keep at
// least two waves.
AEWaterCaustics::AEWaterCaustics() {
    m_waves = {Wave(true, 7.3f, 0.55f, 0.85f, 0.11f, 100.0f), Wave(true, 3.7f, 0.4f, 0.55f, 0.2f, -60.0f)};
}

void AEWaterCaustics::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    sysMaxMSAA_ = std::clamp(Engine::GpuCaps::Get().maxSamples, 1, 8);
    Renderer::RenderManager::DestroyRT(dstRT_);
}

// What is dropped here is rebuilt on demand by the next Render; the waves and their settings stay.
void AEWaterCaustics::Release() {
    bufNoise_.reset();
    bufRefract_.reset();
    mesh_.reset();
    mat_.reset();
    computeShader_.reset();
    meshVertsCnt_ = 0;
    Renderer::RenderManager::DestroyRT(dstRT_);
}

// Makes the clone on first use and keeps it. While none can be made, each call tries again, logs
// and returns null, so callers must test the result.
std::shared_ptr<Engine::ComputeShader> AEWaterCaustics::Compute() {
    if (!computeShader_)
        if (auto cs = ClassCompute("m_computeShader")) computeShader_ = cs->Clone();
    if (!computeShader_) Engine::Log::Error("Compute Shader is null. " + Name);
    return computeShader_;
}

// The material for the mesh draw and the post pass, apart from Mat(), which serves the final blit.
// It may be null, like Compute's result.
Engine::Material* AEWaterCaustics::InternalMat() {
    if (!mat_)
        if (auto sh = ClassShader("m_shader")) mat_ = std::make_shared<Engine::Material>(sh);
    if (!mat_) Engine::Log::Error("Shader is null. " + Name);
    return mat_.get();
}

// One noise element per cell and one refraction element per cell and channel: 65536 and 196608 at
// size 256 with three channels. Buffers are replaced only when their count changes.
void AEWaterCaustics::PrepareBuffers() {
    const int cells = res_ * res_;
    if (!bufNoise_ || bufNoise_->Count() != cells) bufNoise_ = Engine::ComputeBuffer::Create(cells, 4);
    if (!bufRefract_ || bufRefract_->Count() != cells * channels_)
        bufRefract_ = Engine::ComputeBuffer::Create(cells * channels_, 20);
}

void AEWaterCaustics::SetConstants(float t) {
    auto cs = Compute();
    if (!cs) return;
    using namespace ParamRead;
    // The floor on the density keeps the divisions by D and P below finite.
    const float D = std::max(Float(de_, "_density", 1.0f), 1e-3f), Hh = Float(de_, "_height", 1.0f);
    const float FS = Float(de_, "_more/_flow_speed"), FD = Float(de_, "_more/_flow_direction");
    // Each wave's current value is the fallback, so an absent parameter leaves the wave's density,
    // height and other settings as they were.
    for (int k = 0; k < 2; ++k) {
        const std::string g = k == 0 ? "_wave1/" : "_wave2/";
        Wave& w = m_waves[static_cast<size_t>(k)];
        w.m_active = Float(de_, g + "_enable", 1.0f) > 0.0f;
        w.SetDensity(Float(de_, g + "_density", w.m_density));
        w.SetHeight(Float(de_, g + "_height", w.m_height));
        w.SetFluctuation(Float(de_, g + "_turbulence", w.m_fluctuation));
        w.m_flow = Float(de_, g + "_speed", w.m_flow);
        w.SetDirection(Float(de_, g + "_direction", w.m_direction));
    }
    const float L = Float(de_, "_speed", 1.0f) * t;
    const float phi = Rad(FD - 180.0f);
    const glm::vec2 gdir(std::sin(phi), std::cos(phi));
    int slot = 0;
    for (size_t i = 0; i < m_waves.size() && slot < WAVE_MAX_CNT; ++i) {
        Wave& w = m_waves[i];
        if (!w.m_active) continue;
        const glm::vec2 wd(std::sin(Rad(w.m_direction)), std::cos(Rad(w.m_direction)));
        // The noise moves round a circle, so it repeats without a jump. The constant is 1 / (2 *
        // pi * 100): with a fluctuation of 1, a full turn takes L = 628.3.
        const float phase = Frac(L * w.m_fluctuation * NOISE_CIRCUMFERENCE_INV);
        // The common flow counts in tiles, while the wave's own flow is divided by the density and
        // so slows as the pattern gets finer.
        const glm::vec2 shift = gdir * FS * L + wd * w.m_flow * L / D;
        // The lookup moves against the flow, which makes the pattern move with it. Whole tiles are
        // dropped: a shift of 0.25 gives an offset of 0.75.
        const glm::vec2 offset(Frac(-shift.x), Frac(-shift.y));
        w.pos = glm::vec3(offset, phase);
        const size_t s = static_cast<size_t>(slot);
        tmpDirAry_[s] = glm::vec4(std::cos(2 * kPi * phase), std::sin(2 * kPi * phase), 0, 0);
        tmpUVAry_[s] = glm::vec4(offset, 0, 0);
        const float P = D * w.m_density;
        // Height falls with the square of the density: with D, Hh and the wave height at 1, a
        // density of 2 gives 0.125 and 4 gives 0.03125. The third component keeps the wave's own
        // index, since active waves are packed: with the first wave off, the second fills slot 0
        // but still sends 1.
        tmpDataAry_[s] = glm::vec4(P, Hh * w.m_height / (P * P) * 0.5f, static_cast<float>(i), 0);
        ++slot;
    }
    // Entries from this count on may still hold values of an earlier render.
    cs->SetInt("_WaveCnt", slot);
    cs->SetVectorArray("_WaveData", {tmpDataAry_.begin(), tmpDataAry_.end()});
    cs->SetVectorArray("_WaveUVShift", {tmpUVAry_.begin(), tmpUVAry_.end()});
    cs->SetVectorArray("_WaveNoiseDir", {tmpDirAry_.begin(), tmpDirAry_.end()});
    cs->SetFloat("_CalcTexel", 1.0f / static_cast<float>(res_));
    cs->SetFloat("_CalcTexelInv", static_cast<float>(res_));
    cs->SetInt("_CalcResUI", res_);
    cs->SetInt("_IdxStride", res_ * res_);
    const glm::vec3 light = LightDirection(Float(de_, "_more/_light_direction"), Float(de_, "_more/_amplitude"));
    cs->SetVector("_LightDir", glm::vec4(light, 0.0f));
    cs->SetFloat("_Brightness", Float(de_, "_brightness", 1.0f) * lcStyleBright_[static_cast<size_t>(style_)] * 0.1f);
    cs->SetFloat("_Gamma", Float(de_, "_contrast", 1.0f) * lcStyleGamma_[static_cast<size_t>(style_)]);
    cs->SetFloat("_Clamp", Float(de_, "_clamp", 1.0f));
    const float eta = 1.0f / std::max(Float(de_, "_more/_refraction", 1.33f), 1e-3f);
    // Spreads the refraction ratio over the three channels: at 1.33 and an aberration of 0.1 they
    // get about 0.827, 0.752 and 0.684.
    const float c = 1.0f + Float(de_, "_color/_chromaticaberration");
    cs->SetVector("_Eta", glm::vec4(eta * c, eta, eta / c, 0.0f));
    // The ray through a flat surface: the sideways travel per depth the pattern is shifted back by.
    const glm::vec3 I = light;
    // Snell's law for a surface whose normal is the z axis. Vertical light passes unbent and gives
    // no shift; light at 45 degrees with eta 0.752 gives k = 0.717, and a shift of about 0.63
    // against its travel. A negative k means total reflection, possible only when eta is above 1.
    const float k = 1.0f - eta * eta * (1.0f - I.z * I.z);
    const glm::vec3 r = k < 0.0f ? glm::vec3(0.0f) : eta * I + (std::sqrt(k) - eta * I.z) * glm::vec3(0, 0, 1);
    cs->EnableKeyword("EXTEND_RAY");
    // Without a refracted ray (or one along the surface) there is no finite shift: none is applied.
    const glm::vec2 drawOffset = std::abs(r.z) > 1e-6f ? glm::vec2(-r.x / r.z, -r.y / r.z) : glm::vec2(0.0f);
    cs->SetVector("_DrawOffset", glm::vec4(drawOffset, 0.0f, 0.0f));
}

void AEWaterCaustics::RunKernels() {
    auto cs = Compute();
    if (!cs || !bufNoise_ || !bufRefract_) return;
    const char* style = lcStyleStr_[static_cast<size_t>(style_)];
    // On only for these dispatches and switched off on every path below, so two styles are never
    // enabled together when the choice changes.
    cs->EnableKeyword(style);
    // With three channels, ch selects the kernel that directly follows RefractCS and ColorCS, so
    // their order in the compute shader matters.
    const int groups = res_ / THREAD_SIZE, ch = channels_ == 3 ? 1 : 0;
    const int noise = cs->FindKernel("NoiseCS"), refract = cs->FindKernel("RefractCS"),
              color = cs->FindKernel("ColorCS");
    if (noise >= 0 && refract >= 0 && color >= 0) {
        cs->SetBuffer(noise, "_BufNoiseRW", bufNoise_);
        cs->Dispatch(noise, groups, groups, 1);
        cs->SetBuffer(refract + ch, "_BufNoise", bufNoise_);
        cs->SetBuffer(refract + ch, "_BufRefractRW", bufRefract_);
        cs->Dispatch(refract + ch, groups, groups, 1);
        // Works on the refraction buffer in place, so it has to follow the refract kernel.
        cs->SetBuffer(color + ch, "_BufRefractRW", bufRefract_);
        cs->Dispatch(color + ch, groups, groups, 1);
    }
    cs->DisableKeyword(style);
}

// Builds one grid per channel with a margin around it that repeats cells from the opposite edge,
// which lets the pattern tile. Size 256 has a margin of 20, so 296 quads and 297 vertices a row.
void AEWaterCaustics::CheckMesh() {
    const int m = Margin(res_), n = res_ + 2 * m, d = n + 1;
    const int count = channels_ * d * d;
    // The count alone identifies size and channel number, because three times one square number
    // never equals another square.
    if (mesh_ && meshVertsCnt_ == count) return;
    if (!mesh_) {
        mesh_ = Engine::Mesh::Create();
        mesh_->SetName("WaterCausticsTexGen");
    }
    std::vector<glm::vec3> verts;
    verts.reserve(static_cast<size_t>(count));
    std::vector<std::uint32_t> tris;
    tris.reserve(static_cast<size_t>(channels_) * n * n * 6);
    auto wrap = [this](int v) { return ((v % res_) + res_) % res_; };
    for (int ch = 0; ch < channels_; ++ch)
        for (int r = 0; r <= n; ++r)
            for (int k = 0; k <= n; ++k) {
                // The index of the vertex's cell in bufRefract_ travels in z. At size 256, column
                // 0 stands for cell -20 and wraps to 236. The added 0.1 keeps a truncation from
                // slipping to the cell before.
                const int cell = wrap(k - m) + res_ * wrap(r - m) + res_ * res_ * ch;
                // The grid proper spans -1 to 1 and the margin lies outside: column 0 at size 256
                // is at -1.156.
                verts.emplace_back(2.0f * static_cast<float>(k - m) / res_ - 1.0f,
                                   2.0f * static_cast<float>(r - m) / res_ - 1.0f, static_cast<float>(cell) + 0.1f);
            }
    for (int ch = 0; ch < channels_; ++ch)
        for (int r = 0; r < n; ++r)
            for (int k = 0; k < n; ++k) {
                const std::uint32_t v = static_cast<std::uint32_t>(ch * d * d + r * d + k),
                                    du = static_cast<std::uint32_t>(d);
                // Two triangles per quad; ch * d * d keeps the channels' vertices apart.
                tris.insert(tris.end(), {v, v + du, v + 1, v + 1, v + du, v + du + 1});
            }
    mesh_->Clear();
    mesh_->SetVertices(std::move(verts));
    mesh_->SetIndices(std::move(tris));
    meshVertsCnt_ = count;
}

void AEWaterCaustics::DrawMesh() {
    auto* mat = InternalMat();
    // Reset before the checks, so that after an early return PostProcess finds no target rather
    // than the previous one.
    meshTarget_.reset();
    if (!mat || !mesh_ || !bufRefract_) return;
    // Takes the size and format of dstRT_, which Render guarantees to exist here.
    Engine::RenderTextureDesc desc = dstRT_->Desc();
    desc.depthBits = 0;
    desc.msaaSamples = std::min(sysMaxMSAA_, 8);
    desc.wrap = Engine::WrapMode::Repeat;
    meshTarget_ = Engine::TempTargets::Acquire(kMeshTemp, desc);
    if (!meshTarget_) return;
    auto previous = Engine::Graphics::CurrentTarget();
    Engine::Graphics::SetRenderTarget(meshTarget_);
    Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(0.0f));
    if (channels_ == 3) mat->EnableKeyword("_USE_RGB");
    else mat->DisableKeyword("_USE_RGB");
    mat->SetBuffer("_BufRefract", bufRefract_);
    mat->SetInt("_CalcResUI", res_);
    Engine::Graphics::DrawMesh(*mesh_, glm::mat4(1.0f), *mat, 0, 0);
    Engine::Graphics::SetRenderTarget(previous);
}

void AEWaterCaustics::PostProcess() {
    auto* mat = InternalMat();
    if (!mat || !meshTarget_) return; // no pattern: the texture stays as it was
    using namespace ParamRead;
    const float a = Float(de_, "_color/_color_shift"), b = Float(de_, "_color/_color_shift_direction");
    if (channels_ == 3) mat->EnableKeyword("_USE_RGB");
    else mat->DisableKeyword("_USE_RGB");
    glm::vec4 offsetColor(0.0f);
    auto color = [&](const char* key, Data::Color fallback) {
        auto p = de_ ? de_->Get<Data::PColor>(key) : nullptr;
        const Data::Color c = p ? p->EvalColor(LayerTime(de_)) : fallback;
        return glm::vec4(c.r, c.g, c.b, c.a);
    };
    mat->SetColor("_color1", color("_color/_color1", Data::Color::White()));
    mat->SetColor("_color2", color("_color/_color2", Data::Color(0, 0, 0, 1)));
    mat->SetFloat("_blend", Float(de_, "_color/_blend"));
    mat->DisableKeyword("_BRIGHTNESS_ADJ");
    mat->DisableKeyword("_SAMPLE4");
    // A colour shift needs the RGB variant even for a single channel; DrawMesh sets the keyword
    // afresh at the next render. An amount of 2 at direction 180 gives the offset (0, 0.02).
    if (a > 0.0f) {
        mat->EnableKeyword("_USE_RGB");
        const float beta = Rad(b - 180.0f);
        offsetColor = glm::vec4(std::sin(beta) * a * 0.01f, std::cos(beta) * a * 0.01f, 0.0f, 0.0f);
    }
    mat->SetVector("_OffsetColor", offsetColor);
    meshTarget_->SetWrapMode(Engine::WrapMode::Repeat);
    // Both textures have the same size, so unshifted samples can be read texel by texel, while
    // shifted ones fall between texels and need filtering.
    meshTarget_->SetFilterMode(a > 0.0f ? Engine::FilterMode::Bilinear : Engine::FilterMode::Point);
    mat->SetVector("_Offset", glm::vec4(0.0f));
    auto previous = Engine::Graphics::CurrentTarget();
    Engine::Graphics::Blit(meshTarget_, dstRT_, mat, 1);
    // Given back only after the blit has read it.
    Engine::TempTargets::Release(kMeshTemp);
    meshTarget_.reset();
    Engine::Graphics::SetRenderTarget(previous);
}

void AEWaterCaustics::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                             const Engine::RenderTargetIdentifier& target, bool) {
    int W = 0, H = 0;
    ProjectConfig::Instance().GetRes(W, H, true);
    if (!dstRT_ || dstRT_->Width() != W || dstRT_->Height() != H) {
        Renderer::RenderManager::DestroyRT(dstRT_);
        dstRT_ = Renderer::RenderManager::CreateRT(W, H, false, false);
    }
    if (dstRT_) {
        res_ = ResolutionFor(ParamRead::Float(de_, "_more/_resolution", 4.0f));
        channels_ = ParamRead::Float(de_, "_color/_chromaticaberration") > 0.0001f ? 3 : 1;
        // Clamped because it indexes the three-entry style tables.
        style_ = std::clamp(Engine::SaturateToInt(std::trunc(ParamRead::Float(de_, "_style"))), 0, 2);
        PrepareBuffers();
        SetConstants(ParamRead::LayerTime(de_));
        RunKernels();
        CheckMesh();
        DrawMesh();
        PostProcess();
    }
    // Without an output texture the layer is passed on unchanged.
    if (!dstRT_) {
        cmd.Blit(source, target);
        return;
    }
    cmd.SetGlobalTexture("_WaterCausticsTex", dstRT_);
    // The pattern, not the layer, is the blit's source.
    cmd.Blit(dstRT_, target, Mat());
}

} // namespace Quorvel::AE
