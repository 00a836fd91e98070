#pragma once
// One-pixel pictures of solid colours kept from frame to frame: a fill layer drawn as one quad
// samples the picture of its colour, painted once by the fill's own pass while the colour stays
// (no pass and no target switch per played frame).
#include "engine/gpu/RenderTexture.h"

#include <glm/vec4.hpp>
#include <memory>
#include <optional>

namespace Quorvel::Renderer {

class ColourPictures {
public:
    // The picture of `colour`; `paint` is set while it does not hold the colour yet (never painted,
    // or the recorded paint has not run): the caller then records the paint into it.
    static std::shared_ptr<Engine::RenderTexture> Get(const glm::vec4& colour, bool& paint);
    // The colour a picture of this cache is painted with; none for any other texture.
    static std::optional<glm::vec4> ColourOf(const Engine::Texture* picture);
    // Once per frame: drops the pictures not asked for since the last call.
    static void Trim();
    // A channel as an 8-bit target stores it and a texture fetch reads it back.
    static float Stored8(float c);
    static glm::vec4 Stored8(const glm::vec4& c);
};

} // namespace Quorvel::Renderer
