#pragma once
// The parts of a target that placed pictures cover, as bands of whole rows, each reaching across
// the columns the pictures touch in its rows: the areas a draw of those pictures alone needs
// (Graphics::BlitAreas), far fewer pixels than their bounding box when they are turned.
#include "render/tasks/LayerBounds/LayerBounds.h"

#include <glm/glm.hpp>

#include <vector>

namespace Quorvel::Renderer {

class PictureBands {
public:
    // A placed picture's corners (LayerBounds::PlacedCorners).
    using Quad = LayerBounds::Corners;

    // At most `count` bands of `area` (x, y, width, height) holding every pixel whose centre one
    // of `pictures` covers, with a pixel of margin; rows no picture reaches are left out.
    static std::vector<glm::ivec4> Bands(const std::vector<Quad>& pictures, const glm::ivec4& area, int count);
};

} // namespace Quorvel::Renderer
