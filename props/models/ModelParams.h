#pragma once
// Values of a prop's parameters at the layer's current time, for the kinds props/shapes'
// ShapeShader does not read: whole numbers, 3-vectors, colours and choice texts.
#include "model/params/NData.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace Quorvel::Models {

class ModelParams {
public:
    static float Float(const Data::NData& prop, const std::string& key, float fallback = 0.0f);
    // Truncated toward zero, saturating (NaN gives 0, +inf the largest int).
    static int Int(const Data::NData& prop, const std::string& key, int fallback = 0);
    static bool Bool(const Data::NData& prop, const std::string& key);
    static glm::vec2 Vec2(const Data::NData& prop, const std::string& key, glm::vec2 fallback = glm::vec2(0.0f));
    static glm::vec3 Vec3(const Data::NData& prop, const std::string& key, glm::vec3 fallback = glm::vec3(0.0f));
    static glm::vec4 Color(const Data::NData& prop, const std::string& key, glm::vec4 fallback = glm::vec4(1.0f));
    // The chosen option's text ("" when absent).
    static std::string Option(const Data::NData& prop, const std::string& key);
    // The rotation of a light direction given in turns about x, y and z (degrees = turns x 360),
    // applied about z first, then x, then y.
    static glm::mat4 LightRotation(const glm::vec3& turns);
    // The layer time the prop's layer is at (0 without a layer).
    static float Time(const Data::NData& prop);
};

} // namespace Quorvel::Models
