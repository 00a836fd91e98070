#pragma once
// What the effect classes read of their host prop on the processor side. A key the asset does not
// have (or a parameter of another kind) reads as the fallback, so optional keys need no test of
// their own.
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NodeBase.h"
#include "props/effects/DataEffect.h"

#include <glm/glm.hpp>

#include <string>

namespace Quorvel::AE::ParamRead {

inline bool Has(const Data::DataEffect* de, const std::string& key) { return de && de->GetParam(key) != nullptr; }

// The layer's current local time; 0 without a layer.
inline float LayerTime(const Data::DataEffect* de) { return de && de->Node ? de->Node->GetCurTime() : 0.0f; }

inline float FloatAt(const Data::DataEffect* de, const std::string& key, float time, float fallback = 0.0f) {
    auto p = de ? de->Get<Data::AnimParam>(key) : nullptr;
    return p ? p->Eval(time) : fallback;
}
inline float Float(const Data::DataEffect* de, const std::string& key, float fallback = 0.0f) {
    return FloatAt(de, key, LayerTime(de), fallback);
}

inline glm::vec2 Vec2At(const Data::DataEffect* de, const std::string& key, float time,
                        glm::vec2 fallback = glm::vec2(0.0f)) {
    auto p = de ? de->Get<Data::PVector2>(key) : nullptr;
    return p ? p->EvalVec2(time) : fallback;
}
inline glm::vec2 Vec2(const Data::DataEffect* de, const std::string& key, glm::vec2 fallback = glm::vec2(0.0f)) {
    return Vec2At(de, key, LayerTime(de), fallback);
}

} // namespace Quorvel::AE::ParamRead
