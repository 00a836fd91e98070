/*
 * Walks a closed contour and writes ring entries whose number depends on the bend at each point,
 * with the running length d as the v coordinate.
 */
#include "props/text/extrudo/AttributeRingBuilder.h"

namespace Halvane::Extrudo {

std::optional<AttributeRing> BuildAttributeRing(const Contour& contour, float bevel) {
    if (contour.Count() < 3) return std::nullopt;
    const glm::vec3 back(0.0f, 0.0f, 1.0f);
    AttributeRing ring;
    float d = 0;
    // One step past the last point closes the ring with v at the full perimeter instead of 0: a
    // square of side 2 ends at 8.
    for (int i = 0; i <= contour.Count(); ++i) {
        const glm::vec3 c = contour.GetCurr(i);
        const float angle = contour.GetSignedAngle(i);
        const glm::vec3 fP = contour.GetPrevFaceNormal(i), fN = contour.GetNextFaceNormal(i);
        const glm::vec3 dP = fP + back, dN = fN + back;
        if (angle < -45.0f) {
            ring.emplace_back(c, dP, fP, d, d);
            ring.emplace_back(c, dN, fN, d, d);
        } else if (angle < 45.0f) {
            const glm::vec3 a = Contour::Normalized(fP + fN);
            ring.emplace_back(c, contour.GetIntersectingFaceBevelVertexDirection(i), a, d, d);
        } else {
            // Past 135 degrees the miter runs away; the averaged direction stands in for it.
            const glm::vec3 m = angle < 135.0f ? contour.GetIntersectingFaceBevelVertexDirection(i)
                                               : Contour::Normalized(fP + fN) + back;
            ring.emplace_back(c, dP, fP, d, d);
            // Both middle entries share the miter point but shift v in opposite directions: a gap
            // of 1 with bevel 0.2 gives d + 0.2 here and d - 0.2 on the next face.
            ring.emplace_back(c, m, fP, d, d + glm::length(m - dP) * bevel);
            ring.emplace_back(c, m, fN, d, d - glm::length(m - dN) * bevel);
            ring.emplace_back(c, dN, fN, d, d);
        }
        d += glm::distance(c, contour.GetNext(i));
    }
    return ring;
}

} // namespace Halvane::Extrudo
