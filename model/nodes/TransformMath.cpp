#include "model/nodes/TransformMath.h"

#include "core/Util.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data::TransformMath {

glm::mat4 Translate(float x, float y, float z) {
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(x, y, z, 1.0f);
    return m;
}

glm::mat4 RotateZ(float deg) {
    const float rad = deg * DEG2RAD;
    const float c = std::cos(rad), s = std::sin(rad);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(c, s, 0.0f, 0.0f);
    m[1] = glm::vec4(-s, c, 0.0f, 0.0f);
    return m;
}

glm::mat4 Scale(float x, float y, float z) {
    glm::mat4 m(1.0f);
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
    return m;
}

glm::vec2 ViewportFixRatio(glm::vec2 widgetSize, const glm::vec2* scale) {
    const float len = glm::length(widgetSize);
    glm::vec2 n = len <= 1e-5f ? glm::vec2(0.0f) : widgetSize / len;
    if (scale) n = glm::vec2(n.x * scale->x, n.y * scale->y);
    const float nlen = glm::length(n);
    return nlen <= 1e-5f ? glm::vec2(0.0f) : n / nlen;
}

float PathAngle(glm::vec2 normal) {
    const glm::vec2 up(0.0f, 1.0f);
    const float denom = glm::length(up) * glm::length(normal);
    float alpha = 0.0f;
    if (!(denom < 1e-15f)) {
        const float cosA = std::clamp(glm::dot(up, normal) / denom, -1.0f, 1.0f);
        alpha = std::acos(cosA) / DEG2RAD;
    }
    if (normal.x < -1.4e-45f) alpha = 360.0f - alpha;
    return alpha;
}

glm::mat4 LocalMatrix(const LocalInputs& in) {
    const glm::vec2& r = in.ratio;
    const glm::vec2 u(r.x * (in.position.x - 0.5f), r.y * (in.position.y - 0.5f));
    const glm::vec2 v(r.x * (in.pivot.x - 0.5f), r.y * (in.pivot.y - 0.5f));
    glm::mat4 a(1.0f), b(1.0f);
    if (in.hasPath) {
        a = Translate(-r.x * in.pathPoint.x, -r.y * in.pathPoint.y);
        if (in.warpDir) b = RotateZ(PathAngle(in.pathNormal) + 90.0f);
    }
    const glm::mat4 rs = RotateZ(-in.rotation) * Scale(1.0f / in.scale.x, 1.0f / in.scale.y, 1.0f);
    return b * Translate(v.x, v.y) * rs * Translate(-v.x, -v.y) * Translate(-u.x, -u.y) * a;
}

static glm::mat4 RotateAxis(int axis, float deg) {
    const float rad = deg * DEG2RAD;
    const float c = std::cos(rad), s = std::sin(rad);
    glm::mat4 m(1.0f);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m[i][i] = c;
    m[i][j] = s;
    m[j][i] = -s;
    m[j][j] = c;
    return m;
}

glm::mat4 LocalMatrix3D(glm::vec3 position, glm::vec3 rotationTurns, glm::vec3 scale, glm::vec3 pivot) {
    const glm::vec3 deg = rotationTurns * 360.0f;
    // z acts first, then x, then y.
    const glm::mat4 rot = RotateAxis(1, deg.y) * RotateAxis(0, deg.x) * RotateAxis(2, deg.z);
    return Translate(position.x, position.y, position.z) * rot * Scale(scale.x, scale.y, scale.z) *
           Translate(pivot.x, pivot.y, pivot.z);
}

glm::vec2 Rotate(glm::vec2 p, float deg) { return Util::Rotate(p, deg * DEG2RAD); }

glm::vec2 DeNormScreen(glm::vec2 v, glm::vec2 viewportSize) { return {v.x * viewportSize.x, v.y * viewportSize.y}; }

float SafeInv(float x) { return std::fabs(x) < 0.001f ? 999.99994f : 1.0f / x; }

glm::vec2 PointStep::Forward(glm::vec2 x) const {
    const glm::vec2 d = x - center - pivot;
    const glm::vec2 e(d.x * scale.x, d.y * scale.y);
    return pivot + Rotate(e, rotation) + center + position;
}

glm::vec2 PointStep::Inverse(glm::vec2 x) const {
    const glm::vec2 a = Rotate(x - position - center - pivot, -rotation);
    const glm::vec2 e(a.x * SafeInv(scale.x), a.y * SafeInv(scale.y));
    return pivot + e + center;
}

} // namespace Quorvel::Data::TransformMath
