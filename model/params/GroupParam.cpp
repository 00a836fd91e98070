#include "model/params/GroupParam.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/params/NData.h"
#include "model/params/PFloat.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(GroupParam, "Quorvel.Data.GroupParam", AnimParam) {
    b.Field("Params", &GroupParam::Params)
        .Keep()
        .Field("CanSync", &GroupParam::CanSync)
        .Field("Sync", &GroupParam::Sync)
        .Field("IsRange", &GroupParam::IsRange);
}

QV_SERIAL_REGISTER(PVector2, "Quorvel.Data.PVector2", GroupParam) {
    b.Property<glm::vec2>(
        "OriVec2", [](const PVector2& p) { return p.OriVec2(); }, [](PVector2& p, glm::vec2 v) { p.SetOriVec2(v); });
}

QV_SERIAL_REGISTER(PVector3, "Quorvel.Data.PVector3", GroupParam) {}

GroupParam::GroupParam() = default;

GroupParam::GroupParam(std::string name, NData* prop) : AnimParam(std::move(name), 0, 0, 0, nullptr, prop, false) {
    Sync = true;
}

PFloat* GroupParam::Child(size_t i) const {
    return i < Params.size() ? dynamic_cast<PFloat*>(Params[i].get()) : nullptr;
}

ParamSetResult GroupParam::Set(AnimParam& param, float val, bool refreshUI) {
    float old = param.Value;
    float divisor = std::fabs(old) < 0.0001f ? 1.0f : old;
    ParamSetResult result = param._Set(val);
    if (CanSync && Sync) {
        for (auto& c : Params) {
            if (!c || c.get() == &param) continue;
            c->_Set(std::fabs(c->Value) < 0.0001f ? val : val / divisor * c->Value);
        }
    }
    auto& services = ParamServices::Get();
    const auto& context = OpenProject::Current().Context;
    const bool mini = context && context->IsMINI();
    if (mini && refreshUI) services.OnSetParam(param, result);
    if (GetAutoKey()) {
        float x = LayerLocalTimeP();
        for (auto& c : Params)
            if (c) c->AddKeyFrame(x);
    }
    if (!mini && refreshUI) services.OnSetParam(param, result);
    return result;
}

void GroupParam::OnSet(AnimParam& param, PKeyFrame& keyFrame) {
    int i = -1;
    for (size_t j = 0; j < param.KeyFrames.size(); ++j)
        if (param.KeyFrames[j].get() == &keyFrame) i = static_cast<int>(j);
    if (i < 0) return;
    for (auto& c : Params) {
        if (!c || c.get() == &param || static_cast<size_t>(i) >= c->KeyFrames.size()) continue;
        c->KeyFrames[i]->x_ = keyFrame.x_;
    }
}

std::vector<std::shared_ptr<PKeyFrame>> GroupParam::GetKeyFramesAt(size_t index) {
    return index < Params.size() && Params[index] ? Params[index]->KeyFrames
                                                  : std::vector<std::shared_ptr<PKeyFrame>>{};
}

std::vector<std::shared_ptr<PKeyFrame>> GroupParam::GetKeyFrames(bool deep) {
    if (!deep) return Params.empty() || !Params[0] ? std::vector<std::shared_ptr<PKeyFrame>>{} : Params[0]->KeyFrames;
    std::vector<std::shared_ptr<PKeyFrame>> all;
    for (auto& c : Params) {
        if (!c) continue;
        auto keys = c->GetKeyFrames(true);
        all.insert(all.end(), keys.begin(), keys.end());
    }
    return all;
}

ParamSetResult GroupParam::AddKeyFrame(float x) {
    if (x < 0 || x > 1) return ParamSetResult::None();
    std::vector<std::vector<std::shared_ptr<PKeyFrame>>> snapshot;
    for (auto& c : Params) snapshot.push_back(c ? c->KeyFrames : std::vector<std::shared_ptr<PKeyFrame>>{});
    ParamSetResult last;
    bool allAdded = true;
    for (auto& c : Params) {
        if (!c) continue;
        last = c->AddKeyFrame(x);
        if (last.Result != EParamSetResult::KeyAdded) allAdded = false;
    }
    if (!allAdded)
        for (size_t i = 0; i < Params.size(); ++i)
            if (Params[i]) Params[i]->KeyFrames = snapshot[i];
    return last;
}

void GroupParam::DeleteKeyFrames(const std::vector<int>& indexes) {
    for (auto& c : Params) {
        if (!c) continue;
        std::vector<PKeyFrame*> doomed;
        for (int i : indexes) {
            if (i < 0 || static_cast<size_t>(i) >= c->KeyFrames.size()) {
                Engine::Log::Error("请检查，PPath KeyFrame错乱？");
                continue;
            }
            doomed.push_back(c->KeyFrames[i].get());
        }
        std::erase_if(c->KeyFrames,
                      [&](auto& k) { return std::find(doomed.begin(), doomed.end(), k.get()) != doomed.end(); });
    }
}

void GroupParam::SyncKeyFrames() {
    if (Params.empty() || !Params[0]) return;
    size_t count = Params[0]->KeyFrames.size();
    for (size_t i = 1; i < Params.size(); ++i) {
        auto& c = Params[i];
        if (!c) continue;
        while (c->KeyFrames.size() > count) c->KeyFrames.pop_back();
        while (c->KeyFrames.size() < count) {
            if (c->KeyFrames.empty()) c->KeyFrames.push_back(std::make_shared<PKeyFrame>(0.0f, c.get()));
            else c->KeyFrames.push_back(c->KeyFrames.back()->Clone());
        }
    }
}

void GroupParam::SetAutoKey(bool flag) {
    for (auto& c : Params)
        if (c) c->SetAutoKey(flag);
}

bool GroupParam::GetAutoKey() const { return !Params.empty() && Params[0] && Params[0]->GetAutoKey(); }

void GroupParam::GetRange(float& min, float& max) const {
    for (auto& c : Params) {
        if (!c) continue;
        min = std::min(min, c->Min);
        max = std::max(max, c->Max);
    }
}

void GroupParam::UpdateCurValue() {
    for (auto& c : Params)
        if (c) c->UpdateCurValue();
}

void GroupParam::Reset() {
    for (auto& c : Params)
        if (c) c->Reset();
    BandEnabled = false;
    WiggleEnabled = false;
    ExpressionEnabled = false;
    SetExpression("");
}

void GroupParam::OnFixRef(NData* prop) {
    AnimParam::OnFixRef(prop);
    for (auto& c : Params) {
        if (!c) continue;
        c->OnFixRef(prop);
        c->Group = this;
    }
}

void GroupParam::SetOnValueChanged(ValueChangedCallback cb) {
    for (auto& c : Params)
        if (c) c->SetOnValueChanged(cb);
}

void GroupParam::AssignTo(BaseParam& retBase) const {
    AnimParam::AssignTo(retBase);
    auto* ret = dynamic_cast<GroupParam*>(&retBase);
    if (!ret) return;
    ret->Sync = Sync;
    for (size_t i = 0; i < Params.size() && i < ret->Params.size(); ++i)
        if (Params[i] && ret->Params[i]) Params[i]->AssignTo(*ret->Params[i]);
    ret->ExpressionEnabled = ExpressionEnabled;
    ret->SetExpression(_Expression);
}

// ---------------------------------------------------------------- PVector2

PVector2::PVector2(std::string name, glm::vec2 vec, glm::vec2 min, glm::vec2 max, NData* prop)
    : GroupParam(std::move(name), prop) {
    Params.push_back(std::make_shared<PFloat>(Name, vec.x, min.x, max.x, this, prop, false));
    Params.push_back(std::make_shared<PFloat>(Name, vec.y, min.y, max.y, this, prop, false));
}

PVector2::PVector2(std::string name, float x, float y, float minx, float miny, float maxx, float maxy, NData* prop)
    : PVector2(std::move(name), {x, y}, {minx, miny}, {maxx, maxy}, prop) {}

glm::vec2 PVector2::OriVec2() const { return {X() ? X()->OriValue : 0.0f, Y() ? Y()->OriValue : 0.0f}; }

void PVector2::SetOriVec2(glm::vec2 v) {
    if (X()) X()->OriValue = v.x;
    if (Y()) Y()->OriValue = v.y;
}

glm::vec2 PVector2::EvalVec2() { return EvalVec2(LayerCurTime(), true); }
glm::vec2 PVector2::EvalVec2(float time) { return EvalVec2(time, true); }
glm::vec2 PVector2::EvalVec2(bool influence) { return EvalVec2(LayerCurTime(), influence); }

glm::vec2 PVector2::EvalVec2(float time, bool influence) {
    if (ExpressionGate(time, influence)) return DoExpVec2(time);
    return {X() ? X()->Eval(time, influence) : 0.0f, Y() ? Y()->Eval(time, influence) : 0.0f};
}

glm::vec2 PVector2::DoExpVec2(float time) {
    RunExp(time);
    glm::vec2 stored{X() ? X()->Value : 0.0f, Y() ? Y()->Value : 0.0f};
    if (!interpreter_) return stored;
    ExpressionValue val = interpreter_->GetVal();
    if (val.kind == ExpressionValue::Kind::Number) return glm::vec2(static_cast<float>(val.number));
    if (val.kind == ExpressionValue::Kind::List) {
        if (val.list.size() == 1) return glm::vec2(static_cast<float>(val.list[0]));
        if (val.list.size() == 2) return {static_cast<float>(val.list[0]), static_cast<float>(val.list[1])};
    }
    return stored;
}

ParamSetResult PVector2::Set(glm::vec2 v, bool refreshUI) {
    if (X()) X()->_Set(v.x);
    ParamSetResult result = Y() ? Y()->_Set(v.y) : ParamSetResult::None();
    if (refreshUI) ParamServices::Get().OnSetParam(*this, result);
    return result;
}

ShaderBinding PVector2::GetShaderBinding() const {
    const glm::vec2 v = const_cast<PVector2*>(this)->EvalVec2();
    return ShaderBinding::OfVector(Name, v.x, v.y);
}

std::shared_ptr<BaseParam> PVector2::CreateInstanceForClone() const {
    glm::vec2 v = const_cast<PVector2*>(this)->EvalVec2();
    glm::vec2 lo{X() ? X()->Min : 0.0f, Y() ? Y()->Min : 0.0f};
    glm::vec2 hi{X() ? X()->Max : 0.0f, Y() ? Y()->Max : 0.0f};
    return std::make_shared<PVector2>(Name, v, lo, hi, Prop);
}

// ---------------------------------------------------------------- PVector3

PVector3::PVector3(std::string name, glm::vec3 vec, glm::vec3 min, glm::vec3 max, NData* prop)
    : GroupParam(std::move(name), prop) {
    for (int i = 0; i < 3; ++i)
        Params.push_back(std::make_shared<PFloat>(Name, vec[i], min[i], max[i], this, prop, false));
}

glm::vec3 PVector3::EvalVec3() { return EvalVec3(LayerCurTime(), true); }
glm::vec3 PVector3::EvalVec3(float time) { return EvalVec3(time, true); }
glm::vec3 PVector3::EvalVec3(bool influence) { return EvalVec3(LayerCurTime(), influence); }

glm::vec3 PVector3::EvalVec3(float time, bool influence) {
    if (ExpressionGate(time, influence)) return DoExpVec3(time);
    glm::vec3 r{0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (Child(i)) r[i] = Child(i)->Eval(time, influence);
    return r;
}

glm::vec3 PVector3::DoExpVec3(float time) {
    RunExp(time);
    glm::vec3 stored{0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (Child(i)) stored[i] = Child(i)->Value;
    if (!interpreter_) return stored;
    ExpressionValue val = interpreter_->GetVal();
    auto f = [&](size_t i) { return static_cast<float>(val.list[i]); };
    if (val.kind == ExpressionValue::Kind::Number) return glm::vec3(static_cast<float>(val.number));
    if (val.kind == ExpressionValue::Kind::List) {
        if (val.list.size() == 1) return glm::vec3(f(0));
        if (val.list.size() == 2) return {f(0), f(1), f(1)};
        if (val.list.size() == 3) return {f(0), f(1), f(2)};
    }
    return stored;
}

ParamSetResult PVector3::Set(glm::vec3 v) {
    ParamSetResult result;
    for (int i = 0; i < 3; ++i)
        if (Child(i)) result = Child(i)->_Set(v[i]);
    ParamServices::Get().OnSetParam(*this, result);
    return result;
}

ShaderBinding PVector3::GetShaderBinding() const {
    const glm::vec3 v = const_cast<PVector3*>(this)->EvalVec3();
    return ShaderBinding::OfVector(Name, v.x, v.y, v.z);
}

std::shared_ptr<BaseParam> PVector3::CreateInstanceForClone() const {
    glm::vec3 v = const_cast<PVector3*>(this)->EvalVec3();
    glm::vec3 lo{0, 0, 0}, hi{0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (Child(i)) {
            lo[i] = Child(i)->Min;
            hi[i] = Child(i)->Max;
        }
    return std::make_shared<PVector3>(Name, v, lo, hi, Prop);
}

} // namespace Quorvel::Data
