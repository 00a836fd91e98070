#include "model/params/NData.h"

#include "engine/base/Text.h"
#include "model/params/AnimParam.h"
#include "model/params/NodeBase.h"
#include "model/params/PKeyFrame.h"
#include "model/params/PList.h"
#include "model/params/ParamServices.h"

#include <algorithm>
#include <cctype>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(NData, "Quorvel.Data.NData", Engine::Serial::Object) {
    b.Field("Params", &NData::Params)
        .Keep()
        .Field("Node", &NData::Node)
        .Field("Expanded", &NData::Expanded)
        .Field("Hided", &NData::Hided)
        .FieldAs("TimeLine", &NData::TimeLine, "Quorvel.Data.DataTimeLine")
        .Field("AllowDuplicate", &NData::AllowDuplicate)
        .Field("Version", &NData::Version)
        .Field("OriVersion", &NData::OriVersion)
        .Field("UseMask", &NData::UseMask)
        .Field("ShowMask", &NData::ShowMask);
}

QV_SERIAL_REGISTER(BookMark, "Quorvel.Data.BookMark", Engine::Serial::Object) { b.Field("LTime", &BookMark::LTime); }

NData::NData() = default;

NData::NData(Logic::NodeBase* node) : Node(node) {
    Version = ParamServices::Get().DataVersion;
    OriVersion = ParamServices::Get().DataVersion;
}

namespace {
std::shared_ptr<BaseParam> ChildNamed(const PList& list, const std::string& name) {
    for (auto& p : list.List)
        if (p && p->Name == name) return p;
    return nullptr;
}
} // namespace

void NData::WatchParams(ValueChangedFn fn) {
    auto cb = MakeValueChanged(std::move(fn));
    for (auto& [key, p] : Params)
        if (p) p->SetOnValueChanged(cb);
}

std::shared_ptr<BaseParam> NData::GetParam(const std::string& key) const {
    auto parts = Engine::SplitText(key, '/');
    if (parts.size() == 2 || parts.size() == 3) {
        const std::shared_ptr<BaseParam>* first = Params.get(parts[0]);
        auto* list = first ? dynamic_cast<PList*>(first->get()) : nullptr;
        if (!list) return nullptr;
        if (parts.size() == 2) return ChildNamed(*list, parts[1]);
        auto sub = std::dynamic_pointer_cast<PList>(ChildNamed(*list, parts[1]));
        return sub ? ChildNamed(*sub, parts[2]) : nullptr;
    }
    const std::shared_ptr<BaseParam>* p = Params.get(key);
    return p ? *p : nullptr;
}

std::shared_ptr<NData> NData::CreateInstanceForClone() const { return std::make_shared<NData>(Node); }

std::shared_ptr<NData> NData::Clone() const {
    auto copy = CreateInstanceForClone();
    if (!copy) return nullptr;
    copy->Node = Node;
    copy->Params.clear();
    for (auto& [key, value] : Params) {
        if (!value) continue;
        if (auto* list = dynamic_cast<PList*>(value.get())) copy->Params.set(key, list->CloneAll());
        else copy->Params.set(key, value->Clone());
    }
    copy->UseMask = UseMask;
    copy->ShowMask = ShowMask;
    AssignTo(*copy);
    return copy;
}

void NData::AssignTo(NData& ret) const {
    for (auto& [key, value] : Params) {
        std::shared_ptr<BaseParam>* target = ret.Params.get(key);
        if (!target || !*target || !value) continue;
        auto* from = dynamic_cast<PList*>(value.get());
        auto* to = dynamic_cast<PList*>(target->get());
        if (from && to) from->AssignToAll(*to);
        else value->AssignTo(**target);
    }
    ret.UseMask = UseMask;
    auto mask = GetMask();
    if (mask && ret.HasMask()) {
        if (auto retMask = ret.GetMask()) mask->AssignTo(*retMask);
        else ret.UseMask = false;
    }
}

std::vector<std::shared_ptr<PKeyFrame>> NData::GetKeyFrames(bool deep) const {
    std::vector<std::shared_ptr<PKeyFrame>> all;
    for (auto& [key, value] : Params) {
        std::vector<std::shared_ptr<PKeyFrame>> keys;
        if (auto* a = dynamic_cast<AnimParam*>(value.get())) keys = a->GetKeyFrames(deep);
        else if (auto* l = dynamic_cast<PList*>(value.get())) keys = l->GetKeyFrames(deep);
        all.insert(all.end(), keys.begin(), keys.end());
    }
    if (auto mask = GetMask()) {
        auto keys = mask->GetKeyFrames(deep);
        all.insert(all.end(), keys.begin(), keys.end());
    }
    return all;
}

std::vector<std::shared_ptr<BaseParam>> NData::GetAllParams() const {
    std::vector<std::shared_ptr<BaseParam>> all;
    for (auto& [key, value] : Params) {
        if (auto* list = dynamic_cast<PList*>(value.get())) {
            for (auto& child : list->List) {
                if (auto* sub = dynamic_cast<PList*>(child.get()))
                    all.insert(all.end(), sub->List.begin(), sub->List.end());
                else all.push_back(child);
            }
        } else {
            all.push_back(value);
        }
    }
    if (auto mask = GetMask()) {
        auto more = mask->GetAllParams();
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

void NData::ResetParameters() {
    for (auto& [key, value] : Params)
        if (value) value->Reset();
    if (auto mask = GetMask()) mask->ResetParameters();
}

void NData::OnFixRef(Logic::NodeBase* node) {
    Node = node;
    for (auto& [key, value] : Params)
        if (value) value->OnFixRef(this);
}

ETransformSpace NData::TransformSpace() const {
    if (!Node) return ETransformSpace::Local;
    if (auto rc = ParamServices::Get().RenderCommandOf(*this); rc && IsSourceRC(*rc)) return ETransformSpace::Local;
    const auto& props = Node->GetPropList();
    int self = -1;
    int transform = -1;
    for (size_t i = 0; i < props.size(); ++i) {
        if (props[i].get() == this) self = static_cast<int>(i);
        if (props[i] && props[i]->GetTypeInfo().Name() == "Quorvel.Data.DataTransform") transform = static_cast<int>(i);
    }
    return (transform >= 0 && self >= 0 && transform < self) ? ETransformSpace::Canvas : ETransformSpace::Local;
}

bool NData::IsHidable() const {
    return ParamServices::Get().RenderCommandOf(*this).has_value() &&
           GetTypeInfo().Name() != "Quorvel.Data.DataTransform";
}

bool NData::UnLinked() const {
    if (!Node) return true;
    for (auto& p : Node->GetPropList()) {
        if (!p) continue;
        if (p.get() == this) return false;
        if (auto mask = p->GetMask(); mask.get() == this) return false;
    }
    return true;
}

bool NData::IsSourceRC(int rc) { return rc == kRenderCommandViewRender || rc == kRenderCommandMesh; }

std::string NData::GetManualUrl() const {
    std::string key = Engine::LowerAscii(GetTypeInfo().ShortName());
    if (key.rfind("data", 0) == 0) key = "data_" + key.substr(4);
    return ParamServices::Get().ManualUrl(key);
}

std::string NData::GetName() const { return ParamServices::Get().LocString("_" + GetTypeInfo().ShortName()); }

std::string NData::GetPresetFolder() const { return GetTypeInfo().ShortName(); }

float BookMark::WTime() const { return Node ? Node->ToWorldTime(LTime, false) : LTime; }

} // namespace Quorvel::Data
