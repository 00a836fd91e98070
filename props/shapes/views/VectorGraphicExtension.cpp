/*
 * Samples, evaluates and trims paths of cubic Bezier segments. SamplePath and TrimPath first
 * expand the contour into cubics with one length each, then walk both lists in step, so entry i of
 * one belongs to entry i of the other. A sample records a cubic index and a curve parameter, which
 * lets ReSamplePath place the same samples on another contour without measuring it. EvalPath
 * converts the anchors and leaves the evaluation to Logic::PathEval.
 */
#include "props/shapes/views/VectorGraphicExtension.h"

#include "model/nodes/PathEval.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Quorvel::Shapes {

namespace {

// The lengths are replaced but the cubics are appended, so the caller's cubics must start empty
// for the two lists to line up.
float TotalLength(const BezierContour& contour, std::vector<float>& lengths, std::vector<BezierSegment>& cubics) {
    lengths = VectorGraphicExtension::SegmentsLengths(contour.Segments, contour.Closed,
                                                      VectorGraphicExtension::kPrecision, cubics);
    return std::accumulate(lengths.begin(), lengths.end(), 0.0f);
}

} // namespace

std::vector<float> VectorGraphicExtension::SegmentsLengths(const std::vector<BezierPathSegment>& segments, bool closed,
                                                           float precision, std::vector<BezierSegment>& cubics) {
    // The cubic enumeration yields no cubic for an empty open contour instead of a negative count.
    const auto own = Bezier::Cubics(BezierContour{segments, closed});
    std::vector<float> lengths;
    lengths.reserve(own.size());
    for (const auto& c : own) {
        lengths.push_back(Logic::PathEval::CubicLength(c.P0, c.P1, c.P2, c.P3, precision));
        cubics.push_back(c);
    }
    return lengths;
}

std::vector<PathSample> VectorGraphicExtension::SamplePath(int count, const BezierContour& contour) {
    std::vector<float> lengths;
    std::vector<BezierSegment> cubics;
    const float total = TotalLength(contour, lengths, cubics);
    std::vector<PathSample> samples;
    if (cubics.empty()) return samples;
    const float spacing = total / static_cast<float>(count);
    for (size_t i = 0; i < cubics.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // A joint is emitted once, as the start of the following cubic; only the last cubic's end
        // is added after the loop.
        samples.emplace_back(cubics[i].P0, index, 0.0f);
        const float k = lengths[i] / spacing;
        if (k < 2.0f) continue; // also when k is not a number: nothing between the ends
        // Steps are even in the curve parameter, not in length. One cubic of length 10 with count
        // 5 has spacing 2 and k = 5, giving u = 0.2, 0.4 and 0.6: five samples with both ends.
        for (int c = 1; static_cast<float>(c) < k - 1.0f; ++c) {
            const float u = static_cast<float>(c) / k;
            samples.emplace_back(Bezier::Eval(cubics[i], u), index, u);
        }
    }
    samples.emplace_back(cubics.back().P3, static_cast<std::int32_t>(cubics.size() - 1), 1.0f);
    return samples;
}

std::vector<glm::vec2> VectorGraphicExtension::ReSamplePath(const std::vector<PathSample>& samples,
                                                            const BezierContour& contour) {
    const auto cubics = Bezier::Cubics(contour);
    std::vector<glm::vec2> points;
    points.reserve(samples.size());
    for (const auto& s : samples) {
        // Samples whose cubic does not exist in this contour are dropped, so the result can be
        // shorter than the input.
        if (s.Index < 0 || static_cast<size_t>(s.Index) >= cubics.size()) continue;
        points.push_back(Bezier::Eval(cubics[static_cast<size_t>(s.Index)], s.T));
    }
    return points;
}

glm::vec2 VectorGraphicExtension::EvalPath(float t, const BezierContour& contour, glm::vec2& normal,
                                           glm::vec2& tangent) {
    std::vector<Logic::PathEval::PathSegment> segments;
    segments.reserve(contour.Segments.size());
    for (const auto& s : contour.Segments) segments.push_back({s.P0, s.P1, s.P2});
    return Logic::PathEval::EvalPath(segments, contour.Closed, t, normal, tangent);
}

BezierContour VectorGraphicExtension::TrimPath(float start, float end, const BezierContour& contour) {
    std::vector<float> lengths;
    std::vector<BezierSegment> cubics;
    const float total = TotalLength(contour, lengths, cubics);
    const float startLen = start * total, endLen = end * total;
    std::vector<BezierSegment> kept;
    int splitIndex = -1;
    float pieceLength = 0.0f;
    float before = 0.0f;
    for (size_t i = 0; i < cubics.size(); ++i) {
        const float li = lengths[i];
        const float after = before + li;
        if (after < startLen) {
            before = after;
            continue;
        }
        if (before < startLen) {
            // f is the share of the cubic's length past the start, used directly as a curve
            // parameter. Length 10 trimmed from 0.2 to 0.6 gives f = 0.8, a split at 0.2 and a
            // tail of length 8.
            const float f = std::clamp((after - startLen) / li, 0.0f, 1.0f);
            BezierSegment first, second;
            Bezier::Split(cubics[i], 1.0f - f, first, second);
            kept.push_back(second);
            splitIndex = static_cast<int>(i);
            pieceLength = f * li;
        } else {
            kept.push_back(cubics[i]);
        }
        if (after > endLen) {
            // When both cuts fall in one cubic, the second splits the remaining tail and must be
            // measured against it: above, r = (10 - 6) / 8 = 0.5 keeps lengths 2 to 6.
            if (static_cast<int>(i) != splitIndex) pieceLength = li;
            const float r = (after - endLen) / pieceLength;
            const float u = r >= 0.0f ? 1.0f - std::min(r, 1.0f) : 1.0f;
            BezierSegment first, second;
            Bezier::Split(kept.back(), u, first, second);
            kept.back() = first;
            break;
        }
        before = after;
    }

    BezierContour out;
    out.Closed = false;
    for (size_t k = 0; k < kept.size(); ++k) {
        const auto& c = kept[k];
        out.Segments.push_back({c.P0, c.P1, c.P2});
        if (k + 1 < kept.size() && kept[k + 1].P0 != c.P3) out.Segments.push_back({c.P3, c.P3, kept[k + 1].P0});
    }
    // An open contour needs one anchor more than it has cubics; this one carries the final end
    // point.
    if (!kept.empty()) out.Segments.push_back({kept.back().P3, kept.back().P3, kept.back().P3});
    return out;
}

float VectorGraphicExtension::AdaptiveQuadraticApproxSplitPoint(const BezierSegment& segment, float precision) {
    // d is the cubic's u^3 coefficient, zero when the curve is already quadratic; a positive
    // precision then yields infinity, so the result is not confined to 0..1.
    const glm::vec2 d = segment.P3 - 3.0f * segment.P2 + 3.0f * segment.P1 - segment.P0;
    return std::pow(precision * 10.392305f / (glm::length(d) * 0.5f), 1.0f / 3.0f);
}

} // namespace Quorvel::Shapes
