/*
 * Binds one of the asset's pattern textures and lets the material do the dissolve in a single
 * blit. Render and RenderToPreview share SetPattern, which takes its choice from Pattern; the
 * preview also sets up the shader inputs and opens and closes its own render step.
 */
#include "props/effects/AEDissolve.h"

#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

#include <algorithm>

namespace Quorvel::AE {

void AEDissolve::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    // Copied after the base Init, so later changes to Textures don't show here until Init runs
    // again.
    DissolveMaps = Textures;
}

std::shared_ptr<Engine::Texture> AEDissolve::Pattern() const {
    if (DissolveMaps.empty()) return nullptr;
    const int last = static_cast<int>(DissolveMaps.size()) - 1;
    // With three patterns, -1 selects index 0, 1.9 selects 1 and 7 selects 2.
    const int k = std::clamp(Engine::SaturateToInt(ParamRead::Float(de_, "_type")), 0, last);
    return DissolveMaps[static_cast<size_t>(k)];
}

void AEDissolve::SetPattern(Engine::CommandBuffer& cmd) const {
    // A missing pattern is logged once, not on every rendered frame.
    if (auto pattern = Pattern()) cmd.SetGlobalTexture("_pattern_tex", pattern);
    else Engine::Log::Once(Engine::LogType::Error, "dissolve effect: its asset has no pattern textures");
}

void AEDissolve::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                        const Engine::RenderTargetIdentifier& target, bool) {
    SetPattern(cmd);
    cmd.Blit(source, target, Mat());
}

void AEDissolve::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                 const std::shared_ptr<Engine::RenderTexture>& preview) {
    if (!source || !preview || !de_) return;
    Renderer::RenderManager::BeginRender();
    // Fetched only after BeginRender, since the pointer is dereferenced without a check.
    auto& cmd = *Renderer::RenderManager::SharedCommandBuffer;
    cmd.SetGlobalTexture("_SourceTex", source);
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(1.0f, 1.0f, 0.0f, 0.0f));
    de_->SetShader(source, cmd);
    SetPattern(cmd);
    cmd.Blit(source, preview, Mat());
    Renderer::RenderManager::EndRender();
}

} // namespace Quorvel::AE
