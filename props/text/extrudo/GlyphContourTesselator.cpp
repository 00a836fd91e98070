#include "props/text/extrudo/GlyphContourTesselator.h"

#include "props/text/extrudo/CubicBezierCurve.h"

namespace Halvane::Extrudo {

namespace {
const glm::vec3 kFaceNormal(0.0f, 0.0f, -1.0f);
constexpr float kSamePointSq = 1e-10f;
} // namespace

GlyphContourTesselator::GlyphContourTesselator(double resolution, bool doCreateContours)
    : _resolution(resolution), _doCreateContours(doCreateContours) {}

void GlyphContourTesselator::BeginRead(int) { _verts.clear(); }

void GlyphContourTesselator::MoveTo(float x, float y) {
    CloseContour();
    _verts.emplace_back(x, y, 0.0f);
}

void GlyphContourTesselator::LineTo(float x, float y) {
    const glm::vec3 p(x, y, 0.0f);
    if (!_verts.empty()) {
        const glm::vec3 d = p - _verts.back();
        if (glm::dot(d, d) < kSamePointSq) return;
    }
    _verts.push_back(p);
}

void GlyphContourTesselator::Curve3(float x1, float y1, float x, float y) {
    const glm::vec3 p0 = lastPoint(), q(x1, y1, 0.0f), e(x, y, 0.0f);
    constexpr float k = 0.6666667f;
    const glm::vec3 c1 = p0 + (q - p0) * k, c2 = e + (q - e) * k;
    Curve4(c1.x, c1.y, c2.x, c2.y, x, y);
}

void GlyphContourTesselator::Curve4(float x1, float y1, float x2, float y2, float x, float y) {
    const CubicBezierCurve curve({lastPoint(), {x1, y1, 0.0f}, {x2, y2, 0.0f}, {x, y, 0.0f}});
    if (!_verts.empty()) _verts.pop_back(); // the flattened run starts with that same point
    const auto points = curve.Flatten(_resolution);
    _verts.insert(_verts.end(), points.begin(), points.end());
}

void GlyphContourTesselator::CloseContour() {
    if (_verts.size() > 2) {
        const glm::vec3 d = _verts.front() - _verts.back();
        if (glm::dot(d, d) < kSamePointSq) _verts.pop_back();
    }
    if (_verts.size() > 2) {
        _tess.AddContour(_verts, ContourOrientation::Original);
        if (_doCreateContours) _outLine.AddContour(_verts, ContourOrientation::Original);
    }
    _verts = {};
}

void GlyphContourTesselator::EndRead() {
    if (_doCreateContours) {
        _outLine.Tessellate(WindingRules::NonZero, ElementType::BoundaryContours, kFaceNormal);
        const auto& v = _outLine.Vertices();
        const auto& e = _outLine.Elements();
        for (size_t i = 0; i + 1 < e.size(); i += 2) {
            const auto first = v.begin() + e[i];
            Contours.emplace_back(std::vector<glm::vec3>(first, first + e[i + 1]), _outLine.Normal());
        }
    }
    _tess.Tessellate(WindingRules::NonZero, ElementType::Polygons, kFaceNormal);
    normals_.assign(_tess.Vertices().size(), kFaceNormal);
}

} // namespace Halvane::Extrudo
