#include "model/params/PKeyFrame.h"

#include "core/Context.h"
#include "core/Easing.h"
#include "core/Util.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NodeBase.h"
#include "model/params/ParamServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(PKeyFrame, "Quorvel.Data.PKeyFrame", Engine::Serial::Object) {
    b.Field("_hovered", &PKeyFrame::hovered_)
        .Field("_selected", &PKeyFrame::selected_)
        .Field("Handle", &PKeyFrame::Handle)
        .Field("Interpolation", &PKeyFrame::Interpolation)
        .Field("Ease", &PKeyFrame::Ease)
        .Field("CP0", &PKeyFrame::CP0)
        .Field("CP1", &PKeyFrame::CP1)
        .Field("CP2", &PKeyFrame::CP2)
        .Field("_x", &PKeyFrame::x_)
        .Field("_y", &PKeyFrame::y_)
        .Field("_extra", &PKeyFrame::extra_)
        .Field("_lastPosTime", &PKeyFrame::lastPosTime_)
        .Transient(); // a sampling cache, reset before use
}

int KeyEvent::Add(std::function<void()> fn) {
    int id = next_++;
    handlers_.emplace_back(id, std::move(fn));
    return id;
}

void KeyEvent::Remove(int id) {
    std::erase_if(handlers_, [id](auto& h) { return h.first == id; });
}

void KeyEvent::Invoke() const {
    auto copy = handlers_;
    for (auto& [id, fn] : copy)
        if (fn) fn();
}

PKeyFrame::PKeyFrame(float x, AnimParam* param) : Param(param), x_(x), y_(param ? param->Value : 0) {}

void PKeyFrame::SetX(float x) {
    x_ = x;
    if (Param && Param->Group) Param->Group->OnSet(*Param, *this);
}

void PKeyFrame::SetY(float y) {
    if (Param) {
        if (Param->Clamp) y = y < Param->Min ? Param->Min : (y > Param->Max ? Param->Max : y);
        if (Param->ForceHold()) y = static_cast<float>(TruncToInt(y));
    }
    y_ = y;
}

int PKeyFrame::IndexInParam() const {
    if (!Param) return -1;
    auto keys = Param->GetKeyFrames(false);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].get() == this) return static_cast<int>(i);
    return -1;
}

void PKeyFrame::SetSelected(bool s) {
    if (!Param) {
        Engine::Log::Error("key frame already deleted,please fix");
        return;
    }
    selected_ = s;
    OnSelectCB.Invoke();
    lastPosTime_ = FLT_MAX;
    GroupParam* group = Param->Group;
    if (!group) return;
    int i = IndexInParam();
    if (i < 0) Engine::Log::Error("maybe key frame-> param-> parent reference messed up?");
#ifndef NDEBUG
    if (!group->Params.empty() && group->Params[0]) {
        size_t first = group->Params[0]->KeyFrames.size();
        for (auto& c : group->Params)
            if (c && c->KeyFrames.size() != first)
                Engine::Log::Error("group key frames are not synced, please check!!");
    }
#endif
    for (auto& c : group->Params) {
        if (!c || c.get() == Param) continue;
        if (i < 0 || static_cast<size_t>(i) >= c->KeyFrames.size()) {
            group->SyncKeyFrames();
            Engine::Log::Error("Fix Me: Key frame messed up!");
            return;
        }
        PKeyFrame& k = *c->KeyFrames[i];
        k.selected_ = s;
        k.lastPosTime_ = FLT_MAX;
        k.OnSelectCB.Invoke();
    }
}

void PKeyFrame::SetHovered(bool h) {
    if (!Param) {
        Engine::Log::Error("key frame already deleted,please fix");
        return;
    }
    GroupParam* group = Param->Group;
    const auto& context = OpenProject::Current().Context;
    if (group && context && context->UIState() == EUIState::Curve) {
        int i = IndexInParam();
        if (i < 0) {
            Engine::Log::Error("key frame already deleted?" + Param->GetTypeInfo().ShortName());
            return;
        }
        for (auto& c : group->Params) {
            if (!c || c.get() == Param || static_cast<size_t>(i) >= c->KeyFrames.size()) continue;
            c->KeyFrames[i]->hovered_ = h;
            c->KeyFrames[i]->OnHoveredCB.Invoke();
        }
    }
    hovered_ = h;
    OnHoveredCB.Invoke();
}

PKeyFrame* PKeyFrame::Prev() const {
    if (!Param) return const_cast<PKeyFrame*>(this);
    auto& keys = Param->KeyFrames;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].get() == this) return i == 0 ? keys[0].get() : keys[i - 1].get();
    return const_cast<PKeyFrame*>(this);
}

PKeyFrame* PKeyFrame::Next() const {
    if (!Param) return const_cast<PKeyFrame*>(this);
    auto& keys = Param->KeyFrames;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].get() == this) return i + 1 == keys.size() ? keys[i].get() : keys[i + 1].get();
    return const_cast<PKeyFrame*>(this);
}

float PKeyFrame::WorldTime() const {
    if (!Param) return x_;
    return Param->LayerWorldTime(x_ * Param->LayerDuration());
}

const Color* PKeyFrame::GetExtraColor() const {
    if (auto c = std::get_if<Color>(&extra_)) return c;
    if (HasExtraData()) Engine::Log::Error("key frame extra data is not a colour");
    return nullptr;
}

const std::string* PKeyFrame::GetExtraText() const {
    if (auto s = std::get_if<std::string>(&extra_)) return s;
    if (HasExtraData()) Engine::Log::Error("key frame extra data is not a text");
    return nullptr;
}

std::shared_ptr<PKeyFrame> PKeyFrame::Clone() const {
    auto k = std::make_shared<PKeyFrame>(x_, Param);
    k->SetY(y_);
    k->CP0 = CP0;
    k->CP1 = CP1;
    k->CP2 = CP2;
    k->Handle = Handle;
    k->Interpolation = Interpolation;
    k->Ease = Ease;
    k->extra_ = extra_; // a colour is a value; a text is immutable, so a copy shares nothing observable
    return k;
}

void PKeyFrame::OnFixRef(AnimParam* ap) {
    Param = ap;
    lastSampleTime_ = FLT_MAX;
    lastPosTime_ = FLT_MAX;
}

void PKeyFrame::ClampControlPoint(int dir) {
    if (!Param || Param->KeyFrames.size() <= 1) return;
    if (dir != 0) {
        float nx = Next()->x_;
        CP1.x = std::clamp(x_ + CP1.x, x_, std::max(x_, nx)) - x_;
    } else {
        float px = Prev()->x_;
        CP0.x = std::clamp(x_ + CP0.x, std::min(px, x_), x_) - x_;
    }
}

void PKeyFrame::BeginTrim() {
    if (Param) time_ = x_ * Param->LayerDuration();
}

void PKeyFrame::EndTrim() {
    if (!Param) return;
    x_ = std::clamp(time_ / Param->LayerDuration(), 0.0f, 1.0f);
}

void PKeyFrame::KeepCPs(const std::vector<std::shared_ptr<PKeyFrame>>& keys,
                        const std::vector<std::shared_ptr<PKeyFrame>>& oriKeys) {
    for (size_t i = 0; i < keys.size() && i < oriKeys.size(); ++i) {
        PKeyFrame& k = *keys[i];
        if (!k.Param || !k.Param->Prop) continue;
        k.lastPosTime_ = FLT_MAX;
        if (i + 1 >= keys.size() || i + 1 >= oriKeys.size()) continue;
        const PKeyFrame& o0 = *oriKeys[i];
        const PKeyFrame& o1 = *oriKeys[i + 1];
        float dy = o1.y_ - o0.y_;
        float dx = o1.x_ - o0.x_;
        float ny = keys[i + 1]->y_ - k.y_;
        float nx = keys[i + 1]->x_ - k.x_;
        if (std::fabs(dy) > 1e-4f) {
            k.CP0.y = o0.CP0.y / dy * ny;
            k.CP1.y = o0.CP1.y / dy * ny;
        }
        if (std::fabs(dx) > 1e-4f) {
            k.CP0.x = o0.CP0.x / dx * nx;
            k.CP1.x = o0.CP1.x / dx * nx;
        }
    }
}

void PKeyFrame::KeepTime(float x, const TimeSpan& o, const TimeSpan& t) {
    x_ = (o.Stretch * o.Duration * x - o.Stretch * o.Start + t.Start * t.Stretch) / (t.Stretch * t.Duration);
}

void PKeyFrame::KeepTime(const TimeSpan& oriTime, const TimeSpan& tarTime) { KeepTime(x_, oriTime, tarTime); }

void PKeyFrame::KeepTime(const Logic::NodeBase& oriNode, const Logic::NodeBase& tarNode) {
    x_ = (x_ * oriNode.GetTimeLineDuration() - oriNode.GetTimeLineStart() + tarNode.GetTimeLineStart()) /
         tarNode.GetTimeLineDuration();
}

void PKeyFrame::MakeBezierTangents(EHandle kind) {
    if (!Param || Param->KeyFrames.size() < 2) return;
    Handle = kind;
    auto& keys = Param->KeyFrames;
    int i = -1;
    for (size_t j = 0; j < keys.size(); ++j)
        if (keys[j].get() == this) i = static_cast<int>(j);
    if (i < 0) return;
    glm::vec2 me = Val();
    if (i == 0) {
        CP0 = {0, 0};
        CP1 = (keys[1]->Val() - me) * 0.5f;
    } else if (static_cast<size_t>(i) == keys.size() - 1) {
        CP0 = (keys[i - 1]->Val() - me) * 0.5f;
        CP1 = {0, 0};
    } else {
        glm::vec2 prev = keys[i - 1]->Val();
        glm::vec2 next = keys[i + 1]->Val();
        auto length = [](glm::vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); };
        float d = std::min(length(prev - me), length(next - me));
        glm::vec2 dir = prev - next;
        float dl = length(dir);
        glm::vec2 u = dl > 1e-5f ? dir / dl : glm::vec2(0, 0);
        CP0 = u * d * 0.25f;
        float cl = length(CP0);
        CP1 = cl > 1e-5f ? -(CP0 / cl) * d * 0.25f : glm::vec2(0, 0);
    }
}

void PKeyFrame::MakeAutoBezier() { MakeBezierTangents(EHandle::AutoBezier); }
void PKeyFrame::MakeBezier() { MakeBezierTangents(EHandle::Bezier); }

void PKeyFrame::MakeInterpolation(EInterpolation interpolation, EEasing easing) {
    if (interpolation == EInterpolation::Linear) {
        MakeLinear();
        return;
    }
    Handle = EHandle::Interpolation;
    Interpolation = interpolation;
    Ease = easing;
}

void PKeyFrame::MakeLinear() {
    Handle = EHandle::Linear;
    CP0 = CP1 = {0, 0};
}

void PKeyFrame::MakeHold() {
    Handle = EHandle::Hold;
    CP0 = CP1 = {0, 0};
}

float PKeyFrame::Evaluate(PKeyFrame& start, PKeyFrame& end, float t, float p) {
    float y0 = start.y_;
    float y1 = end.y_;
    switch (start.Handle) {
    case EHandle::Linear: return y0 + std::clamp(t, 0.0f, 1.0f) * (y1 - y0);
    case EHandle::Hold: {
        float duration = start.Param ? start.Param->LayerDuration() : 10.0f;
        return std::fabs(t - 1.0f) * duration <= 1.0f / ParamServices::Get().FPS() ? y1 : y0;
    }
    case EHandle::Interpolation:
        return Easing::Get(y0, y1, t, start.Interpolation, start.Ease, start.CP2.x, start.CP2.y);
    case EHandle::Bezier:
    case EHandle::AutoBezier: return start.SampleCurve(p, end);
    }
    return y0;
}

float PKeyFrame::SampleCurve(float p, PKeyFrame& end) {
    auto isCurve = [](EHandle h) { return h == EHandle::Bezier || h == EHandle::AutoBezier; };
    glm::vec2 t0 = isCurve(Handle) ? CP1 : glm::vec2(0, 0);
    glm::vec2 t1 = isCurve(end.Handle) ? end.CP0 : glm::vec2(0, 0);
    glm::vec2 a0 = Val();
    glm::vec2 a1 = end.Val();
    glm::vec2 c0 = a0 + t0;
    glm::vec2 c1 = a1 + t1;
    float fps = ParamServices::Get().FPS();
    float D = Param ? Param->LayerDuration() : 10.0f;
    float x0 = x_;
    float x1 = end.x_;
    float S = D * (x1 - x0);
    float R = std::min(std::min(S, 30.0f) * fps * 15.0f + 1.0f, 5000.0f);
    if (R < 2.0f * fps) R = 2.0f * fps;
    float step = 1.0f / R;
    float start = D * x0;
    float pos;
    if (D * p < lastPosTime_) {
        pos = start;
        lastSampleTime_ = start;
    } else {
        pos = lastSampleTime_;
    }
    lastPosTime_ = D * p;
    glm::vec2 point = a0;
    while (true) {
        float m = (pos - start) / S;
        point = Util::GetBezierPoint(a0, c0, a1, c1, m);
        if (!(m < 1.0f) || m < 0.0f || D * point.x >= D * p) break;
        // Far from zero a step can fall below the float spacing; never stand still.
        float next = pos + step;
        pos = next > pos ? next : std::nextafter(pos, FLT_MAX);
    }
    lastSampleTime_ = pos;
    return point.y;
}

} // namespace Quorvel::Data

namespace Engine::Serial {

void Codec<Quorvel::Data::KeyExtra>::Write(Writer& w, const Quorvel::Data::KeyExtra& e) {
    if (auto s = std::get_if<std::string>(&e)) {
        w.Json().String(*s);
    } else if (auto c = std::get_if<Quorvel::Data::Color>(&e)) {
        w.Json().BeginObject();
        w.Json().Key("$type");
        w.Json().String(std::string(Quorvel::Data::kColorTypeName) + ", " + kAssemblyName);
        Codec<Quorvel::Data::Color>::WriteComponents(w, *c);
        w.Json().EndObject();
    } else {
        w.Json().Null();
    }
}

void Codec<Quorvel::Data::KeyExtra>::Read(Reader& r, JsonIn& in, Quorvel::Data::KeyExtra& out) {
    switch (in.Peek()) {
    case JsonValue::Kind::Null: out = std::monostate{}; break;
    case JsonValue::Kind::String: out = std::string(in.GetString()); break;
    case JsonValue::Kind::Object: {
        // A colour carries its "$type"; an untagged one is still recognisable by its "r".
        bool tagged = false, tagIsColour = false, hasR = false;
        Quorvel::Data::Color c;
        in.BeginObject();
        Codec<Quorvel::Data::Color>::ReadComponents(
            r, in, c,
            [&](std::string_view key) {
                if (key != "$type" || tagged) return;
                tagged = true;
                tagIsColour = in.Peek() == JsonValue::Kind::String &&
                              StripAssembly(in.GetString()) == Quorvel::Data::kColorTypeName;
            },
            &hasR);
        if (tagged ? !tagIsColour : !hasR) throw SerialError("key extra data of an unknown kind");
        out = c;
        break;
    }
    default: throw SerialError(std::string("key extra data cannot be a ") + JsonValue::KindName(in.Peek()));
    }
}

} // namespace Engine::Serial
