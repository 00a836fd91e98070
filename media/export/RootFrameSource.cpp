#include "media/export/RootFrameSource.h"

#include <cmath>

#include "engine/gpu/CommandBuffer.h"
#include "engine/log/Log.h"
#include "model/nodes/NodeGroup.h"
#include "render/RenderManager.h"

namespace Quorvel::Logic {

RootFrameSource::RootFrameSource(std::shared_ptr<NodeGroup> root, int width, int height, double fps,
                                 std::int64_t frames, double startTime)
    : TargetFrameSource(width, height), root_(std::move(root)), fps_(fps > 0.0 ? fps : 30.0), frames_(frames),
      start_(startTime), mix_(root_) {}

AudioMixSource* RootFrameSource::Audio() { return &mix_; }

std::int64_t RootFrameSource::AudioStartSample() const {
    return static_cast<std::int64_t>(std::nearbyint(start_ * 44100.0));
}

bool RootFrameSource::RenderInto(std::int64_t k, const std::shared_ptr<Engine::RenderTexture>& target, bool& failed) {
    if (!root_) {
        failed = true;
        return false;
    }
    if (phaseFrame_ != k) {
        phaseFrame_ = k;
        phase_ = Phase::Fetch;
    }
    const float t = static_cast<float>(FrameTime(k));
    // The fetch takes the time on the frame grid; the rest the time itself (equal for frame k).
    const float snapped = static_cast<float>(start_ + std::nearbyint((t - start_) * fps_) / fps_);
    switch (phase_) {
    case Phase::Fetch:
        root_->Fetch(snapped);
        phase_ = Phase::Loading;
        [[fallthrough]];
    case Phase::Loading:
        if (root_->IsLoading()) return false;
        root_->RefreshNativeTex(t);
        root_->OnFetched(t);
        phase_ = Phase::Interpolating;
        [[fallthrough]];
    case Phase::Interpolating:
        if (!root_->TimeInterpolation(t)) return false;
        break;
    }
    root_->Draw(t, false);
    phase_ = Phase::Fetch;
    phaseFrame_ = -1;
    // Converted to planes, the root's own picture is laid over black by the conversion: one pass
    // less.
    direct_ = Planes() && root_->RT && root_->RT->Width() == Width() && root_->RT->Height() == Height();
    if (direct_) return true;
    // The file has no alpha: the root's picture goes over opaque black, as the editor's output
    // shows it. Read as it is, a half-transparent layer or a glow's faint halo would come out at
    // full strength.
    Engine::CommandBuffer cmd("export frame");
    cmd.SetRenderTarget(target);
    cmd.ClearRenderTarget(false, true, glm::vec4(0, 0, 0, 1));
    if (root_->RT) {
        cmd.SetGlobalTexture("_g_SrcTex", root_->RT);
        cmd.SetGlobalTexture("_g_DstTex", target);
        cmd.Blit(root_->RT, target, Renderer::RenderManager::GetMat("_blend"), -1);
    }
    cmd.Execute();
    return true;
}

std::shared_ptr<Engine::RenderTexture>
RootFrameSource::PictureOf(const std::shared_ptr<Engine::RenderTexture>& target) {
    return direct_ ? root_->RT : target;
}

} // namespace Quorvel::Logic
