#pragma once
// The GPU optical flow of a video layer: a coarse-to-fine, smoothness-regularised flow solved by
// fragment passes over float targets (grey pyramids of both frames, the flow warped and refined
// level by level), and the frames made from it: the in-between frame along the flow (WarpOut)
// and the picture blurred along it (MotionBlurOut). Every pass runs now, on the main thread.
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"

#include <memory>
#include <vector>

namespace Quorvel::Logic {
class NodeMediaVideo;
}

namespace Quorvel::Renderer {

class GPUOF {
public:
    struct Settings {
        int width = 0, height = 0; // the flow's size at the finest level
        int levels = 4;            // pyramid levels (the coarsest at least 8 texels on its short side)
        float pyramidRatio = 0.5f; // size of a level to the one above it
        int outerIterations = 5;   // linearisations per level
        int innerIterations = 6;   // Jacobi steps per linearisation
        float alpha = 0.02f;       // smoothness weight, for grey levels in 0..1
        bool operator==(const Settings&) const = default;
    };

    // The settings of a video layer that computes its flow on the GPU: its flow size, pyramid
    // levels and ratio, and linearisations (each of a few steps: the next one starts from it).
    static Settings SettingsOf(const Logic::NodeMediaVideo& layer);

    // Prepares the targets for the layer's settings; false without a GL context or a flow size.
    bool Init(const Logic::NodeMediaVideo& layer);
    bool Init(const Settings& settings);
    // Frees every target.
    void Release();
    bool Ready() const { return !levels_.empty(); }
    const Settings& Current() const { return settings_; }

    // The flow from frame a to frame b (any size; sampled to the flow size): a two-channel float
    // target of the flow size, owned by this object and overwritten by the next call. Null when
    // not ready.
    std::shared_ptr<Engine::RenderTexture> Coarse2FineFlow(const std::shared_ptr<Engine::Texture>& a,
                                                           const std::shared_ptr<Engine::Texture>& b);
    // The frame at fraction t (0 = a, 1 = b) along `flow` (a to b) into `out`.
    bool WarpOut(const std::shared_ptr<Engine::Texture>& a, const std::shared_ptr<Engine::Texture>& b,
                 const std::shared_ptr<Engine::Texture>& flow, float t,
                 const std::shared_ptr<Engine::RenderTexture>& out);
    // `picture` averaged along `flow` over `length` flow lengths, backward (the way the point came
    // from) or forward, the samples spread by `dispersion` (0 to 1), into `out`.
    bool MotionBlurOut(const std::shared_ptr<Engine::Texture>& picture, const std::shared_ptr<Engine::Texture>& flow,
                       float length, float dispersion, bool forward, const std::shared_ptr<Engine::RenderTexture>& out);

private:
    struct Level {
        int w = 0, h = 0;
        std::shared_ptr<Engine::RenderTexture> a, b, flow, flow0, scratch, lin;
    };
    bool Pyramid(const std::shared_ptr<Engine::Texture>& frame, bool first);

    Settings settings_;
    std::vector<Level> levels_; // finest first
    std::shared_ptr<Engine::Material> mat_;
};

} // namespace Quorvel::Renderer
