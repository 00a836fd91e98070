#pragma once
// The per-frame record of one 3D text: per glyph record its index, mesh bounds, animation
// transform (in the glyph's own space, applied before its placement) and colour multiplier.
// Built afresh for every drawn frame and dropped after it.
#include "props/text/extrudo/TransForQV.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace Quorvel::Data {

struct TextInfo3D {
    std::vector<std::int32_t> Characters;
    std::vector<std::vector<std::int32_t>> Words; // left empty
    std::vector<std::vector<std::int32_t>> Lines; // left empty
    std::vector<Halvane::Extrudo::GlyphBox> Bounds;
    std::vector<glm::mat4> Mats;
    std::vector<glm::vec4> Colors;
};

} // namespace Quorvel::Data
