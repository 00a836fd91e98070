#pragma once
// The frame a long run works on (a track, a segmentation) drawn the way its layer shows it, into
// the run's own preview target, while the viewport shows that target instead of the preview.
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/RenderTexture.h"

#include <glm/vec2.hpp>

#include <memory>

namespace Quorvel::Data {
class DataTransform;
}

namespace Quorvel::Logic {

class Node;

namespace FramePreview {

// The layer's picture (without crop) fitted into the viewport, as fractions of the viewport.
glm::vec2 NormalizedSize(const Node& layer);
// The media-source pass: `frame` (a decoded frame, first row the top one, turned by `rotation`)
// fitted into the canvas at `normSize`, into `into`.
void DrawSource(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::Texture>& frame, int rotation,
                glm::vec2 normSize, const Data::DataTransform* transform, const Engine::RenderTargetIdentifier& into);
// The globals of the transform pass for the layer at a local time (no tracked motion, no motion
// blur, full opacity).
void SetPlacement(Engine::CommandBuffer& cmd, const Data::DataTransform* transform, float localTime);
// `image` placed by the output group into `preview` (cleared first).
void BlendToOutput(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& image,
                   const std::shared_ptr<Engine::RenderTexture>& preview);

} // namespace FramePreview
} // namespace Quorvel::Logic
