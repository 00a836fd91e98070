#pragma once
// The solid slab that the extruder and the shatter prop make of a layer: the outline of the
// layer's opaque pixels traced and triangulated into front and back caps at half the depth on
// either side (colour 0, types Top|Normal and Bottom|Normal) joined by side walls along every
// outline (colour 1, types Top|Contour and Bottom|Contour); without a usable outline the unit
// square. The lists are the prop's own.
#include "props/mesh/QVBpath.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Engine {
class Texture2D;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Mesh {

struct SlabLists {
    std::optional<std::vector<glm::vec3>>& Vertices;
    std::vector<int>& VertsType;
    std::vector<std::int32_t>& Indices;
    std::vector<glm::vec2>& UVs;
    std::optional<std::vector<glm::vec4>>& Colors;
    std::int32_t& Width;
    std::int32_t& Height;
};

class SlabBuilder {
public:
    static constexpr int EdgeUnit = 10;

    // The capture size of a w x h source: the larger side bounded by Config::MAX_RES, or exactly
    // MAX_RES when `fitExactly` (2D text layers); the other side in proportion, truncated.
    static void CaptureSize(int w, int h, bool fitExactly, int& outW, int& outH);
    // Draws the layer once at high resolution, runs `build`, then returns to normal resolution
    // whatever happens in between. `what` names the prop in the log.
    static void AtHighResolution(Logic::Node* layer, const char* what, const std::function<void()>& build);
    // The layer's picture copied to the CPU at its capture size (all opaque when it cannot be read).
    static std::shared_ptr<Engine::Texture2D> Capture(Logic::Node* layer, const char* what);

    // Builds from a captured picture (rows bottom first) at `depth`.
    static void FromImage(const Engine::Texture2D& image, float depth, SlabLists out);
    static void Quad(float depth, SlabLists out);
    static void Path(const std::vector<Native::QVBpath::Curve>& curves, float depth, SlabLists out);
    // Moves the caps to a new depth; x and y stay.
    static void MoveCaps(std::vector<glm::vec3>& vertices, const std::vector<int>& types, float depth);
    // The largest triangle area a traced shape is refined to, from its picture's size.
    static float SubDetail(int width, int height);
};

} // namespace Quorvel::Mesh
