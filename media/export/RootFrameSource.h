#pragma once
// The open project as an export source: the exporter drives the root itself through the frame
// steps (fetch, wait for loading, upload, fetched, wait for in-between frames, draw) and copies
// the root's picture over opaque black into the export target (or, converted to planes, leaves
// it in the root's target for the conversion, which lays it over black).
#include <memory>

#include "media/export/TargetFrameSource.h"
#include "model/nodes/media/NodeAudioMix.h"

namespace Quorvel::Logic {

class NodeGroup;

class RootFrameSource : public TargetFrameSource {
public:
    // Frames k = 0..frames-1 at world time startTime + k / fps.
    RootFrameSource(std::shared_ptr<NodeGroup> root, int width, int height, double fps, std::int64_t frames,
                    double startTime = 0.0);

    std::int64_t FrameCount() const override { return frames_; }
    AudioMixSource* Audio() override;
    std::int64_t AudioStartSample() const override;
    bool RenderInto(std::int64_t k, const std::shared_ptr<Engine::RenderTexture>& target, bool& failed) override;
    std::shared_ptr<Engine::RenderTexture> PictureOf(const std::shared_ptr<Engine::RenderTexture>& target) override;

    double FrameTime(std::int64_t k) const { return start_ + static_cast<double>(k) / fps_; }

private:
    enum class Phase { Fetch, Loading, Interpolating };
    std::shared_ptr<NodeGroup> root_;
    double fps_;
    std::int64_t frames_;
    double start_;
    Phase phase_ = Phase::Fetch;
    std::int64_t phaseFrame_ = -1;
    bool direct_ = false; // the last picture is the root's own target, not laid over black
    NodeAudioMix mix_;
};

} // namespace Quorvel::Logic
