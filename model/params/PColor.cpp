#include "model/params/PColor.h"

#include "engine/base/Numbers.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(PColor, "Quorvel.Data.PColor", AnimParam) {
    b.Field("Enums", &PColor::Enums)
        .Field("Color", &PColor::Color)
        .Field("OriColor", &PColor::OriColor)
        .Field("PickSourceOnly", &PColor::PickSourceOnly);
}

PColor::PColor(std::string name, Data::Color color, GroupParam* group, NData* prop)
    : AnimParam(std::move(name), 0, 0, 1, group, prop, false), Color(color), OriColor(color) {}

Data::Color PColor::EvalColor() { return EvalColor(LayerCurTime(), true); }
Data::Color PColor::EvalColor(float time) { return EvalColor(time, true); }
Data::Color PColor::EvalColor(bool influence) { return EvalColor(LayerCurTime(), influence); }

Data::Color PColor::KeyColor(const PKeyFrame& k) const {
    const Data::Color* c = std::get_if<Data::Color>(&k.extra_);
    return c ? *c : Color;
}

Data::Color PColor::EvalColor(float time, bool influence) {
    if (ExpressionGate(time, influence)) return DoExpColor(time);
    if (KeyFrames.empty()) return Color;
    float b = _Eval(time, influence);
    float D = LayerDuration();
    if (BandEnabled) {
        int frame = Engine::RoundToInt(ParamServices::Get().FPS() * time);
        float value;
        if (BandValue(frame, value)) b = value;
    }
    if (WiggleEnabled) {
        PFloat* seedParam = WiggleSeed();
        float seed = seedParam ? 0.2f * seedParam->Eval() : 0.0f;
        PEnum* type = WiggleType();
        int kind = type ? TruncToInt(type->Eval()) : 0;
        PFloat* freq = WiggleFreq();
        PFloat* amp = WiggleAmp();
        float f = freq ? freq->Eval() : 10.0f;
        float a = amp ? amp->Eval() : 0.5f;
        if (kind != 0) {
            b = std::sin(seed + f * time) * a;
        } else {
            PFloat* octaves = WiggleOctaves();
            PFloat* mult = WiggleAmpMult();
            float n = ParamServices::Get().OctavePerlin(seed + time, seed + 1, f, a,
                                                        octaves ? TruncToInt(octaves->Eval()) : 1,
                                                        mult ? mult->Eval() : 0.5f);
            b = 1.0f / (1.0f + std::exp(-n));
        }
    }
    float p = time / D;
    if (p <= KeyFrames.front()->x_) return KeyColor(*KeyFrames.front());
    if (p >= KeyFrames.back()->x_) return KeyColor(*KeyFrames.back());
    for (size_t i = 0; i + 1 < KeyFrames.size(); ++i) {
        const PKeyFrame& k0 = *KeyFrames[i];
        const PKeyFrame& k1 = *KeyFrames[i + 1];
        if (!(k0.x_ <= p && p <= k1.x_)) continue;
        float f;
        if (BandEnabled || WiggleEnabled) {
            f = b;
        } else {
            float d = k1.y_ - k0.y_;
            if (std::fabs(d) < 0.0001f) d = d < 0 ? -0.0001f : 0.0001f;
            f = (b - k0.y_) / d;
        }
        f = std::clamp(f, 0.0f, 1.0f);
        Data::Color c0 = KeyColor(k0), c1 = KeyColor(k1);
        return {c0.r + f * (c1.r - c0.r), c0.g + f * (c1.g - c0.g), c0.b + f * (c1.b - c0.b), c0.a + f * (c1.a - c0.a)};
    }
    return Color;
}

Data::Color PColor::DoExpColor(float time) {
    RunExp(time);
    if (!interpreter_) return Color;
    ExpressionValue val = interpreter_->GetVal();
    if (val.kind != ExpressionValue::Kind::List || val.list.empty() || val.list.size() > 4) return Color;
    float c[4];
    for (size_t i = 0; i < 4; ++i) c[i] = static_cast<float>(val.list[std::min(i, val.list.size() - 1)]);
    return {c[0], c[1], c[2], c[3]};
}

void PColor::UpdateColor() { Color = EvalColor(LayerCurTime(), false); }

ParamSetResult PColor::AddKeyFrame(float x) {
    ParamSetResult r = AnimParam::AddKeyFrame(x);
    if (r.Result == EParamSetResult::KeyAdded && r.AddedKey) r.AddedKey->y_ = r.AddedKey->x_;
    if (r.AddedKey) r.AddedKey->SetExtra(Color);
    return r;
}

void PColor::SetShader(Engine::CommandBuffer* cmd, Engine::RenderTexture*) {
    if (!ParamServices::Get().ColorPickerShowing()) Color = EvalColor();
    BindShaderGlobal(cmd, GetShaderBinding());
}

ShaderBinding PColor::GetShaderBinding() const {
    ShaderBinding s;
    s.kind = ShaderBinding::Kind::Color;
    s.name = Name;
    s.v[0] = Color.r;
    s.v[1] = Color.g;
    s.v[2] = Color.b;
    s.v[3] = Color.a;
    return s;
}

std::shared_ptr<BaseParam> PColor::CreateInstanceForClone() const {
    return std::make_shared<PColor>(Name, Color, Group, Prop);
}

void PColor::AssignTo(BaseParam& retBase) const {
    AnimParam::AssignTo(retBase);
    if (auto* ret = dynamic_cast<PColor*>(&retBase)) ret->Color = Color;
}

void PColor::Reset() {
    AnimParam::Reset();
    Color = OriColor;
}

} // namespace Quorvel::Data
