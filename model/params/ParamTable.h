#pragma once
// The one way a prop declares its parameters: a table, one row per parameter, in stored order.
//
//     ParamTable t(*this);
//     t.Float("_opacity", 1, 0, 1).Clamp();
//     auto blur = t.SwitchedList("_motion_blur");             // "_enable" first, the rest shown when on
//     blur.Float("_samples", 128, 2, 256).Clamp().SnapToInt();
//     blur.Choice("_direction", 0, {"_Backward", "_Forward"}).Influence();
//
// A row adds its parameter to the table's target (the prop's top level or a list) when it is
// written, so rows read in the order the prop stores them; its modifiers return the row. Rule
// keys (ShownWhenOn, ShownWhen) name a parameter of the same table: the table prefixes its own
// path ("_more/_motion_blur/") as the stored rules need it.
#include "model/params/BaseParam.h"
#include "model/params/Color.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PText.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvel::Data {

using Options = std::vector<std::string>;
using Indices = std::vector<int>;

// One parameter of a table with its modifiers; a modifier that names a member the parameter's
// class lacks does not compile.
template <class T>
class ParamRow {
public:
    ParamRow(std::shared_ptr<T> p, std::string prefix) : p_(std::move(p)), prefix_(std::move(prefix)) {}

    // Range and value hints.
    ParamRow& Clamp(bool on = true) {
        return Do([&](T& p) { p.Clamp = on; });
    }
    ParamRow& AboveZero() {
        return Do([](T& p) { p.AboveZero = true; });
    }
    ParamRow& Cycle(float period) {
        return Do([&](T& p) { p.Cycle = period; });
    }
    ParamRow& SnapToInt() {
        return Do([](T& p) { p.SnapToInt = true; });
    }
    ParamRow& MultipleOf2() {
        return Do([](T& p) { p.MultipleOf2 = true; });
    }
    ParamRow& Percentage() {
        return Do([](T& p) { p.Percentage = true; });
    }
    ParamRow& Sensitivity(float s) {
        return Do([&](T& p) { p.UISensitivity = s; });
    }
    ParamRow& Brightness(float b) {
        return Do([&](T& p) { p.UIBrightness = b; });
    }
    // The axes of a vector clamp on their own (the vector's constructor decides otherwise).
    ParamRow& ClampAxes(bool on) {
        return Do([&](T& p) {
            for (auto& axis : p.Params) axis->Clamp = on;
        });
    }
    // A vector whose axes can be locked together, locked now or not.
    ParamRow& Sync(bool locked) {
        return Do([&](T& p) {
            p.CanSync = true;
            p.Sync = locked;
        });
    }
    ParamRow& CanSync() {
        return Do([](T& p) { p.CanSync = true; });
    }
    ParamRow& IsRange() {
        return Do([](T& p) { p.IsRange = true; });
    }
    ParamRow& RandomBand() {
        return Do([](T& p) { p.CanRandomBandChannel = true; });
    }
    // The influences the parameter offers (none: no key frames, wiggle, band or expression).
    template <class... I>
    ParamRow& Influence(I... kinds) {
        return Do([&](T& p) { p.Style = (0 | ... | static_cast<int>(kinds)); });
    }

    // Visibility: shown while a switch of the table is on, or while a choice of it has one of
    // the indices.
    ParamRow& ShownWhenOn(const std::string& switchKey) {
        return Do([&](T& p) { p.VisibilityDependBoolName = prefix_ + switchKey; });
    }
    ParamRow& ShownWhen(const std::string& choiceKey, Indices indices) {
        return Do([&](T& p) {
            p.VisibilityDependEnumName = prefix_ + choiceKey;
            p.VisibilityIndexs = std::move(indices);
        });
    }
    ParamRow& Hidden() {
        return Do([](T& p) { p.HideInUI = true; });
    }
    ParamRow& Expanded() {
        return Do([](T& p) { p.Expanded = true; });
    }

    // Lists and pickers.
    ParamRow& Help(const std::string& page) {
        return Do([&](T& p) { p.HelpURL = page; });
    }
    ParamRow& Icon(const std::string& icon) {
        return Do([&](T& p) { p.Icon = icon; });
    }
    // A list the user adds entries to.
    ParamRow& DynamicOwner() {
        return Do([](T& p) { p.DynamicOwner = true; });
    }
    ParamRow& Filter(PEnum::EPickFilter f) {
        return Do([&](T& p) { p.PickFilter = f; });
    }

    ParamRow& OnChange(ValueChangedFn fn) {
        return Do([&](T& p) { p.SetOnValueChanged(MakeValueChanged(std::move(fn))); });
    }

    // Anything else a row needs once (a callback bound to the prop, a picked font).
    template <class F>
    ParamRow& Do(F&& f) {
        f(*p_);
        return *this;
    }

    T* operator->() const { return p_.get(); }
    const std::shared_ptr<T>& Get() const { return p_; }
    operator std::shared_ptr<T>() const { return p_; } // NOLINT: a row stands for its parameter

private:
    std::shared_ptr<T> p_;
    std::string prefix_;
};

class ParamTable {
public:
    // Rows go to the prop's top level.
    explicit ParamTable(NData& prop) : prop_(&prop) {}
    // Rows go to `list`, whose rules are written under `path` ("_animation_list/entry").
    ParamTable(NData& prop, std::shared_ptr<PList> list, const std::string& path)
        : prop_(&prop), list_(std::move(list)), prefix_(path + "/") {}

    std::shared_ptr<PFloat> MakeFloat(const std::string& key, float v, float min, float max) const {
        return std::make_shared<PFloat>(key, v, min, max, nullptr, prop_);
    }

    ParamRow<PFloat> Float(const std::string& key, float v, float min, float max) {
        return Add(MakeFloat(key, v, min, max));
    }
    ParamRow<PBool> Switch(const std::string& key, bool on = false) {
        return Add(std::make_shared<PBool>(key, on, nullptr, prop_));
    }
    ParamRow<PEnum> Choice(const std::string& key, int index, Options options) {
        return Add(std::make_shared<PEnum>(key, index, std::move(options), nullptr, prop_));
    }
    // Options from a browser tree resource ("explorer/font").
    ParamRow<PEnum> Browse(const std::string& key, int index, const std::string& tree) {
        return Add(std::make_shared<PEnum>(key, index, tree, nullptr, prop_));
    }
    // A layer or media picker.
    ParamRow<PEnum> Picker(const std::string& key, PEnum::EPickFilter filter = PEnum::EPickFilter::All) {
        auto row = Add(std::make_shared<PEnum>(key, 0, nullptr, prop_));
        row->IsPathPicker = true;
        row->PickFilter = filter;
        return row;
    }
    // A picker of the layer's own picture or of a layer below.
    ParamRow<PEnum> TexturePicker(const std::string& key) {
        auto row = Add(std::make_shared<PEnum>(key, 0, nullptr, prop_));
        row->IsTexturePicker = true;
        return row;
    }
    ParamRow<PColor> Color(const std::string& key, const Data::Color& c) {
        return Add(std::make_shared<PColor>(key, c, nullptr, prop_));
    }
    ParamRow<PColor> Color(const std::string& key, float r, float g, float b, float a) {
        return Add(std::make_shared<PColor>(key, r, g, b, a, nullptr, prop_));
    }
    ParamRow<PVector2> Vec2(const std::string& key, glm::vec2 v, glm::vec2 min, glm::vec2 max) {
        return Add(std::make_shared<PVector2>(key, v, min, max, prop_));
    }
    ParamRow<PVector3> Vec3(const std::string& key, glm::vec3 v, glm::vec3 min, glm::vec3 max) {
        return Add(std::make_shared<PVector3>(key, v, min, max, prop_));
    }
    ParamRow<PText> Text(const std::string& key, const std::string& text) {
        return Add(std::make_shared<PText>(key, text, prop_));
    }
    // Settings that never animate.
    ParamRow<PBoolConst> ConstSwitch(const std::string& key, bool on = false) {
        return Add(std::make_shared<PBoolConst>(key, on, prop_));
    }
    ParamRow<PEnumConst> ConstChoice(const std::string& key, int index, Options options) {
        return Add(std::make_shared<PEnumConst>(key, index, std::move(options), prop_));
    }
    ParamRow<PFloatConst> ConstFloat(const std::string& key, float v, float min, float max) {
        return Add(std::make_shared<PFloatConst>(key, v, min, max, prop_));
    }
    ParamRow<PTextConst> ConstText(const std::string& key, const std::string& text) {
        return Add(std::make_shared<PTextConst>(key, text, prop_));
    }
    // A parameter made elsewhere (paths, grids, constants, one parameter shown in two lists).
    template <class T>
    ParamRow<T> Add(std::shared_ptr<T> p) {
        if (list_) list_->Add(p);
        else prop_->AddParam(p);
        if (!switchKey_.empty() && p->Name != switchKey_) p->VisibilityDependBoolName = prefix_ + switchKey_;
        return ParamRow<T>(std::move(p), prefix_);
    }

    // A section; its rows go into it. `enable` names the switch that enables the section.
    ParamTable List(const std::string& key, const std::string& enable = "") {
        ParamTable t(*prop_, Add(std::make_shared<PList>(key, enable, "", prop_)).Get(), prefix_ + key);
        t.parentPrefix_ = prefix_;
        return t;
    }
    // A section led by its switch; every later row of it is shown while the switch is on.
    ParamTable SwitchedList(const std::string& key, const std::string& switchKey = "_enable", bool on = false) {
        ParamTable t = List(key, switchKey);
        t.Switch(switchKey, on);
        t.switchKey_ = switchKey;
        return t;
    }
    // A section not yet placed (an asset's fixed section, added by its caller): its rows' rules
    // are written as if it stood on the prop's top level.
    static ParamTable Section(NData& prop, const std::string& key, const std::string& enable = "") {
        return ParamTable(prop, std::make_shared<PList>(key, enable, "", &prop), key);
    }
    static ParamTable SwitchedSection(NData& prop, const std::string& key, const std::string& switchKey = "_enable") {
        ParamTable t = Section(prop, key, switchKey);
        t.Switch(switchKey);
        t.switchKey_ = switchKey;
        return t;
    }

    // The section's own row (help page, visibility rules); null on the top level. Its rules name
    // parameters of the table the section is a row of.
    ParamRow<PList> Self() const { return ParamRow<PList>(list_, parentPrefix_); }
    const std::shared_ptr<PList>& list() const { return list_; }
    // The stored path of a key of this table.
    std::string Path(const std::string& key) const { return prefix_ + key; }

private:
    NData* prop_;
    std::shared_ptr<PList> list_;
    std::string prefix_;
    std::string parentPrefix_;
    std::string switchKey_;
};

} // namespace Quorvel::Data
