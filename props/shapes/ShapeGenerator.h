#pragma once
// Draws a shape or mask prop's coverage into a temporary target at the current render size: the
// analytic types through the "shape" material, the pen-tool path through the prop's view, the
// painted type from its paint texture, then the optional Gaussian blur.
#include "engine/gpu/CommandBuffer.h"

#include <string>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Shapes {

class ShapeGenerator {
public:
    // Records the drawing and returns the name of the target holding it ("Shape_RT", or
    // "_shape_blur_rt" when blurred); the caller releases it. Empty without a command buffer.
    static std::string Begin(Data::NData& prop, const Engine::RenderTargetIdentifier& source);
    // Blur radii at or below this draw no blur pass.
    static constexpr float kMinBlur = 0.0001f;
    // Parameter blur to the blur pass's radius.
    static constexpr float kBlurFactor = 2.5f;
};

} // namespace Quorvel::Shapes
