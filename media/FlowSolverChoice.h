#pragma once
// Which solver makes the optical flow of a layer that asks for the GPU one: the GPU flow or the
// native (CPU) solver, whichever was faster on this machine's graphics device. Both are timed
// once, on a small frame, the first time a choice is needed; the choice is kept in the settings
// store with the device it was made on (vendor, renderer and driver version), and made again
// when the device or its driver changes. A software rasterizer runs the GPU flow slower than the
// native solver; a real GPU runs it faster.
#include <string>

namespace Quorvel::Logic {
class NodeMediaVideo;
}

namespace Quorvel::Native {

class FlowSolverChoice {
public:
    // The settings key of the choice: "gpu|DEVICE" or "cpu|DEVICE".
    static constexpr const char* Key = "OpticalFlowSolver";

    // The layer's flow is made on the GPU: it asks for the GPU flow and the GPU flow is the faster
    // one here. Without a GL context (nothing to time it on) the native solver makes it.
    static bool FlowOnGpu(const Logic::NodeMediaVideo& layer);
    // The GPU flow is the faster one on the current context's device (timed once per device).
    static bool GpuIsFaster();
    // The current context's device as the choice names it; "" without a context.
    static std::string Device();
};

} // namespace Quorvel::Native
