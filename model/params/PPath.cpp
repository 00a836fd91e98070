#include "model/params/PPath.h"

#include "core/Util.h"
#include "model/params/NData.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(PPath, "Quorvel.Data.PPath", SetParam) {
    b.Field("HandleTypes", &PPath::HandleTypes)
        .Field("P0s", &PPath::P0s)
        .Field("P1s", &PPath::P1s)
        .Field("P2s", &PPath::P2s)
        .Field("Closed", &PPath::Closed)
        .Field("PathExpanded", &PPath::PathExpanded)
        .Field("CanPathTransform", &PPath::CanPathTransform)
        .Field("_center", &PPath::center_)
        .Field("_rotation", &PPath::rotation_)
        .Field("_scale", &PPath::scale_);
}

PPath::PPath() { CanPathTransform = true; }

PPath::PPath(std::string name, NData* prop) : SetParam(std::move(name), prop) {
    HandleTypes = std::make_shared<PList>("_shape_vector_handle", "", "", prop);
    P0s = std::make_shared<PList>("_shape_vector_p0", "", "", prop);
    P1s = std::make_shared<PList>("_shape_vector_p1", "", "", prop);
    P2s = std::make_shared<PList>("_shape_vector_p2", "", "", prop);
    Closed = std::make_shared<PBool>("_shape_vector_path_closed", false, nullptr, prop);
    center_ = std::make_shared<PVector2>("_shape_center", glm::vec2(0.5f, 0.5f), glm::vec2(-1, -1), glm::vec2(1, 1),
                                         prop);
    rotation_ = std::make_shared<PFloat>("_shape_rotation", 0, 0, 360, nullptr, prop);
    rotation_->Cycle = 360;
    scale_ = std::make_shared<PFloat>("_shape_scale", 1, 0, 4, nullptr, prop);
}

std::vector<PList*> PPath::PointLists() const { return {P0s.get(), P1s.get(), P2s.get()}; }

template <class T>
T* PPath::Lookup(const std::shared_ptr<T>& own, const char* key) const {
    if (own) return own.get();
    if (!Prop) return nullptr;
    for (std::string prefix : {"", "_transform/", "_path_transform/"}) {
        auto p = Prop->GetParam(prefix + key);
        if (auto* t = dynamic_cast<T*>(p.get())) return t;
    }
    return nullptr;
}

PVector2* PPath::Center() const { return Lookup(center_, "_shape_center"); }
PFloat* PPath::Rotation() const { return Lookup(rotation_, "_shape_rotation"); }
PFloat* PPath::Scale() const { return Lookup(scale_, "_shape_scale"); }

glm::vec2 PPath::GetCenter(float time) {
    PVector2* center = Center();
    PFloat* rotation = Rotation();
    PFloat* scale = Scale();
    glm::vec2 c = (center ? center->EvalVec2() : glm::vec2(0.5f, 0.5f)) - glm::vec2(0.5f, 0.5f);
    float r = glm::radians(rotation ? rotation->Eval() : 0.0f);
    float s = scale ? scale->Eval() : 1.0f;
    glm::vec2 sum(0, 0);
    int count = 0;
    for (auto& p : P0s ? P0s->List : std::vector<std::shared_ptr<BaseParam>>{}) {
        auto* v = dynamic_cast<PVector2*>(p.get());
        if (!v) continue;
        glm::vec2 a = v->EvalVec2(time);
        sum += c + s * Util::Rotate(a, r);
        ++count;
    }
    return count ? sum / static_cast<float>(count) : c;
}

void PPath::AddPoint(glm::vec2 anchor, glm::vec2 cp0, glm::vec2 cp1, int handleType) {
    if (!P0s || !P1s || !P2s || !HandleTypes) return;
    glm::vec2 lo(-1, -1), hi(1, 1);
    P0s->Add(std::make_shared<PVector2>("point", anchor, lo, hi, Prop));
    P1s->Add(std::make_shared<PVector2>("cp0", cp0, lo, hi, Prop));
    P2s->Add(std::make_shared<PVector2>("cp1", cp1, lo, hi, Prop));
    HandleTypes->Add(std::make_shared<PEnum>("htype", handleType, nullptr, Prop));
}

void PPath::MakeSquare() {
    auto [w, h] = ParamServices::Get().ProjectResolution();
    float longer = static_cast<float>(std::max(w, h));
    float shorter = static_cast<float>(std::min(w, h));
    float a = 0.1f * longer / shorter;
    for (glm::vec2 p : {glm::vec2(-0.2f, a), glm::vec2(0.2f, a), glm::vec2(0.2f, -a), glm::vec2(-0.2f, -a)})
        AddPoint(p, {0, 0}, {0, 0}, 0);
    if (Closed) Closed->Set(1, false);
}

void PPath::MakeCircle() {
    const float r = 0.20001104f, h = 0.11068537f, e = 0.00026386976f;
    AddPoint({0, r}, {h, -e}, {-e, h}, 1);
    AddPoint({r, 0}, {-e, -h}, {h, e}, 1);
    AddPoint({0, -r}, {-h, e}, {e, -h}, 1);
    AddPoint({-r, 0}, {e, h}, {-h, -e}, 1);
    if (Closed) Closed->Set(1, false);
}

std::vector<std::shared_ptr<PKeyFrame>> PPath::GetKeyFrames(bool deep) {
    auto all = SetParam::GetKeyFrames(deep);
    if (!deep || !P0s || P0s->List.empty()) return all;
    if (HandleTypes) {
        auto keys = HandleTypes->GetKeyFrames(true);
        all.insert(all.end(), keys.begin(), keys.end());
    }
    if (Closed) {
        auto keys = Closed->GetKeyFrames(true);
        all.insert(all.end(), keys.begin(), keys.end());
    }
    return all;
}

void PPath::OnFixRef(NData* prop) {
    SetParam::OnFixRef(prop);
    for (auto* list : {HandleTypes.get(), P0s.get(), P1s.get(), P2s.get()})
        if (list) list->OnFixRef(prop);
    if (Closed) Closed->OnFixRef(prop);
    if (center_) center_->OnFixRef(prop);
    if (scale_) scale_->OnFixRef(prop);
    if (rotation_) rotation_->OnFixRef(prop);
}

std::shared_ptr<BaseParam> PPath::CreateInstanceForClone() const { return std::make_shared<PPath>(Name, Prop); }

void PPath::AssignTo(BaseParam& retBase) const {
    SetParam::AssignTo(retBase);
    auto* ret = dynamic_cast<PPath*>(&retBase);
    if (!ret) return;
    CopyPointList(HandleTypes, ret->HandleTypes);
    CopyPointList(P0s, ret->P0s);
    CopyPointList(P1s, ret->P1s);
    CopyPointList(P2s, ret->P2s);
    if (Closed && ret->Closed) Closed->AssignTo(*ret->Closed);
    if (center_) {
        if (ret->center_) center_->AssignTo(*ret->center_);
        if (scale_ && ret->scale_) scale_->AssignTo(*ret->scale_);
        if (rotation_ && ret->rotation_) rotation_->AssignTo(*ret->rotation_);
    }
}

void PPath::Reset() {
    for (auto* list : {P0s.get(), P1s.get(), P2s.get(), HandleTypes.get()})
        if (list) list->List.clear();
    if (Closed) Closed->Value = -1;
    if (center_) center_->Reset();
    if (scale_) scale_->Reset();
    if (rotation_) rotation_->Reset();
}

} // namespace Quorvel::Data
