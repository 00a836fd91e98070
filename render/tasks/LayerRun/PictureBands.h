#pragma once
// The parts of a target that placed pictures cover, as bands of whole rows, each reaching across
// the columns the pictures touch in its rows: the areas a draw of those pictures alone needs
// (Graphics::BlitAreas), far fewer pixels than their bounding box when they are turned.
#include <glm/glm.hpp>

#include <array>
#include <optional>
#include <vector>

namespace Quorvel::Renderer {

class PictureBands {
public:
    // A placed picture's corners in pixels of the target (x, y from the bottom left), in order
    // around it.
    using Quad = std::array<glm::dvec2, 4>;

    // The corners of the picture the transform shaders place by `transMat` with `viewportRatio`
    // in a width x height target; none when the placement is degenerate.
    static std::optional<Quad> Corners(const glm::mat4& transMat, glm::vec2 viewportRatio, int width, int height);
    // At most `count` bands of `area` (x, y, width, height) holding every pixel whose centre one
    // of `pictures` covers, with a pixel of margin; rows no picture reaches are left out.
    static std::vector<glm::ivec4> Bands(const std::vector<Quad>& pictures, const glm::ivec4& area, int count);
};

} // namespace Quorvel::Renderer
