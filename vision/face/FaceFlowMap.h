#pragma once
// The face reshape's flow picture on the processor: RGBA 8-bit texels, row 0 at normalised y 0.
// The neutral texel (128, 128, 0, 255) moves nothing; brush strokes pull texels towards the
// encoding (d * s + 0.5, 0, 1) of their direction d and strength s.
#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace Quorvel::Data {

class FaceFlowMap {
public:
    // Width and height of the flow picture for media of w x h: long side 512, the other in proportion.
    static void SizeFor(int mediaW, int mediaH, int& w, int& h);

    void Resize(int w, int h);
    int Width() const { return w_; }
    int Height() const { return h_; }
    std::vector<std::uint8_t>& Texels() { return texels_; }
    const std::vector<std::uint8_t>& Texels() const { return texels_; }
    const std::uint8_t* Texel(int x, int y) const { return &texels_[(static_cast<size_t>(y) * w_ + x) * 4]; }

    void FillNeutral();
    // A stroke from landmark p along v: centred strokes run from p - v to p + v (strongest in the
    // middle), forward ones from p to p + v (strongest at the start). r: disc radius, s: strength.
    void Stroke(glm::vec2 p, glm::vec2 v, float r, float s, bool centred);
    // One disc at normalised (x, y), radius r (fraction of the long side), strength s, direction d.
    void Disc(glm::vec2 at, float r, float s, glm::vec2 d);

private:
    int w_ = 0, h_ = 0;
    std::vector<std::uint8_t> texels_;
};

} // namespace Quorvel::Data
