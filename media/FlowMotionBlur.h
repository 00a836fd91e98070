#pragma once
// The optical-flow motion blur of a video layer: the current frame (or, when the layer asks for
// it, the frame mixed along the flow at the in-between weight) blurred along the flow between
// the kept pair of frames, on the GPU. The flow comes from the GPU flow when the caller says so
// (FlowSolverChoice), else from the native solver's field.
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "render/flow/GPUOF.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvel::Logic {
class NodeMediaVideo;
}

namespace Quorvel::Native {

class FlowMotionBlur {
public:
    // The blur's reach in flow lengths (one flow length: the motion from one frame to the next)
    // for the layer's length setting: L = clamp(g x 0.001 + (g x 0.05 - g x 0.001) x
    // clamp(0.9 x length, 0, 1), 0.5, 50) flow pixels for a flow g pixels on its short side, of
    // which g x 0.05 is taken as one flow length.
    static float ReachOf(float length, int flowW, int flowH);

    // `last` and `current` (RGB24, w x h, row 0 on top) into `out` (the same form). `newPair`:
    // the pair changed since the last call, so the flow is made again. With `gpuFlow` the flow is
    // made on the GPU for the layer's settings, else `cpuFlow` (fw x fh pairs in flow pixels, a to
    // b) is used. False without a GL context or when the GPU flow cannot be prepared (nothing
    // written then).
    bool Run(const Logic::NodeMediaVideo& layer, const std::uint8_t* last, const std::uint8_t* current, int w, int h,
             bool newPair, float weight, bool gpuFlow, const std::vector<float>& cpuFlow, int fw, int fh,
             std::vector<std::uint8_t>& out);
    // Frees the GPU flow and every texture.
    void Release();
    // Makes the GPU flow for the layer's settings now; false without a GL context.
    bool Prepare(const Logic::NodeMediaVideo& layer);
    // Seconds that one GPU flow from `frame` (RGB24, w x h) to itself takes, waited for; the GPU
    // flow is made for the layer first. 0 when it cannot run.
    float TimeOneFlow(const Logic::NodeMediaVideo& layer, const std::uint8_t* frame, int w, int h);

private:
    Renderer::GPUOF gpu_;
    std::shared_ptr<Engine::Texture2D> lastTex_, currentTex_, cpuFlowTex_;
    std::shared_ptr<Engine::Texture> flow_;
    bool flowOnGpu_ = false; // flow_ is the GPU flow's, not the native field
    std::shared_ptr<Engine::RenderTexture> mix_, out_;
};

} // namespace Quorvel::Native
