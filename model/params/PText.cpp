#include "model/params/PText.h"

#include <cmath>
#include <cstdio>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(PText, "Quorvel.Data.PText", AnimParam) { b.Field("Text", &PText::Text); }

PText::PText(std::string name, std::string text, NData* prop)
    : AnimParam(std::move(name), 1, 0, 2, nullptr, prop, false), Text(std::move(text)) {}

std::string PText::EvalText() { return EvalText(LayerCurTime(), true); }
std::string PText::EvalText(bool influence) { return EvalText(LayerCurTime(), influence); }

namespace {
std::string KeyText(const PKeyFrame& k) {
    const std::string* s = k.GetExtraText();
    return s ? *s : std::string();
}
} // namespace

std::string PText::EvalText(float time, bool influence) {
    if (ExpressionGate(time, influence)) return DoExpText(time);
    if (KeyFrames.empty()) return Text;
    float p = time / LayerDuration();
    if (p <= KeyFrames.front()->x_) return KeyText(*KeyFrames.front());
    if (p >= KeyFrames.back()->x_) return KeyText(*KeyFrames.back());
    const PKeyFrame* last = KeyFrames.front().get();
    for (auto& k : KeyFrames)
        if (k->x_ <= p) last = k.get();
    return KeyText(*last);
}

std::string ExpressionNumberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string PText::DoExpText(float time) {
    RunExp(time);
    if (!interpreter_) return Text;
    ExpressionValue val = interpreter_->GetVal();
    switch (val.kind) {
    case ExpressionValue::Kind::None: return Text;
    case ExpressionValue::Kind::Number: return ExpressionNumberText(val.number);
    case ExpressionValue::Kind::Text: return val.text;
    case ExpressionValue::Kind::List: {
        std::string s = "[";
        for (size_t i = 0; i < val.list.size(); ++i) s += (i ? ", " : "") + ExpressionNumberText(val.list[i]);
        return s + "]";
    }
    }
    return Text;
}

void PText::UpdateText() { Text = EvalText(LayerCurTime() + 0.001f, true); }

std::shared_ptr<BaseParam> PText::CreateInstanceForClone() const { return std::make_shared<PText>(Name, Text, Prop); }

void PText::AssignTo(BaseParam& retBase) const {
    AnimParam::AssignTo(retBase);
    if (auto* ret = dynamic_cast<PText*>(&retBase)) ret->Text = Text;
}

ParamSetResult PText::AddKeyFrame(float x) {
    ParamSetResult r = AnimParam::AddKeyFrame(x);
    if (r.AddedKey) r.AddedKey->SetExtra(Text);
    return r;
}

} // namespace Quorvel::Data
