/*
 * Stores a rectangle as corner and size and derives the far edges on demand.
 */
#pragma once
// An axis-aligned rectangle in UI units: (x, y) is the lower-left corner, y grows upwards.
#include <glm/glm.hpp>

#include <algorithm>

namespace Engine::UI {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    static UiRect MinMax(glm::vec2 mn, glm::vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    // Strict comparisons: rectangles that only share an edge do not overlap, though Contains
    // counts edge points as inside.
    bool Overlaps(const UiRect& o) const {
        return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
    }
    UiRect Intersect(const UiRect& o) const {
        // The outer max stops a negative size: x spans 0 to 2 and 5 to 8 give mn 5, mx max(5, 2) =
        // 5, so width 0.
        const glm::vec2 mn = glm::max(Min(), o.Min()), mx = glm::max(mn, glm::min(Max(), o.Max()));
        return MinMax(mn, mx);
    }
    bool operator==(const UiRect&) const = default;
};

} // namespace Engine::UI
