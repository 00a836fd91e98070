#pragma once
// What later stages need at one contour point: position, bevel push direction (x-y outward offset
// for a bevel of 1, z = 1), side normal, arc length, and the v coordinate on bevel and sides.
#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace Halvane::Extrudo {

struct ContourVertexAttributes {
    ContourVertexAttributes() = default;
    ContourVertexAttributes(const glm::vec3& position, const glm::vec3& bevelDirection, const glm::vec3& normal,
                            float distanceContour, float distanceBevel)
        : VertexPosition(position), BevelVertexDirection(bevelDirection), Normal(normal),
          VDistanceContour(distanceContour), VDistanceBevel(distanceBevel) {}

    glm::vec3 VertexPosition{0.0f};
    glm::vec3 BevelVertexDirection{0.0f};
    glm::vec3 Normal{0.0f};
    float VDistanceContour = 0;
    float VDistanceBevel = 0;
};

// One ring per boundary contour; rings are never changed once built, so copies share them.
using AttributeRing = std::vector<ContourVertexAttributes>;
using AttributeRingPtr = std::shared_ptr<const AttributeRing>;

} // namespace Halvane::Extrudo
