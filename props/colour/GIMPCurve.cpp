/*
 * Evaluates one segment of a curve through neighbouring points and samples it into a line.
 * MakeGIMPCurve steps t from 0 to 1 and calls GetGIMPCurvePoint for each sample, so panels get the
 * same formula as single lookups.
 */
#include "props/colour/GIMPCurve.h"

#include "engine/log/Log.h"

#include <cmath>

#include <string>

namespace Quorvel::Colour {

namespace {
// Compares squared distance, so points closer than about 0.00001 count as the same.
bool Same(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}
// Two points with the same x (allowed: the panel only keeps points sorted) give no slope rather
// than an infinite one, which would turn the whole segment into NaN.
float Slope(float dy, float dx) { return std::abs(dx) < 1e-6f ? 0.0f : dy / dx; }
} // namespace

glm::vec2 GetGIMPCurvePoint(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4, float t, float hardness) {
    const float x0 = p2.x, y0 = p2.y, x3 = p3.x, y3 = p3.y;
    const float dx = x3 - x0, dy = y3 - y0;
    const bool noPrev = Same(p1, p2), noNext = Same(p3, p4);
    float y1 = 0.0f, y2 = 0.0f;
    if (noPrev && noNext) {
        // Inner points at one and two thirds of the rise make the cubic a straight line.
        y1 = y0 + dy / 3.0f;
        y2 = y0 + 2.0f * dy / 3.0f;
    } else if (noPrev) {
        // The tangent at p3 follows the chord from p2 to p4. With no tangent of its own, the start
        // takes y1 half-way between y0 and y2, so y2 has to be computed first.
        y2 = y3 - Slope(p4.y - y0, p4.x - x0) * dx / hardness;
        y1 = y0 + (y2 - y0) / 2.0f;
    } else if (noNext) {
        y1 = y0 + Slope(y3 - p1.y, x3 - p1.x) * dx / hardness;
        y2 = y3 + (y1 - y3) / 2.0f;
    } else {
        y1 = y0 + Slope(y3 - p1.y, x3 - p1.x) * dx / hardness;
        y2 = y3 - Slope(p4.y - y0, p4.x - x0) * dx / hardness;
    }
    const float u = 1.0f - t;
    return {x0 + dx * t, y0 * u * u * u + 3.0f * y1 * u * u * t + 3.0f * y2 * u * t * t + y3 * t * t * t};
}

bool MakeGIMPCurve(std::vector<glm::vec2>& line, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4, int segments,
                   int index, float hardness, const CurvePointTransform& transform) {
    // The last point written is index + segments, which must lie inside the list: 11 points hold
    // 10 segments from index 0 but not from 1. The sign tests come first because a negative value
    // would turn huge in the casts.
    if (segments < 1 || index < 0 || static_cast<size_t>(index) + static_cast<size_t>(segments) >= line.size()) {
        Engine::Log::Error("curve line: " + std::to_string(line.size()) + " points hold no " +
                           std::to_string(segments + 1) + " points from index " + std::to_string(index));
        return false;
    }
    for (int i = 0; i <= segments; ++i) {
        // t is exactly 0 and 1 at the two ends, so the segment's first and last samples land on p2
        // and p3 before any transform.
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        glm::vec2 p = GetGIMPCurvePoint(p1, p2, p3, p4, t, hardness);
        if (transform) p = transform(p);
        line[static_cast<size_t>(index + i)] = p;
    }
    return true;
}

} // namespace Quorvel::Colour
