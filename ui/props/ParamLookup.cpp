/*
 * Finds the shared pointer for a raw parameter address by walking down from its prop and comparing
 * addresses. The pointer returned is the one the model already holds, so no second owner count is
 * started for the object.
 */
#include "ui/props/ParamLookup.h"

#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"

namespace Quorvel::UI {

namespace {

// Influence settings are searched one level deep: settings of settings are never shown.
std::shared_ptr<Data::BaseParam> Find(const std::shared_ptr<Data::BaseParam>& p, const Data::BaseParam* wanted,
                                      bool nested) {
    if (!p) return nullptr;
    if (p.get() == wanted) return p;
    // These tests are not exclusive: a parameter can be both a group and animated, so its
    // components are searched first and its influence settings after. Once inside settings, the
    // flag stays true all the way down.
    if (auto* g = dynamic_cast<Data::GroupParam*>(p.get()))
        for (const auto& c : g->Params)
            if (auto hit = Find(c, wanted, nested)) return hit;
    if (auto* l = dynamic_cast<Data::PList*>(p.get()))
        for (const auto& c : l->List)
            if (auto hit = Find(c, wanted, nested)) return hit;
    if (auto* a = dynamic_cast<Data::AnimParam*>(p.get()); a && !nested)
        for (const auto& c : a->NestedParams)
            if (auto hit = Find(c, wanted, true)) return hit;
    return nullptr;
}

} // namespace

std::shared_ptr<Data::BaseParam> SharedParam(const Data::BaseParam* param) {
    if (!param || !param->Prop) return nullptr;
    for (const auto& [key, p] : param->Prop->Params)
        if (auto hit = Find(p, param, false)) return hit;
    return nullptr;
}

} // namespace Quorvel::UI
