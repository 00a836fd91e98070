#pragma once
// The masks the trackers and the camera solve read: a region drawn at the project render size
// into "Temp", then resampled into the video frame's own pixels ("uv2texspace": the frame's
// rotation and its size normalised to the viewport).
#include "engine/gpu/CommandBuffer.h"

#include <glm/vec2.hpp>

#include <functional>

namespace Quorvel::Data {

// `draw(cmd, width, height)` draws the region, opaque where it is, into the cleared "Temp".
void RenderRegionMask(const Engine::RenderTargetIdentifier& target, int rotation, glm::vec2 frameSize,
                      const std::function<void(Engine::CommandBuffer&, int, int)>& draw);

} // namespace Quorvel::Data
