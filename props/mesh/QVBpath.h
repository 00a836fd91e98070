#pragma once
// Bitmap outline tracing: the alpha (or, for 3-channel images, the grey level) of a CPU image at
// threshold 0.5 traced into closed curves, each with its sign ('+' outer, '-' hole).
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Texture2D;
}
namespace Quorvel::Data {
class NData;
class PPath;
} // namespace Quorvel::Data

namespace Quorvel::Native {

class QVBpath {
public:
    struct Segment {
        bool Corner = false; // a corner: straight to C[1], then to C[2]; else a cubic C[0], C[1], C[2]
        glm::dvec2 C[3];
    };
    struct Curve {
        int count = 0; // number of segments
        double area = 0.0;
        char sign = '+';
        int width = 0, height = 0; // the traced image's size
        glm::dvec2 start{0.0};
        std::vector<Segment> segments;
        // Points along the outline every `unit` pixels of arc length from its start.
        std::vector<glm::vec2> SamplePoints(float unit) const;
        // The outline as a closed path parameter "_shape_path" of `prop` (curve style), in the
        // path's own coordinates: the image centre at the origin, one unit across its width, y
        // up. A corner gives two straight stretches, a cubic one Bezier segment.
        std::shared_ptr<Data::PPath> ToPPath(Data::NData* prop, int imageWidth, int imageHeight) const;
    };

    // RGBA8 (alpha last) or RGB8 pixels, rows bottom to top. The despeckle size passed to the
    // tracer is min(width, height) / 15 whatever `turdsize` says. Empty when nothing is traced.
    static std::vector<Curve> GenerateOutline(const std::uint8_t* pixels, int width, int height, int channels,
                                              int turdsize, int turnpolicy, double alphamax, int opticurve,
                                              double opttolerance);
    static std::vector<Curve> GenerateOutline(const Engine::Texture2D& texture, int turdsize, int turnpolicy,
                                              double alphamax, int opticurve, double opttolerance);
};

} // namespace Quorvel::Native
