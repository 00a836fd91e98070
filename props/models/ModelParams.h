#pragma once
// What the model views compute from their props beside reading them (model/params/ParamRead):
// a light's rotation and the prop's layer time.
#include "model/params/NData.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Quorvel::Models {

class ModelParams {
public:
    // The rotation of a light direction given in turns about x, y and z (degrees = turns x 360),
    // applied about z first, then x, then y.
    static glm::mat4 LightRotation(const glm::vec3& turns);
    // The layer time the prop's layer is at (0 without a layer).
    static float Time(const Data::NData& prop);
};

} // namespace Quorvel::Models
