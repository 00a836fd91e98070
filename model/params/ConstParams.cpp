/*
 * Gives the settings that do not animate their behaviour: how each reads its single float, what it
 * binds as a shader global and how it is copied. The switch and the choice truncate Value to an
 * integer, the number uses it as it is, and the text keeps its content beside it. A group passes
 * prop references, callbacks and assignments down to its children. Children are matched by
 * position, and the resolution form takes position 0 as width and 1 as height, so cloning must
 * keep the positions.
 */
#include "model/params/ConstParams.h"

#include <climits>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(PBoolConst, "Quorvel.Data.PBoolConst", ConstParam) {}
QV_SERIAL_REGISTER(PEnumConst, "Quorvel.Data.PEnumConst", ConstParam) { b.Field("Enums", &PEnumConst::Enums); }
QV_SERIAL_REGISTER(PFloatConst, "Quorvel.Data.PFloatConst", ConstParam) {}
QV_SERIAL_REGISTER(PTextConst, "Quorvel.Data.PTextConst", ConstParam) { b.Field("Text", &PTextConst::Text); }
QV_SERIAL_REGISTER(PGroupConst, "Quorvel.Data.PGroupConst", ConstParam) { b.Field("List", &PGroupConst::List); }
QV_SERIAL_REGISTER(PResConst, "Quorvel.Data.PResConst", PGroupConst) {
    b.Property<float>(
         "Width", [](const PResConst& p) { return p.Width(); }, [](PResConst& p, float v) { p.SetWidth(v); })
        .Property<float>(
            "Height", [](const PResConst& p) { return p.Height(); }, [](PResConst& p, float v) { p.SetHeight(v); });
}

PBoolConst::PBoolConst(std::string name, bool b, NData* prop)
    : ConstParam(std::move(name), b ? 1.0f : 0.0f, 0, 1, prop) {}

// Truncation makes 0.4 read false and 1.7 or -1 read true. The separate infinity test makes the
// answer independent of what the integer conversion yields for infinities.
bool PBoolConst::Boolean() const { return TruncToInt(Value) != 0 || std::isinf(Value); }

ShaderBinding PBoolConst::GetShaderBinding() const { return ShaderBinding::OfInt(Name, TruncToInt(Value)); }

std::shared_ptr<BaseParam> PBoolConst::CreateInstanceForClone() const {
    return std::make_shared<PBoolConst>(Name, Boolean(), Prop);
}

// The base is initialised before Enums, so the option count is read before the vector is moved
// from.
PEnumConst::PEnumConst(std::string name, int index, std::vector<std::string> enums, NData* prop)
    : ConstParam(std::move(name), static_cast<float>(index), 0, static_cast<float>(enums.size()), prop),
      Enums(std::move(enums)) {
    Clamp = true;
}

// A negative index, or one equal to the option count, yields the empty string instead of reading
// outside Enums.
std::string PEnumConst::GetEnumStr() const {
    int i = TruncToInt(Value);
    return (i >= 0 && static_cast<size_t>(i) < Enums.size()) ? Enums[i] : std::string();
}

ShaderBinding PEnumConst::GetShaderBinding() const { return ShaderBinding::OfInt(Name, TruncToInt(Value)); }

std::shared_ptr<BaseParam> PEnumConst::CreateInstanceForClone() const {
    return std::make_shared<PEnumConst>(Name, TruncToInt(Value), Enums, Prop);
}

PFloatConst::PFloatConst(std::string name, float val, float min, float max, NData* prop)
    : ConstParam(std::move(name), val, min, max, prop) {}

ParamSetResult PFloatConst::Set(float v, bool refreshUI) {
    if (MultipleOf2 && std::isfinite(v)) {
        // Rounds up to the next even number, so 7 becomes 8 and 8 stays 8.
        v = 2.0f * std::ceil(v / 2.0f);
        // Rounding up can pass an odd Max: with Max 1081, an input of 1081 becomes 1082 and steps
        // back to 1080.
        if (Clamp && v > Max) v -= 2.0f;
    }
    return ConstParam::Set(v, refreshUI);
}

ShaderBinding PFloatConst::GetShaderBinding() const { return ShaderBinding::OfFloat(Name, Value); }

std::shared_ptr<BaseParam> PFloatConst::CreateInstanceForClone() const {
    auto p = std::make_shared<PFloatConst>(Name, Value, Min, Max, Prop);
    return p;
}

PTextConst::PTextConst(std::string name, std::string text, NData* prop)
    : ConstParam(std::move(name), 0, 0, 1, prop), Text(std::move(text)) {}

std::shared_ptr<BaseParam> PTextConst::CreateInstanceForClone() const {
    return std::make_shared<PTextConst>(Name, Text, Prop);
}

PGroupConst::PGroupConst(std::string name, NData* prop) : ConstParam(std::move(name), 0, 0, 0, prop) {}

void PGroupConst::OnFixRef(NData* prop) {
    Prop = prop;
    for (auto& c : List)
        if (c) c->OnFixRef(prop);
}

// A null child is copied as null, so later children keep their index for AssignTo and the width
// and height lookups.
void PGroupConst::CloneChildrenInto(PGroupConst& copy) const {
    for (auto& c : List)
        copy.List.push_back(c ? std::dynamic_pointer_cast<ConstParam>(c->CreateInstanceForClone()) : nullptr);
}

std::shared_ptr<BaseParam> PGroupConst::CreateInstanceForClone() const {
    auto copy = std::make_shared<PGroupConst>(Name, Prop);
    CloneChildrenInto(*copy);
    return copy;
}

// Children are paired by index up to the shorter list; surplus ones on either side stay untouched.
// A target that is not a constant group receives just the base fields.
void PGroupConst::AssignTo(BaseParam& retBase) const {
    BaseParam::AssignTo(retBase);
    auto* ret = dynamic_cast<PGroupConst*>(&retBase);
    if (!ret) return;
    for (size_t i = 0; i < List.size() && i < ret->List.size(); ++i)
        if (List[i] && ret->List[i]) List[i]->AssignTo(*ret->List[i]);
}

// The group's own Set stores nothing, so the callback goes to the children, which share one
// pointer and thus one identity.
void PGroupConst::SetOnValueChanged(ValueChangedCallback cb) {
    for (auto& c : List)
        if (c) c->SetOnValueChanged(cb);
}

float PResConst::Width() const {
    auto w = List.size() > 0 ? List[0] : nullptr;
    return w ? w->Value : 0.0f;
}
float PResConst::Height() const {
    auto h = List.size() > 1 ? List[1] : nullptr;
    return h ? h->Value : 0.0f;
}
// Going through the child's Set applies that child's own clamping and rounding; without a child
// the call does nothing.
void PResConst::SetWidth(float w) {
    if (List.size() > 0 && List[0]) List[0]->Set(w, true);
}
void PResConst::SetHeight(float h) {
    if (List.size() > 1 && List[1]) List[1]->Set(h, true);
}
// The width is saved first because SetWidth overwrites it: 1920 by 1080 becomes 1080 by 1920, as
// far as each child's limits allow.
void PResConst::Swap() {
    float w = Width();
    SetWidth(Height());
    SetHeight(w);
}

// Overridden so that the copy is again a resolution and not a plain constant group.
std::shared_ptr<BaseParam> PResConst::CreateInstanceForClone() const {
    auto copy = std::make_shared<PResConst>(Name, Prop);
    CloneChildrenInto(*copy);
    return copy;
}

} // namespace Quorvel::Data
