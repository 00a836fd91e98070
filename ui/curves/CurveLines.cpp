/*
 * Computes the polyline of a curve segment and carries points between the screen and a line
 * renderer's own space. The Make functions share the Fits check and fill a list the caller has
 * already sized, so several segments can sit in one list at different indices. SetScreenPoints
 * then hands the list to a renderer, and ScreenPoints maps it back.
 */
#include "ui/curves/CurveLines.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLineRenderer.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

namespace {
float Lerp(float a, float b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}
} // namespace

bool CurveLines::Fits(const std::vector<glm::vec2>& points, int segments, int index) {
    // A segment count of 60 needs 61 points from the index on. Refusing zero segments also
    // protects the divisions by the count.
    return segments >= 1 && index >= 0 && index + segments + 1 <= static_cast<int>(points.size());
}

bool CurveLines::MakeHoldCurve(std::vector<glm::vec2>& points, glm::vec2 p0, glm::vec2 p1, int segments, int index) {
    if (!Fits(points, segments, index)) return false;
    const int c = segments + 1;
    // With fewer than three segments there is no flat run, only the jump.
    const float span = segments > 2 ? static_cast<float>(segments - 2) : 1.0f;
    // With 60 segments k runs from 0 to 58 over a span of 58, so the flat run reaches p1.x while
    // still at p0.y.
    for (int k = 0; k <= c - 3; ++k) points[index + k] = {Lerp(p0.x, p1.x, k / span), p0.y};
    // With 60 segments the last two points, k 59 and 60, both land on p1, as Lerp clamps k * 0.5
    // to 1; the jump is therefore vertical.
    for (int k = std::max(0, c - 2); k < c; ++k) points[index + k] = {p1.x, Lerp(p0.y, p1.y, k * 0.5f)};
    return true;
}

bool CurveLines::MakeInterpolationCurve(std::vector<glm::vec2>& points, glm::vec2 p0, glm::vec2 p1, int segments,
                                        int index, EInterpolation interpolation, EEasing easing, float px, float py) {
    if (!Fits(points, segments, index)) return false;
    for (int k = 0; k <= segments; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(segments);
        // The easing table returns t itself for Linear; the segment is a straight lerp then.
        const float y = interpolation == EInterpolation::Linear
                            ? Lerp(p0.y, p1.y, t)
                            : Easing::Get(p0.y, p1.y, t, interpolation, easing, px, py);
        // Only y is eased; x advances evenly, so equal steps in the list are equal steps in time.
        points[index + k] = {Lerp(p0.x, p1.x, t), y};
    }
    return true;
}

bool CurveLines::MakeCPCurve(std::vector<glm::vec2>& points, glm::vec2 a1, glm::vec2 c1, glm::vec2 a2, glm::vec2 c2,
                             int segments, int index) {
    if (!Fits(points, segments, index)) return false;
    for (int k = 0; k <= segments; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(segments);
        const float u = 1.0f - t;
        // The four weights sum to 1, and the curve meets a1 at t = 0 and a2 at t = 1.
        points[index + k] = u * u * u * a1 + 3.0f * u * u * t * c1 + 3.0f * u * t * t * c2 + t * t * t * a2;
    }
    return true;
}

std::vector<glm::vec2> CurveLines::Straight(glm::vec2 a, glm::vec2 b) {
    std::vector<glm::vec2> pts(Segments + 1);
    // The points lie on the line but crowd towards its ends: t = 0.25 is only about 0.16 of the
    // way.
    MakeCPCurve(pts, a, a, b, b, Segments, 0);
    return pts;
}

void CurveLines::SetScreenPoints(Engine::UI::UiLineRenderer* line, const std::vector<glm::vec2>& screen) {
    if (!line) return;
    // One transform for the whole list: the line's plane faces the screen, so the 2D part of
    // its matrix maps it (as RectTransform::ScreenToLocal does per point).
    const glm::mat4 m = Engine::UI::RectOf(line->Owner())->LocalToWorld();
    const glm::mat2 a{glm::vec2(m[0]), glm::vec2(m[1])};
    const float det = glm::determinant(a);
    // A collapsed or non-finite transform has no usable inverse; the points then pass through
    // unchanged.
    const bool invertible = std::isfinite(det) && std::fabs(det) >= 1e-12f;
    const glm::mat2 inv = invertible ? glm::inverse(a) : glm::mat2(1.0f);
    const glm::vec2 origin = invertible ? glm::vec2(m[3]) : glm::vec2(0.0f);
    std::vector<glm::vec2> local(screen.size());
    // The origin goes first, because the 2x2 inverse undoes only rotation and scale.
    for (size_t i = 0; i < screen.size(); ++i) local[i] = inv * (screen[i] - origin);
    line->SetPositions(std::move(local));
}

std::vector<glm::vec2> CurveLines::ScreenPoints(const Engine::UI::UiLineRenderer* line) {
    std::vector<glm::vec2> out;
    if (!line) return out;
    const glm::mat4 m = Engine::UI::RectOf(line->Owner())->LocalToWorld();
    out.reserve(line->Positions().size());
    for (glm::vec2 p : line->Positions()) out.push_back(glm::vec2(m * glm::vec4(p, 0.0f, 1.0f)));
    return out;
}

} // namespace Quorvel::UI
