#pragma once
// The signed-distance text material's style from a text prop's parameters: face, blending, and
// the bevel, outline, shadow and glow groups found under `prefix` ("_style/" for the current 2D
// text, "" for the first-generation one). A group the prop lacks (older projects) only switches
// its feature off.
#include "engine/gpu/Material.h"
#include "model/params/NData.h"

#include <glm/glm.hpp>

#include <string>

namespace Quorvel::Text {

void ApplyTextStyle(const Data::NData& prop, Engine::Material& mat, float time, bool is3D, const std::string& prefix,
                    const glm::vec4& faceColor, float faceDilate);

} // namespace Quorvel::Text
