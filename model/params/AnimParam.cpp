/*
 * Stores one float that can change along a layer's timeline and works out its value at a given
 * time. Writes pass through SetInternal, which limits the value, and may then become a key. Reads
 * pass through _Eval, which takes the expression's result, or else the keyed or plain value with
 * wiggle and band added. Keys hold their time as a fraction of the layer's duration, so Evaluate
 * divides by LayerDuration before comparing. After loading, OnFixRef has to restore the prop,
 * parent and key links.
 */
#include "model/params/AnimParam.h"

#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/NodeBase.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(AnimParam, "Quorvel.Data.AnimParam", BaseParam) {
    b.Field("WiggleEnabled", &AnimParam::WiggleEnabled)
        .Field("BandEnabled", &AnimParam::BandEnabled)
        .Field("AboveZero", &AnimParam::AboveZero)
        .Field("CanRandomBandChannel", &AnimParam::CanRandomBandChannel)
        .Field("ExpressionEnabled", &AnimParam::ExpressionEnabled)
        .Field("_Expression", &AnimParam::_Expression)
        .Field("Style", &AnimParam::Style)
        .Field("NestedParams", &AnimParam::NestedParams)
        .Keep()
        .Field("KeyFrames", &AnimParam::KeyFrames)
        .Field("Nested", &AnimParam::Nested);
}

namespace {
// Positions in NestedParams, which the accessors below use to find a setting. Inserting an entry
// in the middle would shift the later accessors onto other settings, and the cast in NestedAt
// would notice that only where the class differs.
enum NestedIndex : size_t {
    kBandChannel = 0,
    kBandRange,
    kBandAmp,
    kBandAmpMult,
    kBandSmooth,
    kWiggleAmp,
    kWiggleAmpMult,
    kWiggleFreq,
    kWiggleOctaves,
    kBandRandomChannel,
    kWiggleSeed,
    kWiggleType
};

// Truncation comes first, so 0.99 is off and 1.0 is on. NaN becomes the lowest integer and is
// therefore off as well.
bool SwitchOn(float v) { return TruncToInt(v) >= 1; } // +infinity truncates to the lowest integer
} // namespace

AnimParam::AnimParam() = default;
AnimParam::~AnimParam() = default;

AnimParam::AnimParam(std::string name, float v, float min, float max, GroupParam* group, NData* prop, bool nested)
    : BaseParam(std::move(name), v, min, max, prop), Nested(nested) {
    Group = group;
    // A nested setting gets no default set, otherwise each setting would carry a further set of
    // settings.
    if (!nested) NestedParams.SetDefault();
}

// ---------------------------------------------------------------- layer facts

float AnimParam::LayerCurTime() const {
    auto* n = Node();
    return n ? n->GetCurTime() : 0.0f;
}
float AnimParam::LayerDuration() const {
    auto* n = Node();
    return n ? n->GetTimeLineDuration() : 10.0f;
}
int AnimParam::LayerTotalFrame() const {
    auto* n = Node();
    // Ten seconds to match LayerDuration's fallback, so at 30 frames per second this gives 300
    // frames.
    return n ? n->GetTotalFrame() : Engine::RoundToInt(10.0f * ParamServices::Get().FPS());
}
float AnimParam::LayerLocalTimeP() const {
    auto* n = Node();
    return n ? n->GetLocalTimeP() : 0.0f;
}
float AnimParam::LayerWorldTime(float localTime) const {
    auto* n = Node();
    // Without a node local time is used directly, with negative times raised to 0.
    return n ? n->ToWorldTime(localTime, true) : std::max(localTime, 0.0f);
}

// ---------------------------------------------------------------- nested settings

namespace {
// Gives null for a list that is too short or an entry of another class, so callers have to test
// the pointer before use.
template <class T>
T* NestedAt(const NestedParamList& nested, size_t i) {
    const auto& list = nested.Get();
    return i < list.size() ? dynamic_cast<T*>(list[i].get()) : nullptr;
}
} // namespace

PFloat* AnimParam::BandChannel() const { return NestedAt<PFloat>(NestedParams, kBandChannel); }
PFloat* AnimParam::BandRange() const { return NestedAt<PFloat>(NestedParams, kBandRange); }
PFloat* AnimParam::BandAmplitude() const { return NestedAt<PFloat>(NestedParams, kBandAmp); }
PFloat* AnimParam::BandAmpMult() const { return NestedAt<PFloat>(NestedParams, kBandAmpMult); }
PList* AnimParam::BandSmooth() const { return NestedAt<PList>(NestedParams, kBandSmooth); }
PFloat* AnimParam::WiggleAmp() const { return NestedAt<PFloat>(NestedParams, kWiggleAmp); }
PFloat* AnimParam::WiggleAmpMult() const { return NestedAt<PFloat>(NestedParams, kWiggleAmpMult); }
PFloat* AnimParam::WiggleFreq() const { return NestedAt<PFloat>(NestedParams, kWiggleFreq); }
PFloat* AnimParam::WiggleOctaves() const { return NestedAt<PFloat>(NestedParams, kWiggleOctaves); }
PBool* AnimParam::BandRandomChannel() const { return NestedAt<PBool>(NestedParams, kBandRandomChannel); }
PFloat* AnimParam::WiggleSeed() const { return NestedAt<PFloat>(NestedParams, kWiggleSeed); }
PEnum* AnimParam::WiggleType() const { return NestedAt<PEnum>(NestedParams, kWiggleType); }

PBool* AnimParam::BandSmoothEnabled() const {
    PList* l = BandSmooth();
    return l ? dynamic_cast<PBool*>(l->Find("_enable")) : nullptr;
}
PFloat* AnimParam::BandDecrease() const {
    PList* l = BandSmooth();
    return l ? dynamic_cast<PFloat*>(l->Find("_band_decrease")) : nullptr;
}
PFloat* AnimParam::BandDecreaseAcc() const {
    PList* l = BandSmooth();
    return l ? dynamic_cast<PFloat*>(l->Find("_band_decrease_acc")) : nullptr;
}

// Replaces a setting without growing the list. The new setting's Parent is not touched here;
// SetParent does that.
void AnimParam::SetNestedAt(size_t index, std::shared_ptr<BaseParam> p) {
    // Settings at 10 and 11 exist only in parameters written by newer versions.
    if (index >= NestedParams.size()) return;
    NestedParams[index] = std::move(p);
}

// Searches the direct settings first, then the children of the band smoothing list, so a direct
// setting wins when both share a name. The pointer does not own the setting.
BaseParam* AnimParam::GetNestedParam(const std::string& name) const {
    for (auto& p : NestedParams)
        if (p && p->Name == name) return p.get();
    if (PList* smooth = BandSmooth()) return smooth->Find(name);
    return nullptr;
}

void AnimParam::SetParent() {
    if (NestedParams.IsUnmadeDefault()) return; // made with this parent
    for (auto& p : NestedParams) {
        if (!p) continue;
        p->Parent = this;
        // The list's children point to this parameter and not to the list, because
        // BaseParam::ResolveDependency asks Parent->GetNestedParam for the names they depend on.
        if (auto* list = dynamic_cast<PList*>(p.get()))
            for (auto& c : list->List)
                if (c) c->Parent = this;
    }
}

// ---------------------------------------------------------------- setting and keying

void AnimParam::SetInternal(float v) {
    // Either flag turns the range limit on, whereas for the zero floor below the group's flag
    // replaces this parameter's own.
    bool clamp = Clamp || (Group && Group->Clamp);
    if (clamp) {
        if (v < Min) v = Min;
        else if (v > Max) v = Max;
    }
    bool aboveZero = Group ? Group->AboveZero : AboveZero;
    // The floor comes after the range limit and so has the last word: with Min -5 and the floor
    // on, -8 becomes -5 and then 0.
    if (aboveZero && v < 0) v = 0;
    Value = v;
}

ParamSetResult AnimParam::Set(float v, bool refreshUI) {
    if (Group) return Group->Set(*this, v, refreshUI);
    return Set(v, GetAutoKey(), refreshUI);
}

ParamSetResult AnimParam::Set(float v, bool autoKey, bool refreshUI) {
    SetInternal(v);
    // Value has to be written before this call, since AddKeyFrame copies it into the key it
    // refreshes. Listeners are told afterwards, when the key is already in place.
    ParamSetResult result = autoKey ? AddKeyFrame(LayerLocalTimeP()) : ParamSetResult::None();
    FireValueChanged(EDataChange::Set);
    if (!Group && refreshUI) ParamServices::Get().OnSetParam(*this, result);
    return result;
}

// Skips the group's Set and the UI notification, but still adds a key when auto keying is on.
ParamSetResult AnimParam::_Set(float v) { return Set(v, GetAutoKey(), false); }

void AnimParam::SortOwnKeys() {
    // A time read from a damaged file may be NaN; it sorts last so the order stays well defined.
    auto key = [](const std::shared_ptr<PKeyFrame>& k) { return std::isnan(k->x_) ? INFINITY : k->x_; };
    // The stable sort keeps keys with equal times in their existing order, so a newly appended key
    // lands after those it ties with.
    std::stable_sort(KeyFrames.begin(), KeyFrames.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
}

// Takes x as a fraction of the layer and tries three things in order: refresh the key under the
// pointer, refresh a key less than about one frame away, or add a key on the nearest frame. An x
// outside 0 to 1 does nothing.
ParamSetResult AnimParam::AddKeyFrame(float x) {
    if (x < 0 || x > 1) return ParamSetResult::None();
    if (Group) {
        auto groupKeys = Group->GetKeyFrames(false);
        // Key i of the group stands for key i of each component, so hovering it refreshes the
        // whole row.
        for (size_t i = 0; i < groupKeys.size(); ++i) {
            if (!groupKeys[i]->Hovered()) continue;
            std::shared_ptr<PKeyFrame> last;
            for (auto& c : Group->Params) {
                if (!c || i >= c->KeyFrames.size()) continue;
                auto& k = c->KeyFrames[i];
                // The edited component takes its new Value. The others take their own curve at the
                // current time without influences, so that wiggle and band are not baked into
                // their keys.
                k->SetY(c.get() == this ? Value : c->_Eval(c->LayerCurTime(), false));
                last = k;
            }
            return ParamSetResult(EParamSetResult::KeyRefreshed, last);
        }
    } else {
        for (auto& k : KeyFrames) {
            if (k->Hovered()) {
                k->SetY(Value);
                return ParamSetResult(EParamSetResult::KeyRefreshed, k);
            }
        }
    }
    float f = 1.0f / static_cast<float>(LayerTotalFrame());
    for (auto& k : KeyFrames) {
        // f is one frame as a fraction of the layer. With 100 frames it is 0.01, so a key less
        // than 0.009 away counts as the same key.
        if (std::fabs(k->x_ - x) < 0.9f * f) {
            k->SetY(Value);
            return ParamSetResult(EParamSetResult::KeyRefreshed, k);
        }
    }
    // Snaps to the nearest frame. With f at 0.01, x = 0.237 leaves c = 0.007, over half a frame,
    // and moves up to 0.24, while 0.233 moves down to 0.23.
    float c = std::fmod(x, f);
    float time = c < 0.5f * f ? x - c : x - c + f;
    // Rounding can carry a key at the very end slightly past the valid range.
    time = std::clamp(time, 0.0f, 1.0f);
    auto key = std::make_shared<PKeyFrame>(time, this);
    if (ForceHold()) key->Handle = PKeyFrame::EHandle::Hold;
    KeyFrames.push_back(key);
    SortOwnKeys();
    return ParamSetResult(EParamSetResult::KeyAdded, key);
}

// Adds a key exactly at x, without snapping to a frame or checking the range. Returns null when a
// key already lies within 0.3 of a frame, which is 0.003 for 100 frames.
std::shared_ptr<PKeyFrame> AnimParam::ForceAddKeyFrame(float x) {
    float limit = 0.3f / static_cast<float>(LayerTotalFrame());
    for (auto& k : KeyFrames)
        if (std::fabs(k->x_ - x) < limit) return nullptr;
    auto key = std::make_shared<PKeyFrame>(x, this);
    KeyFrames.push_back(key);
    SortOwnKeys();
    return key;
}

void AnimParam::SetAutoKey(bool flag) { autoKey_ = flag; }
// A parameter that already has keys keys its edits even with the flag off, because a changed Value
// would have no effect on the keyed curve.
bool AnimParam::GetAutoKey() const { return autoKey_ || !const_cast<AnimParam*>(this)->GetKeyFrames(false).empty(); }

void AnimParam::GetRange(float& min, float& max) const {
    min = Min;
    max = Max;
}

std::vector<std::shared_ptr<PKeyFrame>> AnimParam::GetKeyFrames(bool deep) {
    if (!deep) return KeyFrames;
    std::vector<std::shared_ptr<PKeyFrame>> all = KeyFrames;
    if (NestedParams.IsUnmadeDefault()) return all; // the default settings hold no keys
    for (auto& p : NestedParams)
        if (auto* a = dynamic_cast<AnimParam*>(p.get())) {
            auto keys = a->GetKeyFrames(false);
            all.insert(all.end(), keys.begin(), keys.end());
        }
    return all;
}

// ---------------------------------------------------------------- evaluation

float AnimParam::Eval() { return _Eval(LayerCurTime(), true); }
float AnimParam::Eval(float time) { return _Eval(time, true); }
float AnimParam::Eval(bool influence) { return _Eval(LayerCurTime(), influence); }
float AnimParam::Eval(float time, bool influence) { return _Eval(time, influence); }
float AnimParam::UIFloat() const { return const_cast<AnimParam*>(this)->Eval(); }

// Decides whether the expression supplies this evaluation and updates the clock as it does so,
// which means that reading a value changes state. With an interval of 0.5 and a last run at 2.0,
// time 2.3 is refused and 2.6 is accepted.
bool AnimParam::ExpressionGate(float time, bool influence) {
    if (!influence || !ExpressionEnabled || _Expression.empty()) return false;
    // An interval of -1 lets each call through, since the elapsed time is at least 0 after the
    // next line.
    if (_Expression.find("posterizeTime") == std::string::npos) expressionUpdateTime_ = -1;
    // After a jump backwards the clock restarts from the new time, otherwise the elapsed time
    // would stay negative until playback caught up.
    if (lastExpressionTime_ > time) lastExpressionTime_ = time;
    if (time - lastExpressionTime_ > expressionUpdateTime_) {
        lastExpressionTime_ = time;
        return true;
    }
    return false;
}

float AnimParam::_Eval(float time, bool influence) {
    // The expression's result is returned as it is: wiggle, band and the clamp below are not
    // applied to it.
    if (ExpressionGate(time, influence)) return DoExp(time);
    float v;
    if (!KeyFrames.empty()) {
        v = Evaluate(time);
        if (influence) {
            v = DoWiggle(v, time);
            // Wiggle runs on the layer's local time, but the spectrum is looked up by world time.
            v = DoBand(v, LayerWorldTime(time));
        }
    } else {
        v = Value;
        if (influence) {
            // DoWiggle and DoBand test these flags themselves, which the keyed branch relies on.
            // Testing here also spares the world time conversion.
            if (WiggleEnabled) v = DoWiggle(v, time);
            if (BandEnabled) v = DoBand(v, LayerWorldTime(time));
        }
    }
    // Wiggle and band can push a value past the range that SetInternal enforced, so the limit is
    // applied again.
    if (Clamp) v = v < Min ? Min : (v > Max ? Max : v);
    return v;
}

float AnimParam::Evaluate(float localTime) {
    if (KeyFrames.size() == 1) return KeyFrames[0]->y_;
    if (KeyFrames.empty()) return Value;
    // Keys are compared as fractions: at 4 s of a 10 s layer u is 0.4, and between keys at 0.2 and
    // 0.6 the segment position is 0.5. The list must be sorted for the end checks and the scan to
    // hold.
    float u = localTime / LayerDuration();
    if (u <= KeyFrames.front()->x_) return KeyFrames.front()->y_;
    if (u >= KeyFrames.back()->x_) return KeyFrames.back()->y_;
    for (size_t i = 0; i + 1 < KeyFrames.size(); ++i) {
        float xi = KeyFrames[i]->x_;
        float xj = KeyFrames[i + 1]->x_;
        // Two keys at one time do not divide by zero, because a u equal to that time is caught by
        // the end checks or by the preceding pair.
        if (xi <= u && u <= xj) return PKeyFrame::Evaluate(*KeyFrames[i], *KeyFrames[i + 1], (u - xi) / (xj - xi), u);
    }
    // Reached when u is NaN, as every comparison above then fails.
    return 0;
}

// Copies the curve's current value into Value. Influences are left out so that they are not
// stored, and auto keying is off so that following the curve adds no keys.
void AnimParam::UpdateCurValue() { Set(_Eval(LayerCurTime(), false), false, false); }

int AnimParam::IndexInGroup() const {
    if (!Group) return 0;
    for (size_t i = 0; i < Group->Params.size(); ++i)
        if (Group->Params[i].get() == this) return static_cast<int>(i);
    return 0;
}

float AnimParam::DoWiggle(float v, float t) {
    if (!WiggleEnabled) return v;
    PFloat* seed = WiggleSeed();
    // The seed shifts the phase or the noise position, so two parameters with equal settings can
    // still move differently.
    float s = seed ? seed->Eval() * 0.2f : 0.0f;
    PFloat* amp = WiggleAmp();
    PFloat* freq = WiggleFreq();
    if (!amp || !freq) return v;
    if (PEnum* type = WiggleType()) {
        float k = type->Eval();
        // A non-zero type gives a sine wave. With a range of 0 to 100 and an amplitude of 1 it
        // swings 10 either way, and the frequency counts in radians per unit of time.
        if (k == INFINITY || TruncToInt(k) != 0)
            return v + std::sin(s + freq->Eval() * t) * amp->Eval() * 0.1f * (Max - Min);
    }
    // Moves each component of a group to another place in the noise, so that components with equal
    // settings do not move in step.
    t += static_cast<float>(IndexInGroup());
    PFloat* octaves = WiggleOctaves();
    PFloat* ampMult = WiggleAmpMult();
    float n = ParamServices::Get().OctavePerlin(s + t, s + 1, freq->Eval(), amp->Eval(),
                                                octaves ? TruncToInt(octaves->Eval()) : 1,
                                                ampMult ? ampMult->Eval() : 0.5f);
    return v + n * (Max - Min);
}

bool AnimParam::BandValue(int frame, float& value) {
    PFloat* dec = BandDecrease();
    PFloat* acc = BandDecreaseAcc();
    PFloat* range = BandRange();
    auto data = ParamServices::Get().GetSpectrumData(*this, frame, dec ? dec->Eval() : 0.025f, acc ? acc->Eval() : 1.1f,
                                                     range ? range->Eval() : 1.0f, "audioTool");
    if (!data) return false;
    PBool* smoothOn = BandSmoothEnabled();
    bool smooth = smoothOn && SwitchOn(smoothOn->Eval());
    // A reference into data, which has to stay held while src is read.
    const std::vector<float>& src = smooth ? data->bandBuffer : data->bands;
    PFloat* channel = BandChannel();
    int index = channel ? TruncToInt(channel->Eval()) : 15;
    // A NaN channel truncates to the lowest integer and is refused here, as is a channel past the
    // end of the spectrum.
    if (index < 0 || static_cast<size_t>(index) >= src.size()) return false;
    value = src[index];
    return true;
}

float AnimParam::DoBand(float v, float time) {
    if (!BandEnabled) return v;
    int frame = Engine::RoundToInt(ParamServices::Get().FPS() * time);
    float value;
    if (!BandValue(frame, value)) return v;
    PFloat* mult = BandAmpMult();
    PFloat* amp = BandAmplitude();
    // With a spectrum value of 0.5, a range of 0 to 100 and the fallback factors 0.2 and 1, this
    // adds 10.
    return v + value * (Max - Min) * (mult ? mult->Eval() : 0.2f) * (amp ? amp->Eval() : 1.0f);
}

// ---------------------------------------------------------------- expression

namespace {
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again. The searched text must not be empty.
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}
} // namespace

// Turns curly quotes and full-width commas and brackets into their ASCII forms, so text typed with
// an East Asian input method can be parsed. Compile is called by ResetExpression, not here.
void AnimParam::SetExpression(const std::string& text) {
    std::string t = text;
    ReplaceAll(t, "\u201C", "\"");
    ReplaceAll(t, "\u201D", "\"");
    ReplaceAll(t, "\uFF0C", ",");
    ReplaceAll(t, "\uFF08", "(");
    ReplaceAll(t, "\uFF09", ")");
    _Expression = t;
    if (interpreter_) interpreter_->SetSource(_Expression);
}

// Creates the runtime if needed, then compiles. An empty argument keeps the current text, which is
// how RunExp prepares a parameter on first use.
void AnimParam::ResetExpression(const std::string& exp) {
    if (!interpreter_) interpreter_ = ParamServices::Get().CreateExpressionRuntime(*this);
    if (!exp.empty()) SetExpression(exp);
    lastExpressionTime_ = 0;
    expressionUpdateTime_ = -1;
    if (interpreter_) {
        interpreter_->SetSource(_Expression);
        interpreter_->Compile();
    }
}

void AnimParam::RunExp(float time) {
    if (!interpreter_) ResetExpression("");
    ExpressionTime = time;
    if (interpreter_) interpreter_->Run(*this, time);
}

float AnimParam::DoExp(float time) {
    RunExp(time);
    if (interpreter_) {
        ExpressionValue val = interpreter_->GetVal();
        if (val.kind == ExpressionValue::Kind::Number) return static_cast<float>(val.number);
    }
    // A result that is not a number, or a missing runtime, falls back to the plain Value and not
    // to the keys.
    return Value;
}

// ---------------------------------------------------------------- copies and references

void AnimParam::AssignTo(BaseParam& retBase) const {
    auto* ret = dynamic_cast<AnimParam*>(&retBase);
    if (!ret) {
        BaseParam::AssignTo(retBase);
        return;
    }
    ret->Value = Value;
    ret->MINIFlags = MINIFlags;
    ret->BandEnabled = BandEnabled;
    ret->WiggleEnabled = WiggleEnabled;
    ret->ExpressionEnabled = ExpressionEnabled;
    ret->SetExpression(_Expression);
    std::vector<std::shared_ptr<PKeyFrame>> keys;
    keys.reserve(KeyFrames.size());
    for (auto& k : KeyFrames) keys.push_back(k->Clone());
    // The old keys are shared pointers that others may still hold, so they are detached before
    // being dropped.
    for (auto& k : ret->KeyFrames) k->Param = nullptr;
    for (auto& k : keys) k->Param = ret;
    ret->KeyFrames = std::move(keys);
    ret->Nested = Nested;
    ret->SnapToInt = SnapToInt;
    ret->Clamp = Clamp;
    ret->AboveZero = AboveZero;
    // Default settings into default settings change nothing: neither set is made for it.
    if (NestedParams.IsUnmadeDefault() && ret->NestedParams.IsUnmadeDefault()) return;
    // Settings are matched by position and copied into the target's existing objects, so those
    // objects keep their identity and parent.
    size_t n = std::min(NestedParams.size(), ret->NestedParams.size());
    for (size_t i = 0; i < n; ++i)
        if (NestedParams[i] && ret->NestedParams[i]) NestedParams[i]->AssignTo(*ret->NestedParams[i]);
}

// Returns to the original value without keys or influences. The nested settings keep their values
// and apply again once an influence is switched back on.
void AnimParam::Reset() {
    Value = OriValue;
    FireValueChanged(EDataChange::Set);
    for (auto& k : KeyFrames) k->Param = nullptr;
    KeyFrames.clear();
    WiggleEnabled = false;
    BandEnabled = false;
    ExpressionEnabled = false;
    SetExpression("");
}

void AnimParam::OnFixRef(NData* prop) {
    Prop = prop;
    if (!Nested && !NestedParams.IsUnmadeDefault()) { // an unmade set takes the prop when made
        for (auto& p : NestedParams)
            if (p) p->OnFixRef(prop);
        SetParent();
    }
    // Each key gets its pointer back to this parameter.
    for (auto& k : KeyFrames)
        if (k) k->OnFixRef(this);
}

} // namespace Quorvel::Data
