#pragma once
// Tessellates vector shapes into triangles: contours are flattened into polylines, fills are
// triangulated with the non-zero winding rule (GLU tessellator), strokes are built from one quad
// per polyline edge plus corner and cap pieces. Stroke pieces may overlap one another; the
// vector view's material draws each pixel of one shape once.
#include "props/shapes/views/VectorScene.h"

#include <vector>

namespace Quorvel::Shapes {

class VectorTessellator {
public:
    // One geometry per fill and per stroke, in shape order (fill before stroke); geometries
    // without triangles are left out.
    static std::vector<TessellatedGeometry> TessellateScene(const std::vector<VectorShape>& shapes,
                                                            const TessellationOptions& options);
    // The contour as a polyline (closed contours do not repeat the first point).
    static std::vector<glm::vec2> Flatten(const BezierContour& contour, const TessellationOptions& options);

    static TessellatedGeometry TessellateFill(const std::vector<std::vector<glm::vec2>>& polygons,
                                              const glm::vec4& color);
    static TessellatedGeometry TessellateStroke(const std::vector<glm::vec2>& polyline, bool closed,
                                                const VectorStroke& stroke);
};

} // namespace Quorvel::Shapes
