/*
 * Collects path callbacks into the point list verts_, one contour at a time, and hands finished
 * contours to the tessellators. CloseContour does the handing over, from a close command or from
 * the next MoveTo, and EndRead then turns the gathered contours into triangles, normals and, if
 * asked for, boundary loops. BeginRead empties verts_ alone, so contours already handed over stay
 * with the tessellators.
 */
#include "props/text/extrudo/GlyphContourTesselator.h"

#include "props/text/extrudo/CubicBezierCurve.h"

namespace Halvane::Extrudo {

namespace {
const glm::vec3 kFaceNormal(0.0f, 0.0f, -1.0f);
// Compared with squared distances, so points closer than 0.00001 units count as one.
constexpr float kSamePointSq = 1e-10f;
} // namespace

GlyphContourTesselator::GlyphContourTesselator(double resolution, bool doCreateContours)
    : resolution_(resolution), doCreateContours_(doCreateContours) {}

void GlyphContourTesselator::BeginRead(int) { verts_.clear(); }

void GlyphContourTesselator::MoveTo(float x, float y) {
    CloseContour();
    verts_.emplace_back(x, y, 0.0f);
}

void GlyphContourTesselator::LineTo(float x, float y) {
    const glm::vec3 p(x, y, 0.0f);
    if (!verts_.empty()) {
        const glm::vec3 d = p - verts_.back();
        if (glm::dot(d, d) < kSamePointSq) return;
    }
    verts_.push_back(p);
}

void GlyphContourTesselator::Curve3(float x1, float y1, float x, float y) {
    const glm::vec3 p0 = lastPoint(), q(x1, y1, 0.0f), e(x, y, 0.0f);
    // Raises the quadratic to the same curve as a cubic: each control point lies two thirds of the
    // way from an end point to q. With p0 (0,0), q (3,3) and e (6,0) they become (2,2) and (4,2).
    constexpr float k = 0.6666667f;
    const glm::vec3 c1 = p0 + (q - p0) * k, c2 = e + (q - e) * k;
    Curve4(c1.x, c1.y, c2.x, c2.y, x, y);
}

void GlyphContourTesselator::Curve4(float x1, float y1, float x2, float y2, float x, float y) {
    const CubicBezierCurve curve({lastPoint(), {x1, y1, 0.0f}, {x2, y2, 0.0f}, {x, y, 0.0f}});
    if (!verts_.empty()) verts_.pop_back(); // the flattened run starts with that same point
    const auto points = curve.Flatten(resolution_);
    verts_.insert(verts_.end(), points.begin(), points.end());
}

void GlyphContourTesselator::CloseContour() {
    // Drops a last point that repeats the first, as the contour is implicitly closed; fewer than
    // three points enclose nothing and are discarded.
    if (verts_.size() > 2) {
        const glm::vec3 d = verts_.front() - verts_.back();
        if (glm::dot(d, d) < kSamePointSq) verts_.pop_back();
    }
    if (verts_.size() > 2) {
        tess_.AddContour(verts_, ContourOrientation::Original);
        if (doCreateContours_) outLine_.AddContour(verts_, ContourOrientation::Original);
    }
    verts_ = {};
}

void GlyphContourTesselator::EndRead() {
    if (doCreateContours_) {
        outLine_.Tessellate(WindingRules::NonZero, ElementType::BoundaryContours, kFaceNormal);
        const auto& v = outLine_.Vertices();
        const auto& e = outLine_.Elements();
        // Elements come in pairs of start and count: 0,4,4,3 means vertices 0 to 3, then 4 to 6.
        for (size_t i = 0; i + 1 < e.size(); i += 2) {
            const auto first = v.begin() + e[i];
            Contours.emplace_back(std::vector<glm::vec3>(first, first + e[i + 1]), outLine_.Normal());
        }
    }
    tess_.Tessellate(WindingRules::NonZero, ElementType::Polygons, kFaceNormal);
    normals_.assign(tess_.Vertices().size(), kFaceNormal);
}

} // namespace Halvane::Extrudo
