#pragma once
// Reading a prop's parameters by key at the current time: the reading side of ParamTable, for
// the views, passes and props that read their own or another prop's values. Each answers its
// fallback when the prop has no parameter of that kind at the key (a key path "_list/_a" too).
#include "model/params/NData.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace Quorvel::Data {

// The parameter at `key` as T, null when absent or of another kind.
template <class T>
T* ParamOf(const NData& prop, const std::string& key) {
    return dynamic_cast<T*>(prop.GetParam(key).get());
}

// Any animated parameter's value (a number, a choice's index, a switch as 0 or 1).
float FloatOf(const NData& prop, const std::string& key, float fallback = 0.0f);
// The same truncated toward zero, saturated to int.
int IntOf(const NData& prop, const std::string& key, int fallback = 0);
// A switch (PBool).
bool BoolOf(const NData& prop, const std::string& key, bool fallback = false);
// A two- or three-part vector (PVector2, PVector3).
glm::vec2 Vec2Of(const NData& prop, const std::string& key, glm::vec2 fallback = glm::vec2(0.0f));
glm::vec3 Vec3Of(const NData& prop, const std::string& key, glm::vec3 fallback = glm::vec3(0.0f));
// A colour (PColor) as RGBA.
glm::vec4 ColorOf(const NData& prop, const std::string& key, glm::vec4 fallback = glm::vec4(1.0f));
// A choice's option text (PEnum), "" without one.
std::string OptionOf(const NData& prop, const std::string& key);

} // namespace Quorvel::Data
