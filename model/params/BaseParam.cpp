#include "model/params/BaseParam.h"

#include "engine/base/Text.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/log/Log.h"
#include "model/params/AnimParam.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/NodeBase.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "model/params/ParamServices.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(BaseParam, "Quorvel.Data.BaseParam", Engine::Serial::Object) {
    b.Field("Clamp", &BaseParam::Clamp)
        .Field("HideInUI", &BaseParam::HideInUI)
        .Field("Percentage", &BaseParam::Percentage)
        .Field("Cycle", &BaseParam::Cycle)
        .Field("OriValue", &BaseParam::OriValue)
        .Field("Min", &BaseParam::Min)
        .Field("Max", &BaseParam::Max)
        .Field("UISensitivity", &BaseParam::UISensitivity)
        .Field("UIBrightness", &BaseParam::UIBrightness)
        .Field("Value", &BaseParam::Value)
        .Field("Name", &BaseParam::Name)
        .Field("MINIFlags", &BaseParam::MINIFlags)
        .Field("_MININame", &BaseParam::_MININame)
        .Field("_MINIGroup", &BaseParam::_MINIGroup)
        .Field("MINIOrder", &BaseParam::MINIOrder)
        .Field("ExtraAsset", &BaseParam::ExtraAsset)
        .Field("Prop", &BaseParam::Prop)
        .Transient() // restored by OnFixRef
        .Field("VisibilityDependEnumName", &BaseParam::VisibilityDependEnumName)
        .Field("VisibilityIndexs", &BaseParam::VisibilityIndexs)
        .Field("VisibilityDependBoolName", &BaseParam::VisibilityDependBoolName)
        .Field("SnapToInt", &BaseParam::SnapToInt)
        .Field("MultipleOf2", &BaseParam::MultipleOf2)
        .Field("Expanded", &BaseParam::Expanded)
        .Field("Selected", &BaseParam::Selected);
    b.Property<std::string>(
        "MINIGroup", [](const BaseParam& p) { return p.GetMINIGroup(); },
        [](BaseParam& p, std::string g) { p.SetMINIGroup(g); });
}

QV_SERIAL_REGISTER(ConstParam, "Quorvel.Data.ConstParam", BaseParam) {}

int TruncToInt(float v) {
    // In range: truncate. NaN, infinities and out-of-range values give the most negative
    // integer, which the stored data's switch and choice rules were written against.
    if (std::isnan(v) || v >= 2147483648.0f || v < -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

void BindShaderGlobal(Engine::CommandBuffer* cmd, const ShaderBinding& binding) {
    if (!cmd) return;
    glm::vec4 v(binding.v[0], binding.v[1], binding.v[2], binding.v[3]);
    switch (binding.kind) {
    case ShaderBinding::Kind::None: break;
    case ShaderBinding::Kind::Int: cmd->SetGlobalInt(binding.name, binding.i); break;
    case ShaderBinding::Kind::Float: cmd->SetGlobalFloat(binding.name, binding.f); break;
    case ShaderBinding::Kind::Vector: cmd->SetGlobalVector(binding.name, v); break;
    case ShaderBinding::Kind::Color: cmd->SetGlobalColor(binding.name, v); break;
    }
}

BaseParam::BaseParam() = default;

BaseParam::BaseParam(std::string name, float val, float min, float max, NData* prop)
    : OriValue(val), Min(min), Max(max), Value(val), Name(std::move(name)), Prop(prop) {}

void BaseParam::OnFixRef(NData* prop) { Prop = prop; }

void BaseParam::SetShader(Engine::CommandBuffer* cmd, Engine::RenderTexture*) {
    BindShaderGlobal(cmd, GetShaderBinding());
}

ShaderBinding BaseParam::GetShaderBinding() const { return {}; }

float BaseParam::UIFloat() const { return Value; }

void BaseParam::AssignTo(BaseParam& ret) const {
    ret.Value = Value;
    ret.MINIFlags = MINIFlags;
}

void BaseParam::Reset() {
    Value = OriValue;
    FireValueChanged(EDataChange::Set);
}

void BaseParam::SetOnValueChanged(ValueChangedCallback cb) {
    OnValueChanged.clear();
    if (cb) OnValueChanged.push_back(std::move(cb));
}

void BaseParam::FireValueChanged(EDataChange change) {
    if (OnValueChanged.empty()) return;
    auto callbacks = OnValueChanged; // a callback may replace the registrations
    for (auto& cb : callbacks)
        if (cb && *cb) (*cb)(Name, change);
}

std::shared_ptr<BaseParam> BaseParam::Clone() const {
    auto copy = CreateInstanceForClone();
    if (copy) AssignTo(*copy);
    return copy;
}

Logic::NodeBase* BaseParam::Node() const { return Prop ? Prop->Node : nullptr; }

Logic::Node* BaseParam::Layer() const { return Prop ? Prop->Layer() : nullptr; }

void BaseParam::SetMINI(EMINIFlags b) { MINIFlags = static_cast<EMINIFlags>(ToInt(MINIFlags) | ToInt(b)); }
void BaseParam::UnsetMINI(EMINIFlags b) { MINIFlags = static_cast<EMINIFlags>(ToInt(MINIFlags) & ~ToInt(b)); }
bool BaseParam::HasMINI(EMINIFlags b) const { return (ToInt(MINIFlags) & ToInt(b)) == ToInt(b); }
void BaseParam::ToogleMINI(EMINIFlags b) { MINIFlags = static_cast<EMINIFlags>(ToInt(MINIFlags) ^ ToInt(b)); }

std::string BaseParam::GetMINIGroup() const {
    return (!_MINIGroup || _MINIGroup->empty()) ? std::string("None") : *_MINIGroup;
}
void BaseParam::SetMINIGroup(const std::string& g) {
    // "None" over an unset group is what the getter already gives: the field stays unset, so a
    // read project is written again exactly as it was.
    if (!_MINIGroup && g == "None") return;
    _MINIGroup = g;
}

std::string BaseParam::GetMININame() const {
    if (!_MININame || _MININame->empty()) return GetUIName();
    return ParamServices::Get().LocString(*_MININame);
}
void BaseParam::SetMININame(const std::string& n) { _MININame = n; }

std::string BaseParam::GetUIName() const {
    std::string label = ParamServices::Get().LocString(Name);
    if (!Group) return label;
    int index = -1;
    for (size_t i = 0; i < Group->Params.size(); ++i)
        if (Group->Params[i].get() == this) index = static_cast<int>(i);
    return label + (index == 1 ? "Y" : index == 2 ? "Z" : "X");
}

std::string BaseParam::GetNavName() const {
    auto& loc = ParamServices::Get().LocString;
    if (!Prop) return loc(Name);
    // An inner mask names its owner prop first: it is the mask of one of the layer's props.
    if (Logic::NodeBase* node = Prop->Node) {
        for (auto& owner : node->GetPropList()) {
            if (owner && owner.get() != Prop && owner->GetMask().get() == Prop)
                return owner->GetName() + "." + Prop->GetName() + "." + loc(Name);
        }
    }
    return Prop->GetName() + "." + loc(Name);
}

std::string BaseParam::Path() const {
    auto& loc = ParamServices::Get().LocString;
    std::string label = loc(Name);
    if (Parent) label = loc(Parent->Name) + "/" + label;
    Logic::NodeBase* node = Node();
    std::string nodePath = node ? node->GetPath() : std::string();
    std::string propName = Prop ? Prop->GetName() : std::string();
    return nodePath + "/" + propName + "/" + label;
}

namespace {

BaseParam* ChildOfType(const PList* list, const std::string& name, const Engine::Serial::TypeInfo& wanted) {
    if (!list) return nullptr;
    BaseParam* p = list->Find(name);
    return (p && p->GetTypeInfo().IsA(wanted)) ? p : nullptr;
}

} // namespace

BaseParam* BaseParam::ResolveDependency(const std::optional<std::string>& name,
                                        const Engine::Serial::TypeInfo& wanted) const {
    if (!name || name->empty()) return nullptr;
    auto parts = Engine::SplitText(*name, '/');
    auto firstList = [&](const std::string& key) -> PList* {
        if (Parent) return dynamic_cast<PList*>(Parent->GetNestedParam(key));
        if (!Prop) return nullptr;
        auto p = Prop->GetParam(key);
        return dynamic_cast<PList*>(p.get());
    };
    if (parts.size() == 2) return ChildOfType(firstList(parts[0]), parts[1], wanted);
    if (parts.size() == 3) {
        PList* first = firstList(parts[0]);
        PList* second = first ? dynamic_cast<PList*>(first->Find(parts[1])) : nullptr;
        return ChildOfType(second, parts[2], wanted);
    }
    if (Parent) {
        BaseParam* p = Parent->GetNestedParam(*name);
        return (p && p->GetTypeInfo().IsA(wanted)) ? p : nullptr;
    }
    if (!Prop) return nullptr;
    auto p = Prop->GetParam(*name);
    return (p && p->GetTypeInfo().IsA(wanted)) ? p.get() : nullptr;
}

PEnum* BaseParam::VisibilityDependEnum() const {
    return static_cast<PEnum*>(ResolveDependency(VisibilityDependEnumName, PEnum::StaticType()));
}
PEnumConst* BaseParam::VisibilityDependConstEnum() const {
    return static_cast<PEnumConst*>(ResolveDependency(VisibilityDependEnumName, PEnumConst::StaticType()));
}
PBool* BaseParam::VisibilityDependBool() const {
    return static_cast<PBool*>(ResolveDependency(VisibilityDependBoolName, PBool::StaticType()));
}

namespace {

bool ContainsIndex(const BaseParam& p, int index) {
    if (!p.VisibilityIndexs) return false;
    return std::find(p.VisibilityIndexs->begin(), p.VisibilityIndexs->end(), index) != p.VisibilityIndexs->end();
}

bool ChoiceRule(const BaseParam& start) {
    const BaseParam* current = &start;
    if (dynamic_cast<const ConstParam*>(&start)) {
        for (int guard = 0; guard < 64; ++guard) {
            PEnumConst* dep = current->VisibilityDependConstEnum();
            if (!dep) return true;
            if (!ContainsIndex(*current, TruncToInt(dep->Value))) return false;
            current = dep;
        }
        return true;
    }
    for (int guard = 0; guard < 64; ++guard) {
        PEnum* dep = current->VisibilityDependEnum();
        if (!dep) return true;
        if (!ContainsIndex(*current, TruncToInt(dep->Eval()))) return false;
        current = dep;
    }
    return true;
}

} // namespace

bool BaseParam::IsVisibleInUI() const {
    // The chains are short in practice; the guard keeps a cyclic file from hanging the panel.
    const BaseParam* current = this;
    for (int guard = 0; guard < 64; ++guard) {
        PBool* dep = current->VisibilityDependBool();
        if (!dep) break;
        float v = dep->Eval();
        if (TruncToInt(v) <= 0 || v == INFINITY) return false;
        if (!ChoiceRule(*dep)) return false;
        current = dep;
    }
    return ChoiceRule(*this);
}

ParamSetResult ConstParam::Set(float v, bool) {
    if (Clamp) v = v < Min ? Min : (v > Max ? Max : v);
    Value = v;
    FireValueChanged(EDataChange::Set);
    return ParamSetResult::None();
}

} // namespace Quorvel::Data
