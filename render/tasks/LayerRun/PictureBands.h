#pragma once
// The parts of a target that placed pictures cover, as bands of whole rows, each reaching across
// the columns the pictures touch in its rows: the areas a draw of those pictures alone needs
// (Graphics::BlitAreas), far fewer pixels than their bounding box when they are turned; less
// the pixels later draws replace whatever they hold.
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

    // Pixels a later draw replaces whatever they hold: those of `area` (x, y, width, height)
    // whose centres `outline` covers.
    struct Cover {
        Quad outline;
        glm::ivec4 area;
    };
    // The disjoint `bands` less the pixels of each whose rows a cover holds across: a pixel is
    // taken out only with a quarter pixel of margin inside the outline, far beyond any rounding of
    // the shader's placement. Disjoint rectangles again, in the bands' order.
    static std::vector<glm::ivec4> Uncovered(const std::vector<glm::ivec4>& bands, const std::vector<Cover>& covers);
    // The disjoint `bands` parted as Uncovered parts them: the pixels taken out are added to
    // `held`, the rest to `left`.
    static void Split(const std::vector<glm::ivec4>& bands, const std::vector<Cover>& covers,
                      std::vector<glm::ivec4>& held, std::vector<glm::ivec4>& left);
};

} // namespace Quorvel::Renderer
