/*
 * Defines the prop that holds a text layer's settings: it builds the parameter table, turns the
 * values at a given time into material and text-animator settings, and reacts to a font change.
 * The constructor lays out the rows and the reading methods find them again by key or by list/key
 * path, so a key renamed in one place must be renamed in the other. ToTextAnimatorParam gathers
 * the animation rows and lets SetPathWarp add a placement callback. owner_ leads to the layer's
 * renderer; the node constructor and OnFixRef set it, and it is null when the node is of another
 * kind.
 */
#include "props/text/DataText.h"

#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "core/Extension.h"
#include "model/params/PEnum.h"
#include "props/text/TextViewServices.h"
#include "model/params/PPath.h"
#include "props/text/DataTextPathWarp.h"
#include "props/text/ViewText.h"
#include "model/params/AnimParam.h"
#include "model/params/NodeBase.h"
#include "model/params/PColor.h"
#include "model/params/PFloat.h"
#include "model/params/ParamTable.h"
#include "props/text/TextFontRows.h"
#include "props/text/TextStyleMaterial.h"

#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataText, "Quorvel.Data.DataText", NData) {}

// Adds no rows and binds no callback; an object made this way gets its owner and change callback
// from OnFixRef.
DataText::DataText() = default;

DataText::DataText(Logic::NodeBase* node, const std::string&) : NData(node) {
    owner_ = dynamic_cast<Logic::NodeViewText*>(node);
    ParamTable t(*this);
    AddFontAndTextRows(t);
    t.Choice("_font_style", 0, {"_Normal", "_Bold", "_Italic", "_Underline", "_Strikethrough"});
    t.Float("_font_size", 0.5f, 0.0f, 1.0f);
    t.Float("_dilate", 0.0f, -1.0f, 1.0f).Clamp();
    t.Choice("_text_alignment", 1, {"_AlignLeft", "_AlignCenter", "_AlignRight", "_AlignJustified"});
    t.Float("_spacing", 0.0f, -50.0f, 50.0f);
    auto fill = t.List("_text_fill");
    fill.Color("_fill_color", 1, 1, 1, 1);
    fill.Switch("_gradient_enabled", false);
    fill.Choice("_gradient_axis", 0, {"_Horizontal", "_Vertical"}).ShownWhenOn("_gradient_enabled");
    fill.Color("_gradient_color1", 0, 0, 0, 1).ShownWhenOn("_gradient_enabled");
    fill.Color("_gradient_color2", 1, 1, 1, 1).ShownWhenOn("_gradient_enabled");
    auto margin = t.List("_margin");
    for (const char* key : {"_margin_left", "_margin_top", "_margin_right", "_margin_bottom"})
        margin.Float(key, 0.0f, -5.0f, 5.0f);
    auto anim = t.List("_text_animation");
    anim.Choice("_animation_type", 0,
                {"_None", "_Scale", "_Position", "_Rotation", "_Increment", "_Bounce", "_Swing", "_Wave", "_Counter"});
    // The numbers given to ShownWhen are positions in the list above: 1 is _Scale, 8 is _Counter.
    // Adding a kind in the middle would shift them, along with the tests on Type in
    // ToTextAnimatorParam.
    const std::string type = "_animation_type";
    anim.Float("_counter_start", 0.0f, 0.0f, 100.0f).SnapToInt().ShownWhen(type, {8});
    anim.Float("_counter_end", 100.0f, 0.0f, 100.0f).SnapToInt().ShownWhen(type, {8});
    anim.Float("_counter_progress", 0.0f, 0.0f, 1.0f).Clamp().ShownWhen(type, {8});
    anim.Switch("_counter_padzero", false).ShownWhen(type, {8});
    anim.Float("_animation_speed", 1.0f, 0.0f, 5.0f).ShownWhen(type, {1, 2, 3});
    anim.Float("_start_scale", 2.0f, 0.0f, 4.0f).ShownWhen(type, {1});
    anim.Float("_start_pos", -1.0f, -1.0f, 1.0f).ShownWhen(type, {2});
    anim.Float("_start_rot", 180.0f, -360.0f, 360.0f).ShownWhen(type, {3});
    anim.Choice("_pos_axis", 0, {"Y", "X"}).ShownWhen(type, {2});
    anim.Choice("_rot_axis", 0, {"XZ", "XY", "YZ"}).ShownWhen(type, {3});
    // The default, 10, is the last entry, Elastic, counting Linear as 0.
    anim.Choice("_interpolation_type", 10,
                {"Linear|Icon:linear", "Sine|Icon:interp_1", "Quadratic|Icon:interp_2", "Cubic|Icon:interp_3",
                 "Quartic|Icon:interp_4", "Quintic|Icon:interp_5", "Exponential|Icon:interp_6",
                 "Circular|Icon:interp_7", "Back|Icon:interp_back", "Bounce|Icon:interp_bounce",
                 "Elastic|Icon:interp_elastic"})
        .ShownWhen(type, {1, 2, 3});
    anim.Choice("_ease_type", 1, {"_EaseIn", "_EaseOut", "_EaseInOut"}).ShownWhen(type, {1, 2, 3});
    struct Wave {
        int type;
        float freq, amp, phase;
    };
    // The swing's amplitude default (15 degrees) lies above its slider's range and is not clamped.
    const Wave waves[] = {{4, 4.0f, 1.2f, 1.0f}, {5, 1.0f, 0.5f, 0.1f}, {6, 5.0f, 15.0f, 0.0f}, {7, 2.0f, 0.5f, 0.5f}};
    // Kinds 4 to 7 each get their own frequency, amplitude and phase rows, numbered 1 to 4 in the
    // key. _Swing is kind 6, so its rows end in 3.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        anim.Float("_frequency" + n, waves[i].freq, 0.0f, 10.0f).ShownWhen(type, {waves[i].type});
        anim.Float("_amplitude" + n, waves[i].amp, 0.0f, 5.0f).ShownWhen(type, {waves[i].type});
        anim.Float("_phase" + n, waves[i].phase, 0.0f, 5.0f).ShownWhen(type, {waves[i].type});
    }
    anim.Switch("_use_typewriter", false).ShownWhen(type, {0, 1, 2, 3, 4, 5, 6, 7});
    anim.Float("_typewriter_speed", 10.0f, 0.0f, 20.0f).ShownWhenOn("_use_typewriter");
    anim.Switch("_use_fadein", false).ShownWhen(type, {0, 1, 2, 3, 4, 5, 6, 7});
    anim.Switch("_use_rainbow", false).ShownWhen(type, {0, 1, 2, 3, 4, 5, 6, 7});
    anim.Float("_rainbow_speed", 1.0f, 0.0f, 5.0f).ShownWhenOn("_use_rainbow");
    anim.Float("_rainbow_phase", 0.1f, -1.0f, 1.0f).Clamp().ShownWhenOn("_use_rainbow");
    anim.Float("_rainbow_saturation", 0.5f, 0.0f, 1.0f).Clamp().ShownWhenOn("_use_rainbow");
    auto warp = t.SwitchedList("_path_warp");
    warp.Picker("_path_source");
    warp.Float("_stretch", 0.98f, 0.0f, 2.0f);
    warp.Float("_offset", 0.0f, -1.0f, 1.0f);
    warp.Float("_phase", 0.0f, 0.0f, 1.0f);
    warp.Switch("_circle", false);
    warp.Switch("_warp_dir", true);
    AddTextStyleLists(t, 0.0f, 0.8f);
    BindCallbacks();
}

void DataText::BindCallbacks() {
    WatchParams([this](const std::string& name, EDataChange change) { OnDataChanged(name, change); });
}

void DataText::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    owner_ = dynamic_cast<Logic::NodeViewText*>(node);
    BindCallbacks();
}

// The clone goes through the node constructor, so it starts with its full set of rows and with a
// callback bound to itself, not to the source object.
std::shared_ptr<NData> DataText::CreateInstanceForClone() const { return std::make_shared<DataText>(Node); }

int DataText::DefaultFont() { return DefaultTextFont(); }

// A missing fill colour reads as white and a missing dilate as 0.
void DataText::ApplyToMaterial(Engine::Material& mat, float time, bool is3D) const {
    auto fill = Get<PColor>("_text_fill/_fill_color");
    const Color c = fill ? fill->EvalColor(time) : Color::White();
    auto dilate = Get<PFloat>("_dilate");
    Text::ApplyTextStyle(*this, mat, time, is3D, "", glm::vec4(c.r, c.g, c.b, c.a), dilate ? dilate->Eval(time) : 0.0f);
}

// Sets r.PlaceOnPath only when warping is on, a layer with props is picked, this layer's renderer
// is a text view, and a shape path is found. In the other cases r is left as it came.
void DataText::SetPathWarp(Text::TextAnimatorParam& r, float time) const {
    auto enable = Get<AnimParam>("_path_warp/_enable");
    auto source = Get<PEnum>("_path_warp/_path_source");
    if (!enable || TruncToInt(enable->Eval(time)) <= 0 || !source) return;
    auto* shapeLayer = dynamic_cast<Logic::Node*>(source->GetPickedNode());
    auto* view = owner_ ? dynamic_cast<Text::ViewText*>(owner_->GetRenderer()) : nullptr;
    if (!shapeLayer || !shapeLayer->Props || !view) return;
    std::shared_ptr<PPath> path;
    // The search ends at the first prop of this exact kind, even if it has no usable path; later
    // ones are not tried.
    for (const auto& p : *shapeLayer->Props)
        if (p && Logic::IsExactKind(p.get(), "Quorvel.Data.DataShape")) {
            path = std::dynamic_pointer_cast<PPath>(p->GetParam("_shape_path"));
            break;
        }
    if (!path) return;
    glm::vec2 fix(1.0f, 0.0f);
    if (auto transform = shapeLayer->Transform()) fix = transform->GetViewportFixRatio(false);
    // Written as !(x > 0) so that NaN is caught along with zero and negative values. The fallback
    // is the ratio of a 16:9 view, 9 / 16 = 0.5625.
    if (!(fix.x > 0.0f) || !std::isfinite(fix.y)) fix = glm::vec2(1.0f, 9.0f / 16.0f);
    // The path is built at the shape layer's own current time, while the warp settings below are
    // read at the caller's time. The shared pointer lets copies of the callback use one built
    // path.
    auto warp = std::make_shared<const DataTextPathWarp::WarpPath>(
        DataTextPathWarp::BuildPath(*path, shapeLayer->CCurTime, fix));
    auto f = [&](const char* key) {
        auto p = Get<AnimParam>(std::string("_path_warp/") + key);
        return p ? p->Eval(time) : 0.0f;
    };
    const float stretch = f("_stretch"), offset = f("_offset"), phase = f("_phase");
    const bool circle = TruncToInt(f("_circle")) > 0, warpDir = TruncToInt(f("_warp_dir")) > 0;
    // The settings are captured by value, so the callback has to be built again when the time or a
    // setting changes. The view is held as a plain pointer and must outlive the callback.
    r.PlaceOnPath = [warp, view, stretch, offset, phase, circle, warpDir](Engine::TextInfo& info, int c, float p) {
        return DataTextPathWarp::UpdatePath(info, c, p, *warp, *view, stretch, phase, circle, warpDir, offset);
    };
}

std::optional<Text::TextAnimatorParam> DataText::ToTextAnimatorParam() const {
    if (!GetParam("_text_animation")) return std::nullopt;
    const float time = Node ? Node->GetCurTime() : 0.0f;
    // A missing row gives the fallback. The float settings pass the value r already holds, so the
    // struct's own defaults stay in force.
    auto f = [&](const std::string& key, float fallback) {
        auto p = Get<AnimParam>("_text_animation/" + key);
        return p ? p->Eval(time) : fallback;
    };
    auto i = [&](const std::string& key) { return TruncToInt(f(key, 0.0f)); };
    Text::TextAnimatorParam r;
    r.AnimationSpeed = f("_animation_speed", r.AnimationSpeed);
    r.StartScale = f("_start_scale", r.StartScale);
    r.StartPos = f("_start_pos", r.StartPos);
    r.StartRot = f("_start_rot", r.StartRot);
    r.RotAxis = i("_rot_axis");
    r.PosAxis = i("_pos_axis");
    r.Type = i("_animation_type");
    r.UseTypewriter = i("_use_typewriter") > 0;
    r.TypeWriterSpeed = f("_typewriter_speed", r.TypeWriterSpeed);
    r.UseRainbow = i("_use_rainbow") > 0;
    r.HueShiftSpeed = f("_rainbow_speed", r.HueShiftSpeed);
    r.RainbowPhase = f("_rainbow_phase", r.RainbowPhase);
    r.RainbowSaturation = f("_rainbow_saturation", r.RainbowSaturation);
    r.UseFadeIn = i("_use_fadein") > 0;
    // Maps the kind to its numbered rows: _Wave is kind 7, so 7 - 3 = 4 and _amplitude4, _phase4
    // and _frequency4 are read. Other kinds keep the defaults in r. Type must be read before this
    // point.
    if (r.Type >= 4 && r.Type <= 7) {
        const std::string n = std::to_string(r.Type - 3);
        r.Amplitude = f("_amplitude" + n, r.Amplitude);
        r.Phase = f("_phase" + n, r.Phase);
        r.Frequency = f("_frequency" + n, r.Frequency);
    }
    r.Interp = i("_interpolation_type");
    r.Ease = i("_ease_type");
    SetPathWarp(r, time);
    return r;
}

void DataText::OnDataChanged(const std::string& name, EDataChange) {
    if (!owner_ || !owner_->GetRenderer()) return;
    // Other parameters need no work here, since their values are read again whenever the settings
    // are gathered.
    if (name != "_font") return;
    // The first text layer's font comes from the tree: loaded when it is not yet.
    if (auto font = Get<PEnum>("_font")) {
        font->LoadExtra(nullptr);
        // Saved before the pick so that a failed one can be undone. That branch also returns
        // before RefreshFont, so the text is not rebuilt for a font that was not found.
        const std::string kept = font->PickedFont;
        if (!font->PickFontOfValue()) {
            // No font at that place: the dialog says so and the font stays.
            font->PickedFont = kept;
            Text::TextViewServices::Get().ShowInfo(Extension::LocString("_font_missing_title"),
                                                   Extension::LocString("_font_missing"), "_ok");
            return;
        }
    }
    owner_->RefreshFont(true);
}

} // namespace Quorvel::Data
