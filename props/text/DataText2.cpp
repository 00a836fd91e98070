/*
 * Builds the parameter tree of a text layer, writes its style into a material, and turns a few
 * parameter edits into a font refresh or a queued preset operation. Edits arrive through the
 * callback that BindCallbacks installs, and OnDataChanged picks the reaction by the parameter's
 * bare name, ignoring names it does not list. fontShadow_ remembers the shadow switch seen by the
 * last refresh, so the other style switches do not trigger one. A prop made by the default
 * constructor reacts to edits only after OnFixRef has found its layer and bound the callback.
 */
#include "props/text/DataText2.h"

#include "props/text/TextFontRows.h"
#include "props/text/TextStyleMaterial.h"

#include "engine/log/Log.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/ParamTable.h"
#include "ops/OPAddBuiltInPreset.h"
#include "ops/OPManager.h"

namespace Quorvel::Data {

// fillText_ and fontShadow_ are not among the saved fields because OnFixRef derives both again,
// from the node and from the shadow switch.
QV_SERIAL_REGISTER(DataText2, "Quorvel.Data.DataText2", NData) {
    b.Field("MissingCharacters", &DataText2::MissingCharacters);
}

DataText2::DataText2() = default;

DataText2::DataText2(Logic::NodeBase* node) : NData(node) {
    fillText_ = dynamic_cast<Logic::NodeViewText2*>(node);
    ParamTable t(*this);

    AddFontAndTextRows(t);
    t.Float("_font_size", 0.5f, 0.0f, 1.0f);
    t.Float("_spacing", 0.0f, -50.0f, 50.0f);
    t.Choice("_add_animation_preset", 0, {"_None", "_FadeIn", "_Jump"}).Influence();
    t.Choice("_render_quality", 0, {"_Normal", "_High"}).Influence();

    auto fill = t.List("_text_fill");
    fill.Float("_dilate", 0.0f, -2.0f, 2.0f).Clamp();
    fill.Choice("_type", 0, {"_Color", "_Gradient", "_Texture"});
    fill.Color("_fill_color", 1, 1, 1, 1).ShownWhen("_type", {0});
    fill.Choice("_gradient_axis", 0, {"_Horizontal", "_Vertical"}).ShownWhen("_type", {1});
    fill.Color("_gradient_color1", 0, 0, 0, 1).ShownWhen("_type", {1});
    fill.Color("_gradient_color2", 1, 1, 1, 1).ShownWhen("_type", {1});
    fill.TexturePicker("_texture").Clamp().ShownWhen("_type", {2});

    auto style = t.List("_style");
    style.Choice("_font_style", 0, {"_Normal", "_Bold", "_Italic", "_Underline", "_Strikethrough"});

    AddTextStyleLists(style, 0.05f, 0.9f);

    auto margin = t.List("_margin");
    margin.Choice("_text_alignment", 1, {"_AlignLeft", "_AlignCenter", "_AlignRight", "_AlignJustified"});
    for (const char* key : {"_margin_left", "_margin_top", "_margin_right", "_margin_bottom"})
        margin.Float(key, 0.0f, -5.0f, 5.0f);

    BindCallbacks();
    fontShadow_ = 0;
}

void DataText2::BindCallbacks() {
    WatchParams([this](const std::string& name, EDataChange change) { OnDataChanged(name, change); });
}

void DataText2::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    fillText_ = dynamic_cast<Logic::NodeViewText2*>(node);
    BindCallbacks();
    // Takes the loaded switch as the starting state. With a saved shadow and fontShadow_ still 0,
    // the next outline or glow "_enable" edit would refresh the font for nothing.
    auto shadow = Get<PBool>("_style/_shadow/_enable");
    fontShadow_ = shadow && shadow->Boolean() ? 1 : 0;
}

std::shared_ptr<NData> DataText2::CreateInstanceForClone() const { return std::make_shared<DataText2>(Node); }

// Must stay in step with the "_add_animation_preset" choices in the constructor: an option added
// only there is logged as unknown and does nothing.
bool DataText2::IsBuiltInAnimationPreset(const std::string& option) { return option == "_FadeIn" || option == "_Jump"; }

void DataText2::ApplyToMaterial(Engine::Material& mat, float time, bool is3D) {
    // Uses a top-level "_dilate" when the tree has no such row under "_text_fill", and 0 when
    // neither exists.
    auto dilate = Get<PFloat>(GetParam("_text_fill/_dilate") ? "_text_fill/_dilate" : "_dilate");
    Text::ApplyTextStyle(*this, mat, time, is3D, "_style/", glm::vec4(1.0f), dilate ? dilate->Eval(time) : 0.0f);
}

void DataText2::OnDataChanged(const std::string& name, EDataChange) {
    if (!fillText_ || !fillText_->GetRenderer()) return;
    if (name == "_add_animation_preset") {
        auto choice = Get<PEnum>("_add_animation_preset");
        const std::string option = choice ? choice->GetEnumStr() : "";
        if (option.empty() || option == "_None") return;
        // The preset's file name is built from the option, so only the fixed options are honoured.
        if (!IsBuiltInAnimationPreset(option)) {
            Engine::Log::Warning("unknown text animation preset: " + option);
            return;
        }
        // The queued operation is given an owning pointer, so a layer that no shared pointer holds
        // gets no preset.
        auto node = fillText_->weak_from_this().lock();
        if (!node) return;
        // The option keeps its underscore, so "_FadeIn" asks for "DataTextAnimation_FadeIn".
        Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPAddBuiltInPreset>(node, "Quorvel.Data.DataTextAnimation",
                                                                                 "DataTextAnimation" + option));
        return;
    }
    if (name == "_font") {
        auto font = Get<PEnum>("_font");
        if (!font || font->PickFontOfValue()) RefreshFont();
        return;
    }
    if (name == "_render_quality") {
        RefreshFont();
        return;
    }
    if (name == "_enable") {
        // Every style list's switch reports "_enable"; only the shadow's changes the atlas.
        auto shadow = Get<PBool>("_style/_shadow/_enable");
        const int now = shadow && shadow->Boolean() ? 1 : 0;
        if (now != fontShadow_) RefreshFont();
    }
}

void DataText2::RefreshFont() {
    auto shadow = Get<PBool>("_style/_shadow/_enable");
    // Recorded on every refresh, whatever caused it, so a later "_enable" edit compares against
    // the state this build used.
    fontShadow_ = shadow && shadow->Boolean() ? 1 : 0;
    if (fillText_) fillText_->RefreshFont(true);
}

} // namespace Quorvel::Data
