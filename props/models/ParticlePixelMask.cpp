/*
 * Lists the pixels of a picture that pass a threshold, packed at the front of `entries` in row
 * order, with the rest left zero. Sizes that are not positive and a buffer too short for them give
 * a count of 0.
 */
#include "props/models/ParticlePixelMask.h"

namespace Quorvel::Models {

int ParticlePixelMask::Scan(const std::vector<std::uint8_t>& rgba, int w, int h, Kind kind, float threshold,
                            std::vector<glm::vec4>& entries) {
    entries.assign(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), glm::vec4(0.0f));
    if (w <= 0 || h <= 0 || rgba.size() < entries.size() * 4) return 0;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h), aspect = fh / fw;
    const float half = 0.5f / fw;
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            const float a = static_cast<float>(p[3]) / 255.0f;
            const float luma = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f * a;
            // A fully transparent pixel is skipped even when the threshold is 0.
            if (a <= 0.0f || (kind == Kind::Alpha ? a : luma) < threshold) continue;
            // Y is scaled by the aspect to share x's unit: in a 4 x 2 picture, pixel (0,0) lands
            // at (-0.375, -0.125) with half size 0.125.
            entries[static_cast<size_t>(count++)] = glm::vec4((static_cast<float>(x) + 0.5f) / fw - 0.5f,
                                                              ((static_cast<float>(y) + 0.5f) / fh - 0.5f) * aspect,
                                                              half, half);
        }
    return count;
}

} // namespace Quorvel::Models
