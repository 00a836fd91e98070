#include "model/params/ParamRead.h"

#include "engine/base/Numbers.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"

#include <cmath>

namespace Quorvel::Data {

float FloatOf(const NData& prop, const std::string& key, float fallback) {
    auto* p = ParamOf<AnimParam>(prop, key);
    return p ? p->Eval() : fallback;
}

int IntOf(const NData& prop, const std::string& key, int fallback) {
    auto* p = ParamOf<AnimParam>(prop, key);
    return p ? Engine::SaturateToInt<int>(std::trunc(p->Eval())) : fallback;
}

bool BoolOf(const NData& prop, const std::string& key, bool fallback) {
    auto* p = ParamOf<PBool>(prop, key);
    return p ? p->Boolean() : fallback;
}

glm::vec2 Vec2Of(const NData& prop, const std::string& key, glm::vec2 fallback) {
    auto* p = ParamOf<PVector2>(prop, key);
    return p ? p->EvalVec2() : fallback;
}

glm::vec3 Vec3Of(const NData& prop, const std::string& key, glm::vec3 fallback) {
    auto* p = ParamOf<PVector3>(prop, key);
    return p ? p->EvalVec3() : fallback;
}

glm::vec4 ColorOf(const NData& prop, const std::string& key, glm::vec4 fallback) {
    auto* p = ParamOf<PColor>(prop, key);
    if (!p) return fallback;
    const Color c = p->EvalColor();
    return {c.r, c.g, c.b, c.a};
}

std::string OptionOf(const NData& prop, const std::string& key) {
    auto* p = ParamOf<PEnum>(prop, key);
    return p ? p->GetEnumStr() : std::string();
}

} // namespace Quorvel::Data
