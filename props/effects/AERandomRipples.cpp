#include "props/effects/AERandomRipples.h"

#include "core/Config.h"
#include "props/effects/DataEffect.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AERandomRipples::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    _state.Release();
}

void AERandomRipples::ResetForPlaying() {
    _state.Release();
    frame_ = 0;
}

void AERandomRipples::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                             const Engine::RenderTargetIdentifier& target, bool) {
    int w = 0, h = 0;
    Config::Instance().GetRes(w, h, true);
    _state.Init(cmd, w, h, true);
    if (!_state.Exists()) {
        cmd.Blit(source, target);
        return;
    }
    cmd.SetGlobalInt("_frame", frame_);
    ++frame_;
    cmd.SetGlobalTexture("_channel0", _state.First);
    cmd.Blit(source, _state.Second, Mat(), 0);
    cmd.SetGlobalTexture("_channel0", _state.Second);
    cmd.Blit(source, _state.First, Mat(), 0);
    cmd.SetGlobalTexture("_channel0", _state.First);
    cmd.Blit(source, target, Mat(), 1);
}

void AERandomRipples::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                      const std::shared_ptr<Engine::RenderTexture>& preview) {
    CopyInOwnStep(source, preview);
}

} // namespace Quorvel::AE
