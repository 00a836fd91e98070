#include "model/nodes/PathEval.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace Quorvel::Logic::PathEval {

namespace {

using Cubic = std::array<glm::vec2, 4>;

glm::vec2 Point(const Cubic& c, float u) {
    const float v = 1.0f - u;
    return v * v * v * c[0] + 3.0f * v * v * u * c[1] + 3.0f * v * u * u * c[2] + u * u * u * c[3];
}

glm::vec2 Derivative(const Cubic& c, float u) {
    const float v = 1.0f - u;
    return 3.0f * v * v * (c[1] - c[0]) + 6.0f * v * u * (c[2] - c[1]) + 3.0f * u * u * (c[3] - c[2]);
}

float LengthRec(const Cubic& c, float precision, int depth) {
    const float chord = glm::length(c[3] - c[0]);
    const float poly = glm::length(c[1] - c[0]) + glm::length(c[2] - c[1]) + glm::length(c[3] - c[2]);
    if (poly - chord <= precision || depth >= 16) return (chord + poly) * 0.5f;
    // de Casteljau split at the middle.
    const glm::vec2 a = (c[0] + c[1]) * 0.5f, b = (c[1] + c[2]) * 0.5f, d = (c[2] + c[3]) * 0.5f;
    const glm::vec2 e = (a + b) * 0.5f, f = (b + d) * 0.5f, m = (e + f) * 0.5f;
    return LengthRec({c[0], a, e, m}, precision * 0.5f, depth + 1) +
           LengthRec({m, f, d, c[3]}, precision * 0.5f, depth + 1);
}

std::vector<Cubic> Cubics(const std::vector<PathSegment>& s, bool closed) {
    std::vector<Cubic> out;
    const size_t n = s.size();
    for (size_t i = 0; i + 1 < n; ++i) out.push_back({s[i].P0, s[i].P1, s[i].P2, s[i + 1].P0});
    if (closed && n > 0) out.push_back({s[n - 1].P0, s[n - 1].P1, s[n - 1].P2, s[0].P0});
    return out;
}

} // namespace

float CubicLength(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float precision) {
    return LengthRec({p0, p1, p2, p3}, precision, 0);
}

glm::vec2 EvalPath(const std::vector<PathSegment>& segments, bool closed, float t, glm::vec2& normal,
                   glm::vec2& tangent) {
    normal = tangent = glm::vec2(0.0f);
    const auto cubics = Cubics(segments, closed);
    if (cubics.empty()) return segments.empty() ? glm::vec2(0.0f) : segments[0].P0;

    bool straight = false;
    if (segments.size() == 2) {
        const auto& a = segments[0];
        const auto& b = segments[1];
        straight = glm::length(a.P1 - a.P0) < 0.0001f && glm::length(a.P2 - b.P0) < 0.0001f &&
                   glm::length(b.P1 - b.P0) < 0.0001f && glm::length(b.P2 - a.P0) < 0.0001f;
    }

    std::vector<float> lengths;
    float total = 0.0f;
    for (const auto& c : cubics) {
        lengths.push_back(CubicLength(c[0], c[1], c[2], c[3]));
        total += lengths.back();
    }
    const float target = t * total;
    size_t index = cubics.size() - 1;
    float u = 1.0f;
    float before = 0.0f;
    for (size_t i = 0; i < cubics.size(); ++i) {
        if (before + lengths[i] > target) {
            index = i;
            u = (target - before) / lengths[i];
            break;
        }
        before += lengths[i];
    }
    const Cubic& c = cubics[index];
    glm::vec2 point = Point(c, u);
    glm::vec2 d = Derivative(c, u);
    if (glm::length(d) < 1e-12f) {
        const float du = u < 0.5f ? 0.001f : -0.001f;
        d = (Point(c, u + du) - point) * (du > 0.0f ? 1.0f : -1.0f);
    }
    const float len = glm::length(d);
    if (len > 0.0f) {
        tangent = d / len;
        normal = glm::vec2(-tangent.y, tangent.x);
    }
    if (straight) point = segments[0].P0 + (segments[1].P0 - segments[0].P0) * std::clamp(t, 0.0f, 1.0f);
    return point;
}

} // namespace Quorvel::Logic::PathEval
