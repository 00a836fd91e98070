#include "model/params/SetParam.h"

#include "engine/log/Log.h"
#include "model/params/PFloat.h"

#include <algorithm>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(SetParam, "Quorvel.Data.SetParam", AnimParam) {}

std::vector<PVector2*> SetParam::Points() const {
    std::vector<PVector2*> points;
    for (PList* list : PointLists()) {
        if (!list) continue;
        for (auto& p : list->List)
            if (auto* v = dynamic_cast<PVector2*>(p.get())) points.push_back(v);
    }
    return points;
}

void SetParam::CopyPointList(const std::shared_ptr<PList>& from, std::shared_ptr<PList>& to) {
    if (!from) return;
    if (!to) to = std::make_shared<PList>(from->Name, from->EnableParamName, from->EnumParamName, from->Prop);
    from->CopyTo(*to);
}

PList* SetParam::GetMainParams() const {
    auto lists = PointLists();
    return lists.empty() ? nullptr : lists[0];
}

namespace {
PVector2* FirstAnchor(const PList* main) {
    if (!main || main->List.empty()) return nullptr;
    return dynamic_cast<PVector2*>(main->List[0].get());
}
bool Listed(const std::vector<const BaseParam*>& list, const BaseParam* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}
} // namespace

void SetParam::AddSetKey(const ParamSetResult& result, const std::vector<const BaseParam*>& alreadyAdded) {
    if (result.Result != EParamSetResult::KeyAdded || !result.AddedKey) return;
    float x = result.AddedKey->x_;
    UpdateCurValue();
    for (PVector2* v : Points()) {
        PFloat* px = v->X();
        PFloat* py = v->Y();
        if (!px || !py || Listed(alreadyAdded, px) || Listed(alreadyAdded, py)) continue;
        px->ForceAddKeyFrame(x);
        py->ForceAddKeyFrame(x);
    }
}

void SetParam::DeleteKeyFrames(const std::vector<int>& indexes) {
    for (PVector2* v : Points()) v->DeleteKeyFrames(indexes);
}

void SetParam::SyncKeyFrames() {
    PVector2* first = FirstAnchor(GetMainParams());
    if (!first || !first->X()) return;
    std::vector<float> times;
    for (auto& k : first->X()->KeyFrames) times.push_back(k->x_);
    for (PVector2* v : Points()) {
        PFloat* px = v->X();
        PFloat* py = v->Y();
        if (!px || !py) continue;
        if (px->KeyFrames.size() != times.size()) {
            Engine::Log::Warning(kMessedUp);
            continue;
        }
        for (size_t j = 0; j < times.size(); ++j) {
            px->KeyFrames[j]->SetX(times[j]);
            if (j < py->KeyFrames.size()) py->KeyFrames[j]->SetX(times[j]);
        }
    }
}

void SetParam::SyncCurveX() {
    PList* main = GetMainParams();
    PVector2* first = FirstAnchor(main);
    if (!first || !first->X()) return;
    std::vector<float> times;
    for (auto& k : first->X()->KeyFrames) times.push_back(k->x_);
    for (auto& p : main->List) {
        auto* v = dynamic_cast<PVector2*>(p.get());
        if (!v || !v->X() || !v->Y()) continue;
        if (v->X()->KeyFrames.size() != times.size()) {
            Engine::Log::Warning(kMessedUp);
            continue;
        }
        for (size_t j = 0; j < times.size(); ++j) {
            v->X()->KeyFrames[j]->SetX(times[j]);
            if (j < v->Y()->KeyFrames.size()) v->Y()->KeyFrames[j]->SetX(times[j]);
        }
    }
}

void SetParam::SortKeyFrames() {
    for (PVector2* v : Points()) {
        if (v->X()) v->X()->SortOwnKeys();
        if (v->Y()) v->Y()->SortOwnKeys();
    }
}

std::vector<std::shared_ptr<BaseParam>> SetParam::GetAllParamsForUndo() const {
    std::vector<std::shared_ptr<BaseParam>> all;
    for (PList* list : PointLists())
        if (list)
            for (auto& p : list->List)
                if (dynamic_cast<PVector2*>(p.get())) all.push_back(p);
    return all;
}

std::vector<std::shared_ptr<BaseParam>> SetParam::GetAllParamsForCopy() const {
    std::vector<std::shared_ptr<BaseParam>> all;
    for (PList* list : PointLists())
        if (list)
            for (auto& p : list->List)
                if (auto* v = dynamic_cast<PVector2*>(p.get()))
                    for (auto& c : v->Params) all.push_back(c);
    return all;
}

void SetParam::CreateKeyFramesFor(AnimParam& parameter) {
    parameter.UpdateCurValue();
    std::vector<float> times;
    for (auto& k : GetKeyFrames(false)) times.push_back(k->x_);
    if (auto* group = dynamic_cast<GroupParam*>(&parameter)) {
        for (auto& c : group->Params)
            if (c)
                for (float t : times) c->ForceAddKeyFrame(t);
    } else {
        for (float t : times) parameter.ForceAddKeyFrame(t);
    }
}

void SetParam::UpdateCurValue() {
    for (PVector2* v : Points()) v->UpdateCurValue();
}

void SetParam::SetAutoKey(bool flag) {
    autoKey_ = flag;
    for (PVector2* v : Points()) v->SetAutoKey(flag);
}

std::vector<std::shared_ptr<PKeyFrame>> SetParam::GetKeyFrames(bool deep) {
    PVector2* first = FirstAnchor(GetMainParams());
    if (!first) return {};
    if (!deep) return first->GetKeyFrames(false);
    std::vector<std::shared_ptr<PKeyFrame>> all;
    for (PList* list : PointLists()) {
        if (!list) continue;
        auto keys = list->GetKeyFrames(true);
        all.insert(all.end(), keys.begin(), keys.end());
    }
    return all;
}

} // namespace Quorvel::Data
