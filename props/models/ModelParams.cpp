/*
 * Turns a prop's light setting into a matrix and looks up its layer's time.
 */
#include "props/models/ModelParams.h"

#include "model/params/NodeBase.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Models {

glm::mat4 ModelParams::LightRotation(const glm::vec3& turns) {
    // Turns become degrees, then radians: 0.1 turn is 36 degrees, and whole turns change nothing.
    const glm::vec3 r = glm::radians(turns * 360.0f);
    return glm::rotate(glm::mat4(1.0f), r.y, glm::vec3(0, 1, 0)) *
           glm::rotate(glm::mat4(1.0f), r.x, glm::vec3(1, 0, 0)) *
           glm::rotate(glm::mat4(1.0f), r.z, glm::vec3(0, 0, 1));
}

float ModelParams::Time(const Data::NData& prop) { return prop.Node ? prop.Node->GetCurTime() : 0.0f; }

} // namespace Quorvel::Models
