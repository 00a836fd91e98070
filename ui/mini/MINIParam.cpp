/*
 * Turns grouped parameters of a layer into the controls of the MINI screen's upper panel. ToMINI
 * picks a control for each MINI::ParamResult. Selecting one adds its rows to the UIMINIParamUp,
 * opens the colour picker or a pooled editor panel, or hands a group on to its Open callback.
 * Edits of texts, switches and choices go through Edit, while the slider calls its setter
 * directly. Most controls end Select with the base version, which shows or hides the handles over
 * the picture, and these need the view instance that Activate makes beforehand.
 */
#include "ui/mini/MINIParam.h"
#include "model/OpenProject.h"

#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiPool.h"
#include "core/Dispatcher.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "mini/MINIParamFloat.h"
#include "mini/MINIUtils.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMedia.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PText.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/nodes/Node.h"
#include "ui/mini/UIMINIParamScroll.h"
#include "ui/mini/UIMINIParamUp.h"
#include "ui/props/ParamEdit.h"
#include "ui/props/UIColorPicker.h"
#include "ui/props/UIPropItemInstance.h"
#include "ui/tools/UIPointViewers.h"
#include "ui/tools/UIViewTool.h"
#include "ui/kit/UIpropEditor.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cstdio>

namespace Quorvel::UI {

using namespace Engine::UI;
using Data::BaseParam;

namespace {

Label* RowLabel(Engine::SceneObject* row, const std::string& text) {
    Label* l = ShellWidgets::Text(row, "Text", text, 16.0f);
    // The label spans 8 to 34 from the row's top and RowButton starts at 44, so the two do not
    // overlap.
    ShellWidgets::PlaceTopLeft(l->Owner(), 12.0f, 8.0f, 400.0f, 26.0f);
    return l;
}

// One frame later (at once without a dispatcher).
void Later(std::function<void()> fn) {
    if (auto* d = Quorvel::Dispatcher::Main()) d->Enqueue(std::move(fn), 1);
    else fn();
}

// One undoable edit of `param` through the data updater, the layer redrawn.
void Edit(const std::shared_ptr<BaseParam>& param, const std::function<void()>& modifier) {
    ParamEdit::Apply(param, modifier);
}

// A button placed in a row at x, `width` wide.
Button* RowButton(Engine::SceneObject* row, const std::string& name, const std::string& text, float x, float width,
                  std::function<void()> onClick) {
    Button* b = ShellWidgets::TextButton(row, name, text, std::move(onClick));
    ShellWidgets::PlaceTopLeft(b->Owner(), x, 44.0f, width, 44.0f);
    return b;
}

} // namespace

// ------------------------------------------------------------------------------ base and choice

void MINIParam::Activate() {
    auto p = GetUIParam();
    auto prop = p ? MINI::MINIUtils::PropOf(*p) : nullptr;
    // Made with no panel row. It stays null when the control has no parameter or the parameter has
    // no prop, and SelectTool then does nothing.
    viewInstance_ = prop ? std::shared_ptr<UIPropItemInstance>(UIPropItemInstance::CreateInstance(nullptr, prop))
                         : nullptr;
}

void MINIParam::Select(bool flag, UIMINIParamUp&) { SelectTool(flag); }

// While the control is selected, its parameter's handles lie over the picture: the prop's tool
// of the MINI screen's region, shown for the prop with no panel row.
void MINIParam::SelectTool(bool flag) {
    auto p = GetUIParam();
    if (!p || !p->HasMINI(Data::EMINIFlags::UI) || !viewInstance_) return;
    UIViewTool* tool = viewInstance_->Tool();
    if (!tool) return;
    // Hiding comes before the prop and layer checks, so a tool can still be taken off the picture
    // when its prop no longer leads to a layer.
    if (!flag) {
        tool->Deactivate();
        return;
    }
    auto prop = MINI::MINIUtils::PropOf(*p);
    auto* layer = prop ? dynamic_cast<Logic::Node*>(prop->Node) : nullptr;
    // The handles work on a layer, so a prop whose node is not a Logic::Node gets none.
    if (!prop || !layer) return;
    if (auto* center = dynamic_cast<UICenterViewer*>(tool))
        center->SetData(prop->Get<Data::PVector2>(viewInstance_->CenterParamName));
    else if (auto* rot = dynamic_cast<UIRotViewer*>(tool))
        rot->SetData(prop->Get<Data::PFloat>(viewInstance_->RotParamName));
    // Runs after SetData, so a centre or rotation viewer already has its parameter when it is
    // shown. The other kinds of tool get just the layer and the prop.
    tool->Activate(layer->shared_from_this(), prop, nullptr);
}

std::string MINIParam::GetName(int) const {
    auto p = GetUIParam();
    return p ? p->GetMININame() : "";
}

void MINIParam::ResetUI(UIMINIParamUp& up) {
    // A reset that reaches a control which is not the one shown must not touch the panel, whose
    // rows belong to another control.
    if (up.Param().get() != this) return;
    // Select adds rows without removing the old ones in most controls, so skipping this would show
    // each row twice.
    up.ClearItems();
    Select(true, up);
}

// Builds the control but neither initialises nor activates it; MINIParamGroup::Init, for one,
// calls Init on what it gets. The casts below give null when the first parameter is missing or of
// another type. The Editor case dereferences that parameter, so it needs a result with at least
// one.
std::shared_ptr<MINIParam> MINIParam::ToMINI(const MINI::ParamResult& r) {
    using MINI::EControl;
    const auto first = r.Params.empty() ? nullptr : r.Params.front();
    switch (MINI::MINIGrouping::Choose(r)) {
    case EControl::Group: {
        auto g = std::make_shared<MINIParamGroup>();
        g->Group = r.Group;
        return g;
    }
    case EControl::Timeline: {
        auto s = std::make_shared<MINIParamSlider>();
        s->Name = "_playback_speed";
        s->Min = 0.1f;
        s->Max = 1.0f;
        auto media = r.TimeLineMedia;
        s->Setter = [media](float v) {
            auto root = OpenProject::Current().Root;
            if (!root || !media) return;
            // Higher speed means less stretch: 1.0 gives 10 - 9 = 1, and the slowest setting, 0.1,
            // gives 9.1. The same stretch goes to each media that GetSameMedias returns, so they
            // stay at one speed.
            const float stretch = v < 0.0f ? 10.0f : 10.0f - 9.0f * std::min(v, 1.0f);
            for (const auto& m : root->GetSameMedias(media))
                if (m && m->TimeLine) m->TimeLine->Stretch = stretch;
        };
        // The knob goes back where the shown speed puts it.
        s->Getter = [media] {
            if (!media || !media->TimeLine) return 1.0f;
            // Inverts the setter and then the slider's own 0.1 to 1.0 range, since a getter
            // returns a knob position and not a speed. Knob 0.2 sets speed 0.1 + 0.9 * 0.2 = 0.28
            // and stretch 7.48; back again, 2.52 / 9 = 0.28 and 0.18 / 0.9 = 0.2. A change to Min
            // or Max must be repeated here.
            return ((10.0f - media->TimeLine->Stretch) / 9.0f - 0.1f) / 0.9f;
        };
        return s;
    }
    case EControl::Slider: {
        auto s = std::make_shared<MINIParamSlider>();
        s->Name = r.Name;
        auto video = r.MotionBlurMedia;
        const bool length = r.Name == "_length";
        // Any name other than "_length" drives OFDispersion. The value is written straight to the
        // video, not through Edit.
        s->Setter = [video, length](float v) { (length ? video->OFLength : video->OFDispersion) = v; };
        s->Getter = [video, length] { return length ? video->OFLength : video->OFDispersion; };
        return s;
    }
    case EControl::Editor: {
        auto e = std::make_shared<MINIParamEditor>();
        e->BP = first;
        const MINI::EditorChoice choice = MINI::MINIUtils::CheckGetEditor(*first);
        e->Name = choice.Label;
        e->DummyEditorData = choice.Data;
        return e;
    }
    case EControl::Float: return std::make_shared<MINIParamFloat>(MINI::MINIParamFloat::FromResult(r));
    case EControl::Color: {
        auto c = std::make_shared<MINIParamColor>();
        c->Color = std::dynamic_pointer_cast<Data::PColor>(first);
        return c;
    }
    case EControl::Text: {
        auto t = std::make_shared<MINIParamText>();
        t->Text = std::dynamic_pointer_cast<Data::PText>(first);
        return t;
    }
    case EControl::Bool: {
        auto b = std::make_shared<MINIParamBool>();
        b->PB = std::dynamic_pointer_cast<Data::PBool>(first);
        return b;
    }
    case EControl::Enum: {
        auto e = std::make_shared<MINIParamEnum>();
        e->PE = std::dynamic_pointer_cast<Data::PEnum>(first);
        return e;
    }
    case EControl::Empty: break;
    }
    // Reached for Empty and for any control the switch does not name, so the caller always gets an
    // object. Its parameter may be null.
    auto e = std::make_shared<MINIParamEmpty>();
    e->BP = first;
    return e;
}

// ------------------------------------------------------------------------------------ numbers

std::shared_ptr<BaseParam> MINIParamFloat::GetUIParam() const { return Float->GetUIParam(); }
void MINIParamFloat::Init() { Float->Init(); }
std::string MINIParamFloat::GetName(int id) const { return Float->GetName(id); }
std::string MINIParamFloat::ButtonLabel() const { return Float->Name; }
float MINIParamFloat::GetLayoutHeight() const {
    // One wheel row per float, matching the rows Select adds; no floats give a height of 0.
    return UIMINIParamScroll::Height * static_cast<float>(Float->FloatParams.size());
}

void MINIParamFloat::Select(bool flag, UIMINIParamUp& up) {
    // The wheels are plain pointers into rows the panel owns. They are dropped on deselection too,
    // so that OnSetParam does not refresh wheels whose rows the panel has cleared.
    Wheels.clear();
    if (flag)
        for (int i = 0; i < static_cast<int>(Float->FloatParams.size()); ++i) {
            Engine::SceneObject* row = up.AddRow("MINIParamScroll", UIMINIParamScroll::Height);
            UIMINIParamScroll* wheel = UIMINIParamScroll::Create(row);
            RectOf(wheel->Owner())->StretchToParent();
            wheel->Activate(Float, i, nullptr);
            Wheels.push_back(wheel);
        }
    MINIParam::Select(flag, up);
}

void MINIParamFloat::OnSetParam(UIMINIParamUp&, BaseParam& bp, const Data::ParamSetResult&) {
    // The shared float data takes the change first, because the wheels read from it when they
    // refresh.
    Float->OnSetParam(bp);
    for (auto* w : Wheels) w->Refresh();
}

// ------------------------------------------------------------------------------------- colours

std::shared_ptr<BaseParam> MINIParamColor::GetUIParam() const { return Color; }

void MINIParamColor::Select(bool flag, UIMINIParamUp& up) {
    // `open_` keeps a repeated selection from activating the picker again. It stays false when
    // there is no picker, so a later selection tries once more.
    if (flag && !open_) {
        if (UIColorPicker* picker = UIColorPicker::Instance(up.Owner())) {
            picker->Activate(UIColorPicker::EMode::ColorWheel, Color, nullptr);
            open_ = true;
        }
    } else if (!flag) {
        Deactivate();
    }
    MINIParam::Select(flag, up);
}

void MINIParamColor::ResetUI(UIMINIParamUp& up) {
    // The picker is not a row of the panel, so this replaces the base version: nothing is cleared,
    // and a closed picker stays closed.
    if (!open_) return;
    Deactivate();
    Select(true, up);
}

void MINIParamColor::Deactivate() {
    if (!open_) return;
    open_ = false;
    // The picker is shared, so it is closed only while it still edits this colour; one that has
    // since been given another colour is left open.
    if (UIColorPicker* picker = UIColorPicker::Existing(); picker && picker->Color() == Color) picker->Deactivate();
}

// --------------------------------------------------------------------------------------- texts

std::shared_ptr<BaseParam> MINIParamText::GetUIParam() const { return Text; }

void MINIParamText::Select(bool flag, UIMINIParamUp& up) {
    if (flag && Text) {
        Engine::SceneObject* row = up.AddRow("MINIParamText", GetLayoutHeight());
        InputField* field = UiControls::CreateInputField(row, "TextParam");
        RectOf(field->Owner())->StretchToParent({12.0f, 12.0f}, {-12.0f, -12.0f});
        // Brings the stored string up to date before the field copies it.
        Text->UpdateText();
        field->SetText(Text->Text);
        auto text = Text;
        // Stored at once as one undo step.
        field->onEndEdit.AddListener([text](const std::string& typed) {
            // Ending the edit without a change must not leave an empty undo step.
            if (typed == text->Text) return;
            Edit(text, [text, typed] {
                text->Text = typed;
                text->Set(1.0f, true);
            });
        });
    }
    MINIParam::Select(flag, up);
}

// ------------------------------------------------------------------------------------ switches

std::shared_ptr<BaseParam> MINIParamBool::GetUIParam() const { return PB; }

void MINIParamBool::Select(bool flag, UIMINIParamUp& up) {
    if (flag && PB) {
        Engine::SceneObject* row = up.AddRow("MINIParamBool", GetLayoutHeight());
        RowLabel(row, PB->GetMININame());
        auto pb = PB;
        // Made without text or handler, as the handler has to rewrite the button's own label,
        // which exists only once the button does.
        Button* b = RowButton(row, "Toggle", "", 12.0f, 160.0f, nullptr);
        Label* label = b->Owner()->FindChild("Label")->GetComponent<Label>();
        auto refresh = [pb, label] { label->SetText(Extension::LocString(pb->Boolean() ? "_on" : "_off")); };
        refresh();
        b->onClick.AddListener([pb, refresh] {
            Edit(pb, [pb] { pb->Set(pb->Boolean() ? 0.0f : 1.0f, true); });
            refresh();
        });
    }
    MINIParam::Select(flag, up);
}

// ------------------------------------------------------------------------------------- choices

std::shared_ptr<BaseParam> MINIParamEnum::GetUIParam() const { return PE; }

void MINIParamEnum::Select(bool flag, UIMINIParamUp& up) {
    if (flag && PE && PE->Enums) {
        Engine::SceneObject* row = up.AddRow("MINIParamEnum", GetLayoutHeight());
        RowLabel(row, PE->GetMININame());
        auto pe = PE;
        const auto options = *PE->Enums;
        // Among equal option texts the last one is taken, as the tag names its text only.
        auto choose = [pe, options](const std::string& text) {
            Edit(pe, [pe, options, text] {
                // A text that matches no option selects index 0. With options "a", "b", "a",
                // either "a" gives index 2.
                int index = 0;
                for (int i = 0; i < static_cast<int>(options.size()); ++i)
                    if (options[i] == text) index = i;
                pe->Set(static_cast<float>(index), false);
            });
        };
        float x = 12.0f;
        for (const auto& option : options) {
            RowButton(row, "Tag", Extension::LocString(option), x, 150.0f, [choose, option] { choose(option); });
            // Tags are 150 wide with a gap of 10, so they start at 12, 172, 332 and so on, in one
            // line without wrapping.
            x += 160.0f;
        }
        // The cast drops the fraction, so 1.9 picks option 1. A value outside the list falls back
        // to the first option, and an empty list to an empty text. The result goes through
        // `choose`, so selecting the control already sets the parameter.
        const int current = static_cast<int>(pe->Eval());
        choose(current >= 0 && current < static_cast<int>(options.size()) ? options[current]
               : options.empty()                                          ? std::string()
                                                                          : options.front());
    }
    MINIParam::Select(flag, up);
}

// --------------------------------------------------------------------------------- the others

void MINIParamEmpty::Select(bool flag, UIMINIParamUp& up) {
    if (flag) up.ClearItems();
    MINIParam::Select(flag, up);
}

void MINIParamEditor::Select(bool flag, UIMINIParamUp& up) {
    if (flag) {
        up.ClearItems();
        // A panel that is already open is kept, so selecting again does not take a second one from
        // the pool.
        if (!PropEditor) OpenPanel(up);
    } else {
        Deactivate();
    }
    MINIParam::Select(flag, up);
}

// The panel the data names, from the pool under the upper panel (beside its rows, which a new
// selection clears), edits the parameter's prop with no row, over the whole panel.
void MINIParamEditor::OpenPanel(UIMINIParamUp& up) {
    auto prop = BP ? MINI::MINIUtils::PropOf(*BP) : nullptr;
    // The template comes from DummyEditorData but the panel edits the prop of `BP`.
    // UIpropEditor::Create takes both from one object, so it does not fit here.
    const std::string path = DummyEditorData ? DummyEditorData->GetEditor() : "";
    Engine::SceneObject* o = path.empty() || !prop ? nullptr : Engine::UI::UiPool::Get(path, up.Owner());
    PropEditor = o ? o->GetComponent<UIpropEditor>() : nullptr;
    if (!PropEditor) {
        if (o) Engine::UI::UiPool::Destroy(o);
        Engine::Log::Warning("MINI: no editor panel at \"" + path + "\" for " + (BP ? BP->Name : std::string()));
        // Without a panel the control shows its name in a plain row. PropEditor stays null, so
        // ResetUI does not add that row again.
        RowLabel(up.AddRow("PropEditor", 60.0f), Name);
        return;
    }
    // Set before Activate, since a subclass may read its options while building its controls.
    PropEditor->DummyEditorData = DummyEditorData;
    PropEditor->Activate(nullptr, prop);
    RectOf(o)->StretchToParent();
    // The panel can be gone by the time the delayed call runs, so it is held by a handle and
    // checked rather than by a bare pointer.
    Engine::Handle<UIpropEditor> panel(PropEditor);
    Later([panel] {
        UIpropEditor* e = panel.Get();
        if (!e) return;
        e->Refresh();
        RectOf(e->Owner())->StretchToParent(); // over the panel, whatever size the refresh gave it
    });
}

void MINIParamEditor::Deactivate() {
    if (!PropEditor) return;
    // The editor is told before its object goes back to the pool, while its controls are still
    // there. Clearing the pointer afterwards lets the next selection open a new panel.
    PropEditor->OnPooled();
    Engine::UI::UiPool::Destroy(PropEditor->Owner());
    PropEditor = nullptr;
}

void MINIParamEditor::ResetUI(UIMINIParamUp& up) {
    if (!PropEditor) return;
    Deactivate();
    OpenPanel(up);
}

float MINIParamEditor::GetLayoutHeight() const { return PropEditor ? PropEditor->LayoutHeight() : 450.0f; }

void MINIParamEditor::OnSetParam(UIMINIParamUp&, BaseParam&, const Data::ParamSetResult&) {
    if (PropEditor) PropEditor->Refresh();
}

std::string MINIParamSlider::GetName(int) const { return Extension::LocString(Name); }

void MINIParamSlider::Select(bool flag, UIMINIParamUp& up) {
    if (!flag) return;
    Engine::SceneObject* row = up.AddRow("MINIParamSlider", GetLayoutHeight());
    Label* label = RowLabel(row, "");
    Slider* slider = UiControls::CreateSlider(row, "Slider", 0.0f, 1.0f);
    RectTransform* r = RectOf(slider->Owner());
    r->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    r->SetPivot({0.5f, 0.0f});
    r->SetSizeDelta({-24.0f, 30.0f});
    r->SetAnchoredPosition({0.0f, 16.0f});
    const float min = Min, max = Max;
    auto show = [label, min, max](float p) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", min + (max - min) * std::clamp(p, 0.0f, 1.0f));
        label->SetText(text);
    };
    // The getter gives a knob position from 0 to 1, while the setter below takes a value between
    // Min and Max.
    const float p = Getter ? Getter() : 0.0f;
    show(p);
    // Placing the knob must not call the setter, or merely opening the control would write the
    // value back.
    slider->SetValueWithoutNotify(p);
    auto setter = Setter;
    slider->onValueChanged.AddListener([setter, show, min, max](float knob) {
        if (!setter) return;
        setter(min + (max - min) * std::clamp(knob, 0.0f, 1.0f));
        show(knob);
    });
}

void MINIParamGroup::Init() {
    // Lets Init run again without doubling the children. Nested groups fill themselves the same
    // way, as each child's Init is called here.
    Children.clear();
    if (!Group) return;
    for (const auto& r : MINI::MINIGrouping::GroupLevel(*Group)) {
        auto c = ToMINI(r);
        c->Init();
        Children.push_back(c);
    }
}

void MINIParamGroup::Select(bool flag, UIMINIParamUp& up) {
    if (!flag) return;
    // The upper panel is closed before the callback opens the group, so whatever the callback
    // shows there is not closed again. The base Select is not called, so a group shows no handles.
    up.Deactivate();
    if (Open) Open(*this);
}

std::string MINIParamGroup::GetName(int) const { return Group ? Extension::LocString(Group->Group) : ""; }

} // namespace Quorvel::UI
