#pragma once
// What the vector-graphics tessellator takes: shapes of Bezier contours with a solid fill or a
// stroke, and the options that bound how finely curves are flattened.
#include "props/shapes/views/VectorGeometry.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace Quorvel::Shapes {

// End caps: Chop ends at the end point, Square extends by the half thickness, Round adds a half disc.
enum class PathEnding : int { Chop = 0, Square = 1, Round = 2 };
// Corners: Tipped (mitred, bevelled past the mitre limit), Round, Beveled.
enum class PathCorner : int { Tipped = 0, Round = 1, Beveled = 2 };

struct VectorFill {
    glm::vec4 Color{1.0f};
};

struct VectorStroke {
    glm::vec4 Color{1.0f};
    float HalfThickness = 0.0f;
    PathEnding Head = PathEnding::Round;
    PathEnding Tail = PathEnding::Round;
    PathCorner Corners = PathCorner::Round;
    float TippedCornerLimit = 4.0f; // mitre length over half thickness
};

struct VectorShape {
    std::vector<BezierContour> Contours;
    std::optional<VectorFill> Fill;
    std::optional<VectorStroke> Stroke;
};

struct TessellationOptions {
    float StepDistance = 0.001f;       // curve points at least this far apart
    float MaxCordDeviation = 0.01f;    // or a point where the chord strays this far from the curve
    float MaxTanAngleDeviation = 0.1f; // or where the tangent turned this much (radians)
    float SamplingStepSize = 0.01f;    // curve parameter step of the walk
};

// Triangles of one colour.
struct TessellatedGeometry {
    std::vector<glm::vec2> Vertices;
    std::vector<std::uint32_t> Indices;
    glm::vec4 Color{1.0f};
};

} // namespace Quorvel::Shapes
