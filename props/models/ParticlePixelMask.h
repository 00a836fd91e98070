#pragma once
// The emission mask of the alpha and luminosity particle emitters: the pixels of a picture whose
// alpha (or luminosity times alpha) reaches a threshold, as entries the simulation picks birth
// points from: the pixel's centre in the layer's plane (x -0.5 .. 0.5 across the width, y up in
// the same unit) and half its size.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

namespace Quorvel::Models {

class ParticlePixelMask {
public:
    enum class Kind { Alpha = 0, Luminosity = 1 };
    // `rgba`: w x h pixels, four bytes each, rows bottom first. Writes one entry per passing pixel
    // into the front of `entries` (resized to w x h) and answers how many.
    static int Scan(const std::vector<std::uint8_t>& rgba, int w, int h, Kind kind, float threshold,
                    std::vector<glm::vec4>& entries);
};

} // namespace Quorvel::Models
