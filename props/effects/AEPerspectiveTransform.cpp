/*
 * Builds a projective matrix from four corner parameters, derives a second matrix from it, and
 * passes both to the shader as float arrays before the blit.
 */
#include "props/effects/AEPerspectiveTransform.h"

#include "props/effects/AEParamRead.h"

#include <cmath>

namespace Quorvel::AE {

void AEPerspectiveTransform::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

// The matrix is stored row by row and sends (0,0), (0,1), (1,0) and (1,1) to point0 to point3,
// after dividing by g*u + h*v + 1. For a parallelogram sx and sy are 0, so g and h vanish and the
// mapping is affine. The fallback corners give o = 0, r = 1 and the identity.
AEPerspectiveTransform::Mat3 AEPerspectiveTransform::CalcHomographyMatrix() const {
    using ParamRead::Vec2;
    const glm::vec2 p0 = Vec2(de_, "point0", glm::vec2(0, 0)), p1 = Vec2(de_, "point1", glm::vec2(0, 1));
    const glm::vec2 p2 = Vec2(de_, "point2", glm::vec2(1, 0)), p3 = Vec2(de_, "point3", glm::vec2(1, 1));
    const float sx = p0.x - p1.x - p2.x + p3.x;
    const float sy = p0.y - p1.y - p2.y + p3.y;
    const float o = (p2.x - p3.x) * (p1.y - p3.y);
    const float r = (p1.x - p3.x) * (p2.y - p3.y);
    const float g = (sx * (p1.y - p3.y) - (p1.x - p3.x) * sy) / (o - r);
    const float h = (sx * (p2.y - p3.y) - (p2.x - p3.x) * sy) / (r - o);
    // Corners on one line make o equal r, and the divisions then give infinity or NaN, which must
    // not reach the shader.
    if (!std::isfinite(g) || !std::isfinite(h)) return Mat3{}; // o == r: no homography
    return Mat3{p2.x - p0.x + g * p2.x,
                p1.x - p0.x + h * p1.x,
                p0.x,
                p2.y - p0.y + g * p2.y,
                p1.y - p0.y + h * p1.y,
                p0.y,
                g,
                h,
                1.0f};
}

AEPerspectiveTransform::Mat3 AEPerspectiveTransform::CalcInverseMatrix(const Mat3& m) {
    // m[8] is not read: the terms below take it as 1, the value CalcHomographyMatrix stores for
    // usable corners.
    const float a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7];
    const float det = a * e + b * f * g + c * d * h - c * e * g - b * d - a * f * h;
    Mat3 out{e - f * h,     c * h - b,     b * f - c * e, f * g - d,    a - c * g,
             c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
    for (float& v : out) v *= det;
    return out;
}

void AEPerspectiveTransform::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                                    const Engine::RenderTargetIdentifier& target, bool) {
    const Mat3 h = CalcHomographyMatrix();
    const Mat3 inv = CalcInverseMatrix(h);
    cmd.SetGlobalFloatArray("_homography_mat", std::vector<float>(h.begin(), h.end()));
    cmd.SetGlobalFloatArray("_invHomography_mat", std::vector<float>(inv.begin(), inv.end()));
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
