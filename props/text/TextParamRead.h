#pragma once
// Reading a text prop's parameters at a layer time, with a fallback when a prop read from an older
// project lacks the key. Lists are read through the same "a/b" key paths.
#include "model/params/AnimParam.h"
#include "model/params/BaseParam.h"
#include "model/params/NData.h"
#include "model/params/PColor.h"
#include "model/params/PList.h"

#include <glm/vec4.hpp>

#include <string>

namespace Quorvel::Text {

inline float FloatAt(const Data::NData& d, const std::string& key, float time, float fallback) {
    auto p = std::dynamic_pointer_cast<Data::AnimParam>(d.GetParam(key));
    return p ? p->Eval(time) : fallback;
}
inline int IntAt(const Data::NData& d, const std::string& key, float time, int fallback) {
    auto p = std::dynamic_pointer_cast<Data::AnimParam>(d.GetParam(key));
    return p ? Data::TruncToInt(p->Eval(time)) : fallback;
}
inline bool SwitchAt(const Data::NData& d, const std::string& key, float time, bool fallback) {
    auto p = std::dynamic_pointer_cast<Data::AnimParam>(d.GetParam(key));
    return p ? Data::TruncToInt(p->Eval(time)) > 0 : fallback;
}
inline glm::vec4 ColorAt(const Data::NData& d, const std::string& key, float time) {
    auto p = std::dynamic_pointer_cast<Data::PColor>(d.GetParam(key));
    const Data::Color c = p ? p->EvalColor(time) : Data::Color::White();
    return {c.r, c.g, c.b, c.a};
}

// The same readers on a child of a list (an animation entry).
inline float FloatIn(const Data::PList& l, const std::string& key, float time, float fallback) {
    auto p = std::dynamic_pointer_cast<Data::AnimParam>(l.Get<Data::BaseParam>(key));
    return p ? p->Eval(time) : fallback;
}
inline int IntIn(const Data::PList& l, const std::string& key, float time, int fallback) {
    auto p = std::dynamic_pointer_cast<Data::AnimParam>(l.Get<Data::BaseParam>(key));
    return p ? Data::TruncToInt(p->Eval(time)) : fallback;
}
inline bool SwitchIn(const Data::PList& l, const std::string& key, float time, bool fallback) {
    auto p = std::dynamic_pointer_cast<Data::AnimParam>(l.Get<Data::BaseParam>(key));
    return p ? Data::TruncToInt(p->Eval(time)) > 0 : fallback;
}
inline glm::vec4 ColorIn(const Data::PList& l, const std::string& key, float time, glm::vec4 fallback) {
    auto p = l.Get<Data::PColor>(key);
    if (!p) return fallback;
    const Data::Color c = p->EvalColor(time);
    return {c.r, c.g, c.b, c.a};
}

} // namespace Quorvel::Text
