/*
 * Keeps streaks in a pair of targets held by state_ and lays them over the layer. Each render runs
 * pass 0 twice, from First to Second and back, and then composes with pass 1, so First holds the
 * newest state for the next render.
 */
#include "props/effects/AERGBRadial.h"

#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AERGBRadial::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    state_.Release();
}

void AERGBRadial::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, bool) {
    int w = 0, h = 0;
    RootSize(w, h);
    state_.Init(cmd, w, h, false);
    // Written as a negated comparison so that a NaN blend also takes the plain copy.
    if (!state_.Exists() || !(ParamRead::Float(de_, "_blend") >= kMinBlend)) {
        cmd.Blit(source, target);
        return;
    }
    cmd.SetGlobalTexture("_prev_buffer", state_.First);
    cmd.Blit(state_.First, state_.Second, Mat(), 0);
    // Source and destination swap because a pass can't read the target it is writing.
    cmd.SetGlobalTexture("_prev_buffer", state_.Second);
    cmd.Blit(state_.Second, state_.First, Mat(), 0);
    cmd.SetGlobalTexture("_rgb_map", state_.First);
    cmd.Blit(source, target, Mat(), 1);
}

// Runs pass 1 alone with the source standing in as the streak map and a fixed frequency, leaving
// state_ untouched.
void AERGBRadial::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                  const std::shared_ptr<Engine::RenderTexture>& preview) {
    using Renderer::RenderManager;
    RenderManager::BeginRender();
    if (auto cmd = RenderManager::SharedCommandBuffer; cmd && source && preview) {
        cmd->SetGlobalTexture("_rgb_map", source);
        cmd->SetGlobalFloat("_frequency", 0.1f);
        cmd->Blit(source, preview, Mat(), 1);
    }
    RenderManager::EndRender();
}

} // namespace Quorvel::AE
