#pragma once
// Reads one glyph outline (path callbacks in layout units), flattens its curves and tessellates
// it twice: triangles of the front face, and the boundary contours of the filled region.
#include "props/text/extrudo/Contour.h"
#include "props/text/extrudo/PolygonTessellator.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace Halvane::Extrudo {

class GlyphContourTesselator {
public:
    GlyphContourTesselator(double resolution, bool doCreateContours);

    void BeginRead(int contourCount);
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void Curve3(float x1, float y1, float x, float y);
    void Curve4(float x1, float y1, float x2, float y2, float x, float y);
    void CloseContour();
    // Runs both tessellators; the contour in progress is not closed.
    void EndRead();

    const std::vector<glm::vec3>& Verticies() const { return _tess.Vertices(); }
    const std::vector<std::uint32_t>& Indices() const { return _tess.Elements(); }
    const std::vector<glm::vec3>& Normals() const { return normals_; }

    std::vector<Contour> Contours;

private:
    glm::vec3 lastPoint() const { return _verts.empty() ? glm::vec3(0.0f) : _verts.back(); }

    std::vector<glm::vec3> _verts;
    double _resolution;
    PolygonTessellator _tess;
    PolygonTessellator _outLine;
    bool _doCreateContours;
    std::vector<glm::vec3> normals_;
};

} // namespace Halvane::Extrudo
