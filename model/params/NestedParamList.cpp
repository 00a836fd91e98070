#include "model/params/NestedParamList.h"

#include "engine/serial/ObjectTemplate.h"
#include "model/params/AnimParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"

#include <tuple>

namespace Quorvel::Data {

namespace {

// The twelve settings in their fixed order, each nested, of the owner's prop, with the owner as
// their parent.
NestedParamList::List MakeDefaultSet(AnimParam& owner) {
    NData* prop = owner.Prop;
    NestedParamList::List list;
    list.reserve(12);
    auto addFloat = [&](const char* key, float val, float lo, float hi, bool snap, bool clamp, bool above) {
        auto p = std::make_shared<PFloat>(key, val, lo, hi, nullptr, prop, true);
        p->SnapToInt = snap;
        p->Clamp = clamp;
        p->AboveZero = above;
        list.push_back(p);
    };
    addFloat("_band_frequency_channel", 15, 0, 30.5f, true, true, false);
    addFloat("_band_range_scale", 1, 0.0001f, 10, false, true, false);
    addFloat("_band_amp", 1, 0, 10, false, true, false);
    addFloat("_band_amp_mult", 0.2f, 0, 1, false, true, false);
    auto smooth = std::make_shared<PList>("_band_smooth", "_enable", "", prop);
    smooth->Add(std::make_shared<PBool>("_enable", false, nullptr, prop, true));
    for (auto [key, val, lo, hi] :
         {std::tuple{"_band_decrease", 0.025f, 0.01f, 0.2f}, std::tuple{"_band_decrease_acc", 1.1f, 1.0f, 4.0f}}) {
        auto p = std::make_shared<PFloat>(key, val, lo, hi, nullptr, prop, true);
        p->Clamp = true;
        p->VisibilityDependBoolName = "_band_smooth/_enable";
        smooth->Add(p);
    }
    list.push_back(smooth);
    addFloat("_wiggle_amp", 0.5f, 0, 2, false, false, true);
    addFloat("_wiggle_amp_mult", 0.5f, 0, 1, false, false, true);
    addFloat("_wiggle_freq", 10, 0, 20, false, false, true);
    addFloat("_wiggle_octaves", 1, 1, 8, true, true, false);
    list.push_back(std::make_shared<PBool>("_band_random_channel", false, nullptr, prop, true));
    addFloat("_wiggle_phase", 0, 0, 2, false, false, false);
    list.push_back(
        std::make_shared<PEnum>("_wiggle_type", 0, std::vector<std::string>{"_Noise", "_Sine"}, nullptr, prop, true));
    for (auto& p : list) {
        p->Parent = &owner;
        if (auto* l = dynamic_cast<PList*>(p.get()))
            for (auto& c : l->List) c->Parent = &owner;
    }
    return list;
}

using Vector = std::vector<std::shared_ptr<BaseParam>>;

// The default set as the writer gives it in a document of its own.
const Engine::Serial::ObjectTemplate& DefaultText() {
    static const Engine::Serial::ObjectTemplate text = [] {
        PFloat owner;
        Engine::Serial::Writer w;
        Engine::Serial::Codec<Vector>::Write(w, MakeDefaultSet(owner));
        return Engine::Serial::ObjectTemplate(w.Json().Str());
    }();
    return text;
}

// The objects of an unmade set in the order the text gives them ids.
std::vector<std::shared_ptr<Engine::Serial::Object>> MakeForReference(Engine::Serial::Object& owner) {
    std::vector<std::shared_ptr<Engine::Serial::Object>> made;
    for (auto& p : static_cast<AnimParam&>(owner).NestedParams) {
        made.push_back(p);
        if (auto* l = dynamic_cast<PList*>(p.get())) made.insert(made.end(), l->List.begin(), l->List.end());
    }
    return made;
}

} // namespace

void NestedParamList::MakeDefault() const {
    unmade_ = false;
    list_ = MakeDefaultSet(*owner_);
}

} // namespace Quorvel::Data

namespace Engine::Serial {

void Codec<Quorvel::Data::NestedParamList>::Write(Writer& w, const Quorvel::Data::NestedParamList& list) {
    if (list.IsUnmadeDefault() && !w.EveryMember()) {
        w.TakeCarried();
        Quorvel::Data::DefaultText().Write(w);
        return;
    }
    Codec<Quorvel::Data::Vector>::Write(w, list.Get());
}

void Codec<Quorvel::Data::NestedParamList>::Read(Reader& r, JsonIn& in, Quorvel::Data::NestedParamList& list) {
    if (in.Peek() == JsonValue::Kind::Array &&
        Quorvel::Data::DefaultText().Read(r, in, list.Owner(), &Quorvel::Data::MakeForReference)) {
        list.SetDefault();
        return;
    }
    Quorvel::Data::Vector read;
    Codec<Quorvel::Data::Vector>::Read(r, in, read);
    list = std::move(read);
}

} // namespace Engine::Serial
