/*
 * Steps a wave simulation held in the two targets of state_ and bends the layer by it. Render
 * passes the count to the shader, runs pass 0 from First to Second and back, and ends with pass 1
 * reading First.
 */
#include "props/effects/AERandomRipples.h"

#include "model/ProjectConfig.h"
#include "props/effects/DataEffect.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AERandomRipples::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    state_.Release();
}

// State and count restart together, so playback begins from fresh targets with the same sequence
// of counts.
void AERandomRipples::ResetForPlaying() {
    state_.Release();
    frame_ = 0;
}

void AERandomRipples::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                             const Engine::RenderTargetIdentifier& target, bool) {
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    state_.Init(cmd, w, h, true);
    if (!state_.Exists()) {
        cmd.Blit(source, target);
        return;
    }
    // Set once for both steps, which therefore see the same count. The failure path above returns
    // before the increment, so a failed render doesn't use up a number.
    cmd.SetGlobalInt("_frame", frame_);
    ++frame_;
    cmd.SetGlobalTexture("_channel0", state_.First);
    cmd.Blit(source, state_.Second, Mat(), 0);
    cmd.SetGlobalTexture("_channel0", state_.Second);
    cmd.Blit(source, state_.First, Mat(), 0);
    cmd.SetGlobalTexture("_channel0", state_.First);
    cmd.Blit(source, target, Mat(), 1);
}

void AERandomRipples::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                      const std::shared_ptr<Engine::RenderTexture>& preview) {
    CopyInOwnStep(source, preview);
}

} // namespace Quorvel::AE
