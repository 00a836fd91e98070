#include "props/models/ModelParams.h"

#include "engine/base/Numbers.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NodeBase.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Quorvel::Models {

namespace {
template <class T>
std::shared_ptr<T> Find(const Data::NData& prop, const std::string& key) {
    return std::dynamic_pointer_cast<T>(prop.GetParam(key));
}
} // namespace

float ModelParams::Float(const Data::NData& prop, const std::string& key, float fallback) {
    auto p = Find<Data::AnimParam>(prop, key);
    return p ? p->Eval() : fallback;
}

int ModelParams::Int(const Data::NData& prop, const std::string& key, int fallback) {
    auto p = Find<Data::AnimParam>(prop, key);
    return p ? Engine::SaturateToInt<int>(std::trunc(p->Eval())) : fallback;
}

bool ModelParams::Bool(const Data::NData& prop, const std::string& key) {
    auto p = Find<Data::PBool>(prop, key);
    return p && p->Boolean();
}

glm::vec2 ModelParams::Vec2(const Data::NData& prop, const std::string& key, glm::vec2 fallback) {
    auto p = Find<Data::PVector2>(prop, key);
    return p ? p->EvalVec2() : fallback;
}

glm::vec3 ModelParams::Vec3(const Data::NData& prop, const std::string& key, glm::vec3 fallback) {
    auto p = Find<Data::PVector3>(prop, key);
    return p ? p->EvalVec3() : fallback;
}

glm::vec4 ModelParams::Color(const Data::NData& prop, const std::string& key, glm::vec4 fallback) {
    auto p = Find<Data::PColor>(prop, key);
    if (!p) return fallback;
    const Data::Color c = p->EvalColor();
    return {c.r, c.g, c.b, c.a};
}

std::string ModelParams::Option(const Data::NData& prop, const std::string& key) {
    auto p = Find<Data::PEnum>(prop, key);
    return p ? p->GetEnumStr() : std::string();
}

glm::mat4 ModelParams::LightRotation(const glm::vec3& turns) {
    const glm::vec3 r = glm::radians(turns * 360.0f);
    return glm::rotate(glm::mat4(1.0f), r.y, glm::vec3(0, 1, 0)) *
           glm::rotate(glm::mat4(1.0f), r.x, glm::vec3(1, 0, 0)) *
           glm::rotate(glm::mat4(1.0f), r.z, glm::vec3(0, 0, 1));
}

float ModelParams::Time(const Data::NData& prop) { return prop.Node ? prop.Node->GetCurTime() : 0.0f; }

} // namespace Quorvel::Models
