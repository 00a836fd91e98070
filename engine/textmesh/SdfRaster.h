#pragma once
// Turns an anti-aliased coverage raster into a signed distance field with a border of `padding`
// pixels: 0.5 (128) lies on the outline, 1 is `padding` pixels inside, 0 `padding` outside.
#include <cstdint>
#include <vector>

namespace Engine {

struct SdfImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // top row first
};

SdfImage CoverageToSdf(const std::vector<std::uint8_t>& coverage, int width, int height, int padding);

} // namespace Engine
