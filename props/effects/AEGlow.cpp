/*
 * Plans a pyramid of targets from the render size and the scattering, runs the layer down and back
 * up through it, and draws the glow over the layer. UpdateRenderBuffers has to come first: it sets
 * the step count, the level sizes and the down-sampling targets that RunPyramid relies on.
 * RunPyramid leaves its result in "_up_sample0", which the composite reads.
 */
#include "props/effects/AEGlow.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "model/params/PBool.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

namespace {
std::string Down(int i) { return "_down_sample" + std::to_string(i); }
std::string Up(int i) { return "_up_sample" + std::to_string(i); }
} // namespace

AEGlow::Scattering AEGlow::PrepareScattering(float scattering, float scale) {
    // For 1920 x 1080 the first level is 960 wide and scale is about 9.91, so scattering 7 gives s
    // = 6.91: 6 steps and a spread of 1.41. Scattering 1 gives s = 0.91, which falls back to 1
    // step and a spread of 0.5. The spread carries the fraction that the whole step count drops.
    const float s = std::clamp(scattering, 1.0f, 10.0f) + scale - 10.0f;
    int iterations = Engine::SaturateToInt(std::floor(s));
    if (iterations < 2) iterations = 1;
    const float spread = s > 1.0f ? s + 0.5f - static_cast<float>(iterations) : 0.5f;
    return {iterations, spread};
}

float AEGlow::Scale(int width, int height) {
    const glm::ivec2 a = FirstLevel(width, height);
    // Held at 1 so that a tiny render size gives a scale of 0 and not the logarithm of 0.
    return static_cast<float>(std::log2(static_cast<double>(std::max(std::max(a.x, a.y), 1))));
}

void AEGlow::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

const std::shared_ptr<Engine::Material>& AEGlow::GlowMat() {
    auto old = ClassShader("ShaderOld");
    auto keep = de_ ? de_->Get<Data::PBool>("_preserve_alpha") : nullptr;
    if (old && keep && keep->Boolean()) {
        // Made on first use and kept, so switching the parameter back and forth does not build it
        // again.
        if (!matOld_) matOld_ = std::make_shared<Engine::Material>(old);
        return matOld_;
    }
    return Mat();
}

void AEGlow::UpdateRenderBuffers(int width, int height) {
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    glm::ivec2 a = FirstLevel(width, height);
    const auto plan = PrepareScattering(ParamRead::Float(de_, "_BloomScattering", 1.0f), Scale(width, height));
    bloomIterations_ = plan.iterations;
    bloomUpsampleSpread_ = plan.spread;
    if (cmd) cmd->SetGlobalFloat("_BloomSpread", bloomUpsampleSpread_);
    levels_.assign(static_cast<size_t>(bloomIterations_ + 1), Level{});
    for (int i = 0; i <= bloomIterations_; ++i) {
        if (cmd) GetTempRT(*cmd, Down(i), std::max(a.x, 1), std::max(a.y, 1));
        a = glm::max(a / 2, glm::ivec2(1));
        // Stored after the halving, so the entry is one level ahead of the target just taken: 960
        // x 540 is taken for level 0 and 480 x 270 is stored.
        levels_[static_cast<size_t>(i)] = {a.x, a.y};
    }
}

void AEGlow::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                    const Engine::RenderTargetIdentifier& target, bool) {
    UpdateRenderBuffers(ProjectConfig::Instance().ResWidth(), ProjectConfig::Instance().ResHeight());
    RunPyramid(cmd, source);
    // Bound again because the climb left "_BloomTex" on its last source.
    cmd.SetGlobalTexture("_BloomTex", Up(0));
    cmd.Blit(source, target, GlowMat(), Composite);
}

void AEGlow::RunPyramid(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& input) {
    const int n = bloomIterations_;
    cmd.Blit(input, Down(0), GlowMat(), Presample);
    for (int i = 0; i < n; ++i) {
        cmd.SetGlobalTexture("_BloomTex", Down(i));
        cmd.Blit(Down(i), Down(i + 1), GlowMat(), Downsample);
    }
    // With n = 3 the climb reads Down(3) with Down(2) into Up(2), Up(2) with Down(1) into Up(1),
    // and Up(1) with Down(0) into Up(0). Down(k) was last needed as the larger level of the step
    // before, or as the source of the first step, so it can go at the end of step k.
    for (int k = n; k >= 1; --k) {
        const Level& size = levels_[static_cast<size_t>(k - 1)];
        GetTempRT(cmd, Up(k - 1), size.Width, size.Height);
        const std::string s = k == n ? Down(k) : Up(k);
        cmd.SetGlobalTexture("_BloomTex", s);
        cmd.SetGlobalTexture("_HigherMipBloomTex", Down(k - 1));
        cmd.Blit(s, Up(k - 1), GlowMat(), Upsample);
        ReleaseTempRT(cmd, Down(k));
        if (k < n) ReleaseTempRT(cmd, Up(k));
    }
    ReleaseTempRT(cmd, Down(0));
    // "_up_sample0" goes when the buffer has run.
}

} // namespace Quorvel::AE
