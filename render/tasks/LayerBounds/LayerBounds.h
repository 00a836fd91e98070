#pragma once
// Where a layer's picture can be non-transparent, tracked while a draw walk records: a layer's
// target is cleared (nothing), drawn by its passes (a plain 2D transform places the picture in the
// bounding box of its quad; any other pass may draw anywhere) and, for a group, receives its
// children's pictures (the union of theirs). The blend into the parent then draws only that box:
// outside it the layer is transparent and the parent keeps its pixels.
//
// Areas are (x, y, width, height) in pixels of the layer's target, y from the bottom; none is the
// whole target (not known). Only walks that reset the record use it; anything else reads "whole".
// An empty area set for a layer means its target was just cleared.
#include <glm/glm.hpp>

#include <array>
#include <optional>

namespace Quorvel::Renderer {

class LayerBounds {
public:
    using Area = std::optional<glm::ivec4>;

    // Starts a walk's record (enabled) or turns the record off (every area reads "whole").
    static void Reset(bool enabled);
    static bool Enabled();
    static void Set(const void* layer, const Area& area);
    // Adds an area to what the layer's target already holds.
    static void Add(const void* layer, const Area& area);
    // Adds a picture composited by the plain "over", which keeps every transparent pixel black.
    static void AddOver(const void* layer, const Area& area);
    static Area Get(const void* layer);
    // Whether every transparent pixel of the layer's target is (0, 0, 0, 0): it was cleared in this
    // walk and has received nothing but plain "over" composites since.
    static bool TransparentIsBlack(const void* layer);
    // Whether the layer's target holds nothing but its clear to (0, 0, 0, 0) in this walk.
    static bool Clean(const void* layer);

    static Area Empty() { return glm::ivec4(0); }
    static Area Union(const Area& a, const Area& b);
    // The pixels of a width x height target whose centres a picture placed by `transMat` can cover
    // (the transform shaders' placement with `viewportRatio`), with a margin; none when the
    // placement is degenerate.
    static Area PlacedArea(const glm::mat4& transMat, glm::vec2 viewportRatio, int width, int height);
    // The corners of that picture in pixels of the target (x, y from the bottom left), in order
    // around it; none when the placement is degenerate.
    using Corners = std::array<glm::dvec2, 4>;
    static std::optional<Corners> PlacedCorners(const glm::mat4& transMat, glm::vec2 viewportRatio, int width,
                                                int height);
};

} // namespace Quorvel::Renderer
