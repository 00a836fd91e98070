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

    const std::vector<glm::vec3>& Verticies() const { return tess_.Vertices(); }
    const std::vector<std::uint32_t>& Indices() const { return tess_.Elements(); }
    const std::vector<glm::vec3>& Normals() const { return normals_; }

    std::vector<Contour> Contours;

private:
    glm::vec3 lastPoint() const { return verts_.empty() ? glm::vec3(0.0f) : verts_.back(); }

    std::vector<glm::vec3> verts_;
    double resolution_;
    PolygonTessellator tess_;
    PolygonTessellator outLine_;
    bool doCreateContours_;
    std::vector<glm::vec3> normals_;
};

} // namespace Halvane::Extrudo
