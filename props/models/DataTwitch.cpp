/*
 * Computes a noise-driven shake for a moment in time and turns it into shader inputs and extra
 * passes. GetShake gives the offset, scale and rotation; the other steps take two such shakes, the
 * current and the previous one, and GetMagnitude reduces them to one strength. SetShader, the
 * pixel sort and the glow all scale their effect by that strength. The pixel sort works on the
 * CPU, through a render target and a texture kept between frames and released when the prop is
 * removed.
 */
#include "props/models/DataTwitch.h"

#include "model/params/ParamRead.h"
#include "model/ProjectConfig.h"
#include "engine/gpu/RenderTexture.h"
#include "media/native/QVNative.h"
#include "model/params/ParamTable.h"
#include "model/params/expr/OpenSimplexNoise.h"
#include "props/effects/AssetEffect.h"
#include "props/effects/DataEffect.h"
#include "props/models/ModelParams.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataTwitch, "Quorvel.Data.DataTwitch", NData) {}

namespace {
using Models::ModelParams;
using Renderer::RenderManager;

// Any simplex noise of about -1..1 serves; one fixed seed keeps the shake the same everywhere.
double Noise(double x, double y, double z) {
    static const OpenSimplexNoise noise(0);
    return noise.Eval(x, y, z);
}

// The shader's enable globals are 1 for on and -1 for off, not 0.
int Switch(const NData& p, const std::string& key) { return Data::BoolOf(p, key) ? 1 : -1; }
} // namespace

DataTwitch::DataTwitch(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Float("_amount", 1, 0, 3).AboveZero();
    t.Float("_speed", 2, 0, 3).AboveZero();
    t.Choice("_border", 0, {"_Clamp", "_Extend", "_Mirror"}).Influence();
    auto par = t.List("_parameters");
    par.Vec2("_direction", {1, 0}, {0, 0}, {1, 1}).Brightness(1.1f);
    par.Float("_direction_randomness", 1, 0, 1).Clamp().Brightness(1.1f);
    par.Float("_rotation", 0, -1, 1);
    par.Float("_scale", 0, 0, 2);
    auto more = par.List("_more");
    more.Float("_seed", 1, 1, 10);
    more.Float("_angle", 0, 0, 360).Cycle(360);
    more.Float("_zoom", 1, 0, 2).AboveZero();
    more.Float("_phase", 0, 0, 10);
    more.Float("_smoothness", 1, 0, 1).Clamp();
    auto fx = t.List("_additional_effects");
    // GetMagnitude tests for index 0, "_Velocity", so the order of these options is part of the
    // meaning of stored values.
    fx.Choice("_base_on", 0, {"_Velocity", "_Amount"}).Influence();
    // Several of these lists hold a "_strength", so it must be read by its full path, such as
    // "_additional_effects/_glow/_strength".
    fx.SwitchedList("_blur").Float("_strength", 1, 0, 2);
    auto motion = fx.SwitchedList("_motion_blur");
    motion.Float("_samples", 64, 1, 128).AboveZero().SnapToInt();
    motion.Float("_length", 1, 0, 5).AboveZero();
    motion.Float("_dispersion", 0, 0, 1).Clamp();
    auto luma = fx.SwitchedList("_lumafade");
    luma.Float("_strength", 1, 0, 2);
    luma.Float("_intensity", 10, -20, 20);
    fx.SwitchedList("_exposure").Float("_strength", 1, 0, 2);
    auto sort = fx.SwitchedList("_pixelsorting");
    sort.Float("_strength", 1, 0, 2);
    sort.Switch("_reverse", true).Do([](PBool& p) { p.VisibilityDependBoolName.reset(); });
    auto glow = fx.SwitchedList("_glow");
    glow.Float("_strength", 1, 0, 2);
    glow.Vec2("_threshold", {0.3f, 1}, {0, 0}, {1, 1}).Clamp().IsRange();
}

// Maps time to a position c in the noise, samples four separate places there, then shapes the
// results by direction, angle and amount. It keeps no state, so the previous frame's shake can be
// had by calling it with an earlier time.
glm::vec4 DataTwitch::GetShake(float ctime) const {
    // Smoothness below the limit shrinks the fractional part of u: with 0.5, u = 2.5 becomes 2.25,
    // and just before 3 it is near 2.5, then jumps to 3. At 0 the shake holds still between whole
    // numbers.
    float u = Data::FloatOf(*this, "_speed") * ctime;
    const float smooth = Data::FloatOf(*this, "_parameters/_more/_smoothness", 1);
    // A float below the double 0.95: a stored 0.95 still steps.
    if (static_cast<double>(smooth) < 0.95) u = std::floor(u) + (u - std::floor(u)) * smooth;
    const double c = Data::FloatOf(*this, "_parameters/_more/_phase") + u;
    const double s = Data::FloatOf(*this, "_parameters/_more/_seed", 1);
    // The seed picks where each sample starts, and c moves all three coordinates on together. The
    // differing multipliers keep the four values from following one another.
    const double g1 = Noise(s * 54623.246 + c, c, s * 49235.32 + c);
    const double g2 = Noise(c, s * 8723.564 + c, s * 19337.94 + (c + 7468.329));
    const double g3 = Noise(s * 1723.2317 + c, s * 3723.2317 + c, s * 59317.32 + (c + 12345.329));
    const double g4 = Noise(s * 723.2317 + c, s * 723.2317 + c, s * 9317.321 + (c + 2345.329));
    const glm::vec2 d = Data::Vec2Of(*this, "_parameters/_direction");
    const float r = std::clamp(Data::FloatOf(*this, "_parameters/_direction_randomness"), 0.0f, 1.0f);
    const float len = glm::length(d);
    // Randomness blends each axis towards the length of the direction. For d = (1, 0), 0 keeps (1,
    // 0), 0.5 gives (1, 0.5) and 1 gives (1, 1), which shakes both axes equally.
    const glm::vec2 dd = d + (glm::vec2(len) - d) * r;
    const double a = glm::radians(static_cast<double>(Data::FloatOf(*this, "_parameters/_more/_angle")));
    // Rotates the noise pair before the direction scales it: at 90 degrees r1 is -g2 and r2 is g1.
    const double r1 = std::cos(a) * g1 - std::sin(a) * g2, r2 = std::sin(a) * g1 + std::cos(a) * g2;
    // An amount of 1 gives offsets of about 0.2 per unit of noise. Scale and rotation share the
    // factor, but their own parameters default to 0, so a new prop only shifts the image.
    const float k = 0.2f * Data::FloatOf(*this, "_amount");
    return {k * dd.x * static_cast<float>(r1), k * dd.y * static_cast<float>(r2),
            k * Data::FloatOf(*this, "_parameters/_scale") * static_cast<float>(g3),
            k * Data::FloatOf(*this, "_parameters/_rotation") * static_cast<float>(g4)};
}

// Only x and y count, so a shake that merely scales or rotates has magnitude 0. In velocity mode
// the frame rate evens out the step size: a step of 0.01 at 60 fps counts as 0.02, the step the
// same motion makes at 30 fps.
float DataTwitch::GetMagnitude(const glm::vec4& cur, const glm::vec4& prev) const {
    const glm::vec2 v = Data::IntOf(*this, "_additional_effects/_base_on") == 0
                            ? glm::vec2(cur.x - prev.x, cur.y - prev.y)
                            : glm::vec2(cur.x, cur.y);
    return glm::length(v) * ProjectConfig::Instance().FPS() / 30.0f;
}

DataTwitch::PixelSortArgs DataTwitch::GetPixelSortArgs(const glm::vec4& cur, const glm::vec4& prev) const {
    PixelSortArgs a;
    // The angle follows the movement between the two shakes even when "_base_on" selects the
    // amount. A move along +x gives 0 + 180 = 180 degrees, or 0 with "_reverse".
    a.angle = glm::degrees(std::atan2(cur.y - prev.y, cur.x - prev.x)) + 180.0f;
    if (Data::BoolOf(*this, "_additional_effects/_pixelsorting/_reverse")) a.angle -= 180.0f;
    const float k = GetMagnitude(cur, prev) * Data::FloatOf(*this, "_additional_effects/_pixelsorting/_strength") * 10;
    // A magnitude of 0.05 at strength 1 gives k = 0.5 and a threshold of 0.5. A negative k, from a
    // strength below zero, falls back to 1 as if there were no motion.
    a.threshold = k >= 0.0f ? 1.0f - std::min(k, 1.0f) : 1.0f;
    return a;
}

void DataTwitch::SortPixels(std::uint8_t* rgba, int w, int h, const glm::vec4& cur, const glm::vec4& prev) const {
    const PixelSortArgs a = GetPixelSortArgs(cur, prev);
    qv_cpu_eft_pixelsort(rgba, w, h, 0, a.threshold, 1.0f, false, false, -a.angle);
}

// The two-argument SetShader of the interface is empty, because the values here need the shakes of
// two moments. Exposure and luma fade grow with the magnitude and vanish at rest: at strength 1, a
// magnitude of 0.05 gives an exposure of 1. Motion blur takes its length from the parameter alone.
void DataTwitch::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd,
                           const glm::vec4& cur, const glm::vec4& prev) {
    const float m = GetMagnitude(cur, prev);
    const std::string fx = "_additional_effects/";
    cmd.SetGlobalTexture("_SourceTexMirror", source);
    cmd.SetGlobalTexture("_SourceTex", source);
    cmd.SetGlobalFloat("_zoom", Data::FloatOf(*this, "_parameters/_more/_zoom", 1));
    cmd.SetGlobalInt("_texture_wrap_mode", Data::IntOf(*this, "_border"));
    cmd.SetGlobalInt("_enable_motion_blur", Switch(*this, fx + "_motion_blur/_enable"));
    cmd.SetGlobalInt("_samples", Data::IntOf(*this, fx + "_motion_blur/_samples"));
    cmd.SetGlobalFloat("_length", 2 * Data::FloatOf(*this, fx + "_motion_blur/_length"));
    cmd.SetGlobalFloat("_dispersion", Data::FloatOf(*this, fx + "_motion_blur/_dispersion"));
    cmd.SetGlobalInt("_enable_exposure", Switch(*this, fx + "_exposure/_enable"));
    cmd.SetGlobalFloat("_exposure_strength", Data::FloatOf(*this, fx + "_exposure/_strength") * m * 20);
    cmd.SetGlobalInt("_enable_lumafade", Switch(*this, fx + "_lumafade/_enable"));
    cmd.SetGlobalFloat("_lumafade_strength", Data::FloatOf(*this, fx + "_lumafade/_strength") * m * 4);
    cmd.SetGlobalFloat("_lumafade_inensity", Data::FloatOf(*this, fx + "_lumafade/_intensity"));
}

void DataTwitch::CheckInitResource(int w, int h) {
    // Buffer and texture are created together at one size, so checking the buffer is enough. A new
    // resolution replaces both.
    if (imageBuffer_ && imageBuffer_->Width() == w && imageBuffer_->Height() == h) return;
    ReleaseResource();
    imageBuffer_ = RenderManager::CreateRT(w, h);
    texture_ = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
}

void DataTwitch::ReleaseResource() {
    if (imageBuffer_) RenderManager::DestroyRT(imageBuffer_);
    texture_.reset();
}

void DataTwitch::OnAddedOrRemoved(bool added) {
    if (!added) ReleaseResource();
}

// Copies the source into a buffer, reads it back, sorts it on the CPU and draws the result into
// the target. The wait for the GPU makes this costly.
void DataTwitch::RenderPixelSort(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                                 const Engine::RenderTargetIdentifier& target, const glm::vec4& cur,
                                 const glm::vec4& prev) {
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    CheckInitResource(w, h);
    auto sort = RenderManager::GetMat("_pixel_sort", "Quorvel/RenderCommand/");
    if (!imageBuffer_ || !texture_ || !sort) return;
    cmd.SetGlobalTexture("_source", source);
    cmd.SetGlobalFloat("_angle", 0.0f);
    cmd.Blit(source, imageBuffer_, sort.get(), 0);
    // The blit above is only recorded in a command buffer; it has to run before ReadPixels, or the
    // read would find old contents.
    RenderManager::Flush();
    if (!texture_->ReadPixels(*imageBuffer_, 0, 0, w, h)) return;
    SortPixels(texture_->RawData().data(), w, h, cur, prev);
    // The sort changed only the CPU copy, so the pixels must be uploaded before the second blit
    // samples the texture.
    texture_->Apply();
    cmd.SetGlobalTexture("_source", texture_);
    cmd.SetGlobalTexture("_oriTex", source);
    cmd.SetGlobalFloat("_angle", 0.0f);
    cmd.Blit(texture_, target, sort.get(), 0);
}

void DataTwitch::RenderGlow(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target, const glm::vec4& cur, const glm::vec4& prev) {
    // The glow effect is created on first use and then kept, so these starting values are set only
    // once.
    if (!glow_) {
        glow_ = std::make_shared<DataEffect>("_Effect/_AssetStore/_Shine/_Glow", Node);
        if (auto th = glow_->Get<PVector2>("_BloomThreshold")) th->Set(glm::vec2(0, 1), false);
        if (auto sc = glow_->Get<AnimParam>("_BloomScattering")) sc->Set(7.0f, false);
    }
    // This must come before the globals below: it writes the effect's own settings, and the
    // threshold and intensity of this prop then replace them. At strength 1, a magnitude of 0.05
    // gives an intensity of 0.2.
    glow_->SetShader(source, cmd);
    const glm::vec2 th = Data::Vec2Of(*this, "_additional_effects/_glow/_threshold");
    cmd.SetGlobalFloat("_BloomIntensity",
                       Data::FloatOf(*this, "_additional_effects/_glow/_strength") * GetMagnitude(cur, prev) * 4);
    cmd.SetGlobalVector("_BloomThreshold", glm::vec4(th, 0, 0));
    cmd.SetGlobalTexture("_SourceTex", source);
    // Without an asset effect to render, the source is copied so that the target still receives
    // the image.
    if (auto* ae = glow_->AE()) ae->Render(cmd, source, target, false);
    else Renderer::RenderCommand::Copy(source, target);
}

std::shared_ptr<Engine::Material> DataTwitch::GetMaterial() {
    return RenderManager::GetMat("twitch", "Quorvel/RenderCommand/");
}

} // namespace Quorvel::Data
