#pragma once
// Stateless helpers over Bezier contours: per-cubic arc lengths, evenly spaced samples and their
// re-evaluation, evaluation at a fraction of the whole length, and trimming to a sub-range.
// Inside a cubic, length fractions are used directly as the curve parameter (no arc-length
// reparameterisation), which is what every caller relies on.
#include "props/shapes/views/PathSample.h"
#include "props/shapes/views/VectorGeometry.h"

#include <vector>

namespace Quorvel::Shapes {

class VectorGraphicExtension {
public:
    // The precision every path walk measures with.
    static constexpr float kPrecision = 0.001f;

    // Arc lengths of the contour's cubic segments (n - 1 for n open anchors, n closed), each
    // cubic appended to `cubics`. An open contour without anchors has no cubic.
    static std::vector<float> SegmentsLengths(const std::vector<BezierPathSegment>& segments, bool closed,
                                              float precision, std::vector<BezierSegment>& cubics);
    // Samples about L / count apart, restarted at every cubic, then the contour's end point.
    static std::vector<PathSample> SamplePath(int count, const BezierContour& contour);
    // The samples' (segment, parameter) evaluated on a contour with the same number of cubics;
    // samples whose segment the contour lacks are left out.
    static std::vector<glm::vec2> ReSamplePath(const std::vector<PathSample>& samples, const BezierContour& contour);
    // The point at fraction t of the length, with the unit tangent and its counter-clockwise normal.
    static glm::vec2 EvalPath(float t, const BezierContour& contour, glm::vec2& normal, glm::vec2& tangent);
    // The part between the fractions start and end of the length, always open.
    static BezierContour TrimPath(float start, float end, const BezierContour& contour);
    // The parameter up to which one quadratic approximates the cubic within `precision`.
    static float AdaptiveQuadraticApproxSplitPoint(const BezierSegment& segment, float precision);
};

} // namespace Quorvel::Shapes
