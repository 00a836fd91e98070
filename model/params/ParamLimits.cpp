#include "model/params/ParamLimits.h"

#include "model/params/AnimParam.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PKeyFrame.h"
#include "model/params/PList.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace Quorvel::Data {

float ParamLimits::Finite(float v, float fallback) {
    if (!std::isfinite(v)) v = std::isfinite(fallback) ? fallback : 0.0f;
    return std::clamp(v, -kMaxMagnitude, kMaxMagnitude);
}

namespace {

// Calls `fn(param, path)` on a parameter and every parameter it holds (list entries, group
// components, nested influences), `path` naming it from the prop's top level ("_physics/_detail")
// and holding the path of its parent on the way in. Unmade default influences are passed by
// unless `makeDefaults`: their values are the defaults, always within the limits.
template <class Fn>
void Walk(BaseParam& p, const Fn& fn, bool makeDefaults, std::string& path) {
    const size_t parent = path.size();
    if (parent > 0) path += '/';
    path += p.Name;
    fn(p, static_cast<const std::string&>(path));
    if (auto* list = dynamic_cast<PList*>(&p))
        for (const auto& child : list->List)
            if (child) Walk(*child, fn, makeDefaults, path);
    if (auto* group = dynamic_cast<GroupParam*>(&p))
        for (const auto& component : group->Params)
            if (component) Walk(*component, fn, makeDefaults, path);
    if (auto* constants = dynamic_cast<PGroupConst*>(&p))
        for (const auto& child : constants->List)
            if (child) Walk(*child, fn, makeDefaults, path);
    if (auto* anim = dynamic_cast<AnimParam*>(&p); anim && (makeDefaults || !anim->NestedParams.IsUnmadeDefault()))
        for (const auto& nested : anim->NestedParams)
            if (nested) Walk(*nested, fn, makeDefaults, path);
    path.resize(parent);
}

template <class Fn>
void Walk(BaseParam& p, const Fn& fn, bool makeDefaults = false) {
    std::string path;
    Walk(p, fn, makeDefaults, path);
}

// True when a stored value had to change. What is no number takes the class's own (`defined`,
// the parameter at the same path of a fresh prop) where known: a default the class chose stays
// as cheap as the class made it, where the low end of a range may be the dearest value.
bool HoldOne(BaseParam& p, const BaseParam* defined) {
    using L = ParamLimits;
    p.Min = L::Finite(p.Min, defined ? defined->Min : 0.0f);
    p.Max = L::Finite(p.Max, defined ? defined->Max : p.Min);
    if (p.Max < p.Min) std::swap(p.Min, p.Max);
    p.Cycle = L::Finite(p.Cycle, defined ? defined->Cycle : -1.0f);
    p.OriValue = L::Finite(p.OriValue,
                           defined ? std::clamp(defined->OriValue, p.Min, p.Max) : std::clamp(0.0f, p.Min, p.Max));
    const float stored = p.Value;
    p.Value = L::Finite(p.Value, p.OriValue);
    if (p.Clamp) {
        p.Value = std::clamp(p.Value, p.Min, p.Max);
        p.OriValue = std::clamp(p.OriValue, p.Min, p.Max);
    }
    if (auto* choice = dynamic_cast<PEnumConst*>(&p)) {
        // An index outside the options is no choice at all: the option the class starts with.
        const float options = std::min(static_cast<float>(choice->Enums.size()), p.Max);
        auto valid = [options](float v) { return std::trunc(v) >= 0.0f && std::trunc(v) < options; };
        if (!valid(p.OriValue)) p.OriValue = 0.0f;
        if (!valid(p.Value)) p.Value = p.OriValue;
    }
    bool changed = !(p.Value == stored);
    auto* anim = dynamic_cast<AnimParam*>(&p);
    if (!anim) return changed;
    for (const auto& key : anim->KeyFrames) {
        if (!key) continue;
        key->x_ = L::Finite(key->x_, 0.0f);
        const float y = key->y_;
        key->y_ = L::Finite(key->y_, p.Value);
        if (p.Clamp) key->y_ = std::clamp(key->y_, p.Min, p.Max);
        if (!(key->y_ == y)) changed = true;
        for (glm::vec2* cp : {&key->CP0, &key->CP1, &key->CP2}) {
            cp->x = L::Finite(cp->x, 0.0f);
            cp->y = L::Finite(cp->y, 0.0f);
        }
    }
    return changed;
}

} // namespace

void ParamLimits::Hold(BaseParam& param) {
    Walk(param, [](BaseParam& p, const std::string&) { HoldOne(p, nullptr); });
}

void ParamLimits::ForEach(BaseParam& param, const std::function<void(BaseParam&)>& fn) {
    Walk(
        param, [&fn](BaseParam& p, const std::string&) { fn(p); }, true);
}

ParamLimits::Ranges::Ranges(const NData& defined) {
    std::string path;
    for (const auto& [key, value] : defined.Params)
        if (value)
            Walk(
                *value, [this](const BaseParam& d, const std::string& at) { byPath_.emplace(at, &d); }, true, path);
}

const BaseParam* ParamLimits::Ranges::Find(const std::string& path) const {
    const auto it = byPath_.find(path);
    return it != byPath_.end() ? it->second : nullptr;
}

int ParamLimits::Hold(NData& prop, const Ranges* ranges) {
    int changed = 0;
    std::string path;
    for (const auto& [key, value] : prop.Params) {
        if (!value) continue;
        Walk(
            *value,
            [ranges, &changed](BaseParam& p, const std::string& at) {
                const BaseParam* defined = ranges ? ranges->Find(at) : nullptr;
                // Where the class holds values to a range, a stored range holds them no wider: the
                // two ranges' overlap (the class's when they do not meet). Other stored ranges bound
                // no value and are kept as the file has them.
                if (defined && defined->Clamp) {
                    const BaseParam& d = *defined;
                    const float lo = std::isfinite(p.Min) ? std::max(p.Min, d.Min) : d.Min;
                    const float hi = std::isfinite(p.Max) ? std::min(p.Max, d.Max) : d.Max;
                    p.Min = lo <= hi ? lo : d.Min;
                    p.Max = lo <= hi ? hi : d.Max;
                    p.Clamp = true;
                }
                if (HoldOne(p, defined)) ++changed;
            },
            false, path);
    }
    if (auto mask = prop.GetMask()) changed += Hold(*mask);
    return changed;
}

} // namespace Quorvel::Data
