/*
 * Draws a ripple from wave profiles baked into textures. Init samples three curves into one-row
 * textures, and Render sets the droplet, colour and strength as shader globals, picks one profile
 * by "_count" and blits once. Because only Init builds the textures, it must run again after
 * Release before the next Render, and a changed curve takes effect only then.
 */
#include "props/effects/AERipple.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "model/params/PColor.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::AE {

// Keys are time and height around a rest level of 0.5. The swings alternate and shrink, +0.5,
// -0.4, +0.3 and so on, and end at rest.
WaveCurve AERipple::DefaultWaveform() {
    return WaveCurve({{0.0f, 0.5f},
                      {0.05f, 1.0f},
                      {0.15f, 0.1f},
                      {0.25f, 0.8f},
                      {0.35f, 0.3f},
                      {0.45f, 0.6f},
                      {0.55f, 0.4f},
                      {0.65f, 0.55f},
                      {0.75f, 0.46f},
                      {0.85f, 0.52f},
                      {0.99f, 0.5f}});
}

AERipple::AERipple() : waveform0(DefaultWaveform()), waveform1(DefaultWaveform()), waveform2(DefaultWaveform()) {}

// Maps a count to an index from 0 to 2: 1 gives 0, 2 gives 1 and everything else gives 2.
// Fractions are cut off, so 1.9 counts as 1.
int AERipple::ProfileFor(float count) {
    if (!std::isfinite(count)) return 2;
    const int n = Engine::SaturateToInt(std::trunc(count));
    return n == 1 ? 0 : n == 2 ? 1 : 2;
}

void AERipple::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    droplets_ = {};
    const WaveCurve* curves[] = {&waveform0, &waveform1, &waveform2};
    for (size_t k = 0; k < 3; ++k) {
        // Mipmaps are not available on our textures: bilinear stands for the trilinear filter.
        auto tex = Engine::Texture2D::Create(kProfileWidth, 1);
        auto& px = tex->RawData();
        for (int i = 0; i < kProfileWidth; ++i) {
            // The curve is clamped because the texels are bytes; the rest level 0.5 is stored as
            // 128. Dividing by the full width puts the last sample just short of time 1.
            const float v = std::clamp(curves[k]->Evaluate(static_cast<float>(i) / kProfileWidth), 0.0f, 1.0f);
            for (int c = 0; c < 4; ++c)
                px[static_cast<size_t>(i) * 4 + c] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
        }
        // Without clamping, a lookup past the end would start the wave over.
        tex->SetWrapMode(Engine::WrapMode::Clamp);
        tex->SetFilterMode(Engine::FilterMode::Bilinear);
        tex->SetName("ripple_wave" + std::to_string(k));
        // The pixels have to be written before this call, which uploads them.
        tex->Apply();
        gradTextures_[k] = std::move(tex);
    }
}

void AERipple::Release() {
    for (auto& t : gradTextures_) t.reset();
}

void AERipple::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                      const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    const float strength = Float(de_, "_strength");
    auto colorParam = de_ ? de_->Get<Data::PColor>("_color") : nullptr;
    const Data::Color c = colorParam ? colorParam->EvalColor(LayerTime(de_)) : Data::Color::White();
    const float intensity = Float(de_, "_intensity");
    const glm::vec2 pos = Vec2(de_, "_position", glm::vec2(0.5f));
    droplets_[0].Reset(0.0f, pos);
    // The floor of 1 avoids a division by zero; 1920 x 1080 gives an aspect of about 1.78.
    const float h = static_cast<float>(std::max(ProjectConfig::Instance().ResHeight(), 1));
    const float aspect = static_cast<float>(ProjectConfig::Instance().ResWidth()) / h;
    cmd.SetGlobalVector("_Drop1", droplets_[0].MakeShaderParameter(aspect));
    cmd.SetGlobalColor("_Reflection", glm::vec4(c.r, c.g, c.b, c.a));
    cmd.SetGlobalVector("_Params1", glm::vec4(aspect, 1.0f, 1.0f, 0.0f));
    cmd.SetGlobalVector("_Params2", glm::vec4(1.0f, 1.0f / aspect, strength, intensity));
    cmd.SetGlobalTexture("_SourceTex", source);
    // A missing count becomes infinity, which ProfileFor sends to the last profile.
    const float count = Has(de_, "_count") ? Float(de_, "_count") : INFINITY;
    cmd.SetGlobalTexture("_GradTex", gradTextures_[static_cast<size_t>(ProfileFor(count))]);
    cmd.Blit(source, target, Mat());
}

void AERipple::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                               const std::shared_ptr<Engine::RenderTexture>& preview) {
    RenderInOwnStep(source, preview);
}

} // namespace Quorvel::AE
