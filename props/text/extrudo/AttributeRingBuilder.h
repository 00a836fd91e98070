#pragma once
// The attribute ring of a contour: one entry per point on gentle bends, two at sharp concave
// corners and four at convex corners, so corners of 45 degrees or more shade hard.
#include "props/text/extrudo/Contour.h"
#include "props/text/extrudo/ContourVertexAttributes.h"

#include <optional>

namespace Halvane::Extrudo {

// Nothing for a contour of fewer than three points. `bevel` stretches the v coordinate at convex
// corners by the gap between each face's own offset point and the miter point.
std::optional<AttributeRing> BuildAttributeRing(const Contour& contour, float bevel);

} // namespace Halvane::Extrudo
