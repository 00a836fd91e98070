/*
 * Builds and runs a modal panel that edits the MINI settings of one parameter at a time, writing
 * to the parameter and its layer as the user goes. Activate() takes the parameter, decides which
 * rows apply and fills the text fields; Refresh() then sets the checks, labels and visibility from
 * the model. The check handlers change the model first and call Refresh() afterwards, so the
 * widgets hold no settings of their own apart from text still in the fields. Every way of closing
 * ends in Deactivate(), which takes the field texts, hides the panel, raises the edit event, syncs
 * the marker file and only then releases the parameter.
 */
#include "ui/mini/UIMINIExposeEditor.h"
#include "model/OpenProject.h"
#include "ui/hooks/EditorEvents.h"

#include "core/Config.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiControls.h"
#include "mini/MINIUtils.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/props/UIWarningBox.h"

#include <charconv>

namespace Quorvel::UI {

using namespace Engine::UI;
using Data::EMINIFlags;

namespace {

Engine::Handle<UIMINIExposeEditor> s_expose;

// Strips blanks, tabs and line breaks from both ends. For " ab " the first kept index is 1 and the
// last is 2, so 2 - 1 + 1 = 2 characters are copied; empty or all-blank text gives "".
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Gives the component list for two- and three-part vectors and null for everything else, including
// a null pointer or another kind of group, so callers can use the result as the test for X, Y, Z
// handling.
Data::GroupParam* Vector(Data::BaseParam* p) {
    return dynamic_cast<Data::PVector2*>(p) || dynamic_cast<Data::PVector3*>(p) ? static_cast<Data::GroupParam*>(p)
                                                                                : nullptr;
}


// Sets or clears `bit` on the parameter and on each component of a vector.
void SetBit(Data::BaseParam& p, EMINIFlags bit, bool on) {
    // The same change goes to the parameter and its direct components, which keeps a vector and
    // its parts in agreement on this bit.
    auto apply = [&](Data::BaseParam& q) { on ? q.SetMINI(bit) : q.UnsetMINI(bit); };
    apply(p);
    if (auto* v = Vector(&p))
        for (auto& c : v->Params)
            if (c) apply(*c);
}

// Places a caption and an input field on one row whose top is `y`. The caption is 24 high in a 40
// high row, so the offset of 8 centres it; it ends at x 160 and the input runs from 170 to 550,
// inside the 600 wide panel.
InputField* Field(Engine::SceneObject* parent, const std::string& name, const std::string& label, float y) {
    Label* l = ShellWidgets::Text(parent, name + "Label", label, 15.0f);
    ShellWidgets::PlaceTopLeft(l->Owner(), 40.0f, y + 8.0f, 120.0f, 24.0f);
    InputField* f = UiControls::CreateInputField(parent, name);
    ShellWidgets::PlaceTopLeft(f->Owner(), 170.0f, y, 380.0f, 40.0f);
    return f;
}

} // namespace

// Never creates the screen, unlike Instance(), so a caller can ask for it without building the
// widgets.
UIMINIExposeEditor* UIMINIExposeEditor::Existing() { return s_expose.Get(); }

UIMINIExposeEditor* UIMINIExposeEditor::Instance() {
    return ShellWidgets::LazyScreen(s_expose, "UIMINIExpose", SortingOrder,
                                    [](Engine::SceneObject*, UIMINIExposeEditor* screen) { screen->Build(); });
}

// Makes a full-width check row with an empty caption, which Refresh() fills in. The handler runs
// only outside a refresh and while a parameter is held, which is why the callbacks given here may
// dereference `param_` without testing it.
Toggle* UIMINIExposeEditor::Check(Engine::SceneObject* parent, const std::string& name, float y,
                                  std::function<void(bool)> onChange) {
    Toggle* t = UiControls::CreateToggle(parent, name, "");
    ShellWidgets::PlaceTopLeft(t->Owner(), 16.0f, y, 560.0f, 36.0f);
    t->onValueChanged.AddListener([this, onChange = std::move(onChange)](bool on) {
        if (!refreshing_ && param_) onChange(on);
    });
    return t;
}

// Lays out the panel once; later openings only change texts, states and visibility. In the 600
// high panel the centre part spans 70 to 530 and the buttons start at 544, so another row has to
// fit within those 460 units.
void UIMINIExposeEditor::Build() {
    Engine::SceneObject* root = Owner();
    ShellWidgets::Panel(root, "Dim", glm::vec4(0.0f, 0.0f, 0.0f, 0.55f));
    Engine::SceneObject* panel = CreateUiObject("Panel", root);
    RectTransform* pr = RectOf(panel);
    pr->SetSizeDelta({600.0f, 600.0f});
    panel->AddComponent<Image>()->color = ShellColors::Pane();
    Label* title = ShellWidgets::Text(panel, "Title", Extension::LocString("_mini_maker"), 20.0f);
    ShellWidgets::PlaceTopLeft(title->Owner(), 16.0f, 10.0f, 520.0f, 30.0f);
    Help = ShellWidgets::IconButton(panel, "Help", "SVG/help", 36.0f, [this] { OnClickHelp(); });
    ShellWidgets::PlaceTopLeft(Help->Owner(), 552.0f, 8.0f, 36.0f, 36.0f);
    ParamPath = ShellWidgets::Text(panel, "ParamPath", "", 14.0f);
    ParamPath->color = ShellColors::Dim();
    ShellWidgets::PlaceTopLeft(ParamPath->Owner(), 16.0f, 42.0f, 560.0f, 22.0f);
    CenterPanel = CreateUiObject("CenterPanel", panel);
    ShellWidgets::PlaceTopLeft(CenterPanel, 0.0f, 70.0f, 600.0f, 460.0f);
    Warning = UIWarningBox::Create(CenterPanel, 600.0f);
    ParamItem = CreateUiObject("ParamItem", CenterPanel);
    ShellWidgets::PlaceTopLeft(ParamItem, 0.0f, 0.0f, 600.0f, 250.0f);
    // The new check state is ignored because OnClickChecker() toggles the flag itself. This works
    // as long as Refresh() keeps the check equal to the flag.
    ParamCheck = Check(ParamItem, "Checker", 0.0f, [this](bool) { OnClickChecker(); });
    CustomName = Field(ParamItem, "CustomName", Extension::LocString("_name"), 44.0f);
    CustomGroup = Field(ParamItem, "CustomGroup", Extension::LocString("_group"), 92.0f);
    CustomOrder = Field(ParamItem, "CustomOrder", Extension::LocString("_order"), 140.0f);
    CustomName->onEndEdit.AddListener([this](const std::string& t) { SetName(t); });
    CustomGroup->onEndEdit.AddListener([this](const std::string& t) { SetGroup(t); });
    CustomOrder->onEndEdit.AddListener([this](const std::string& t) { SetOrder(t); });
    const char* axes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        XYZ[i] = UiControls::CreateToggle(ParamItem, axes[i], axes[i]);
        ShellWidgets::PlaceTopLeft(XYZ[i]->Owner(), 40.0f + 100.0f * static_cast<float>(i), 196.0f, 90.0f, 36.0f);
        // These toggles are not made by Check(), so the same guard is repeated here.
        XYZ[i]->onValueChanged.AddListener([this, i](bool) {
            if (!refreshing_ && param_) OnClickXYZ(i);
        });
    }
    // This row and the two after it are children of CenterPanel, not of ParamItem, so hiding
    // ParamItem leaves them visible; Activate() switches each one separately.
    PropItem = Check(CenterPanel, "PropItem", 260.0f, [this](bool on) {
        SetBit(*param_, EMINIFlags::UI, on);
        Refresh();
    });
    StretchItem = Check(CenterPanel, "StretchItem", 304.0f, [this](bool on) {
        SetBit(*param_, EMINIFlags::Stretch, on);
        Refresh();
    });
    NodeItem = Check(CenterPanel, "NodeItem", 348.0f, [this](bool on) {
        Logic::Node* layer = param_->Layer();
        if (!layer) return;
        layer->MainMINI = on;
        // One main layer per project.
        if (on && OpenProject::Current().Root) {
            // Ticking clears the mark on every other node under the root. Unticking touches this
            // layer alone and can leave the project without a main layer.
            std::vector<std::shared_ptr<Logic::Node>> all;
            OpenProject::Current().Root->GetAllChildren(all);
            for (auto& n : all)
                if (n.get() != layer) n->MainMINI = false;
        }
        Refresh();
    });
    Confirm = ShellWidgets::TextButton(panel, "Confirm", Extension::LocString("_confirm"), [this] { Deactivate(); });
    ShellWidgets::PlaceTopLeft(Confirm->Owner(), 320.0f, 544.0f, 260.0f, 44.0f);
    Cancel = ShellWidgets::TextButton(panel, "Cancel", Extension::LocString("_cancel"), [this] { OnCancel(); });
    ShellWidgets::PlaceTopLeft(Cancel->Owner(), 20.0f, 544.0f, 260.0f, 44.0f);
}

bool UIMINIExposeEditor::IsShown() const { return Owner()->ActiveSelf(); }

// Opens the panel for `bp`; a null parameter is ignored. The parameter is stored first because
// Refresh() at the end returns at once without it.
void UIMINIExposeEditor::Activate(const std::shared_ptr<Data::BaseParam>& bp) {
    if (!bp) return;
    param_ = bp;
    Owner()->SetActive(true);
    // Escape closes it as Confirm does: the panel writes as it goes, so nothing is undone.
    ModalStack::Push(this, [this] { Deactivate(); });
    ParamPath->SetText(bp->Path());
    // An incompatible parameter shows a warning, with separate text for one that has keyframes,
    // and all the setting rows are hidden.
    const auto c = MINI::MINIUtils::CheckCompatibility(*bp);
    const bool ok = c == MINI::EMINICHECK::Supported;
    if (!ok)
        Warning->Activate(Extension::LocString(c == MINI::EMINICHECK::HasKeyFrame ? "_mini_has_keyframe"
                                                                                  : "_mini_not_supported"),
                          -1.0f, UIWarningBox::Type::Warning);
    else Warning->Deactivate();
    ParamItem->SetActive(ok);
    auto* anim = dynamic_cast<Data::AnimParam*>(bp.get());
    const bool nested = anim && anim->Nested;
    Logic::Node* layer = bp->Layer();
    // The tool row needs a prop that names an editor; a parameter without a prop, or with an empty
    // editor name, does not get it.
    const bool hasTool = bp->Prop && !bp->Prop->GetEditor().empty();
    PropItem->Owner()->SetActive(ok && !nested && hasTool);
    // Both casts give null for a missing layer, so the speed row then stays hidden as well.
    const bool av = dynamic_cast<Logic::NodeMediaVideo*>(layer) || dynamic_cast<Logic::NodeMediaAudio*>(layer);
    StretchItem->Owner()->SetActive(ok && !nested && av);
    NodeItem->Owner()->SetActive(ok && layer);
    // An existing main layer is left alone, so opening the panel on a parameter of another layer
    // does not move the mark.
    if (ok && layer && OpenProject::Current().Root && !OpenProject::Current().Root->GetMainMININode())
        layer->MainMINI = true; // the first exposed parameter's layer becomes the main layer
    if (ok) {
        // A non-empty custom name wins; otherwise the field starts with what GetMININame()
        // returns.
        CustomName->SetText(bp->_MININame && !bp->_MININame->empty() ? *bp->_MININame : bp->GetMININame());
        CustomGroup->SetText(bp->GetMINIGroup());
        CustomOrder->SetText(std::to_string(bp->MINIOrder));
    }
    Refresh();
}

// Copies the model into the widgets and is called after each check change. The checks are set
// without notification and `refreshing_` is raised as well, so a refresh cannot be taken for a
// user's click and write back to the parameter.
void UIMINIExposeEditor::Refresh() {
    if (!param_) return;
    refreshing_ = true;
    const bool on = param_->HasMINI(EMINIFlags::Param);
    ParamCheck->SetIsOnWithoutNotify(on);
    ParamCheck->Owner()->FindChild("Label")->GetComponent<Label>()->SetText(Extension::LocString("_expose") + " " +
                                                                            Extension::LocString("_parameter") + " (" +
                                                                            Extension::LocString(param_->Name) + ")");
    for (auto* f : {CustomName, CustomGroup, CustomOrder}) f->Owner()->SetActive(on);
    auto* v = Vector(param_.get());
    for (int i = 0; i < 3; ++i) {
        // The component count limits the toggles: with two components, index 2 fails the test and
        // Z is hidden. The test also protects the read below, since `v` is null for a parameter
        // that is not a vector.
        const bool shown = on && v && i < static_cast<int>(v->Params.size());
        XYZ[i]->Owner()->SetActive(shown);
        if (shown) XYZ[i]->SetIsOnWithoutNotify(v->Params[i]->HasMINI(EMINIFlags::Param));
    }
    auto label = [](Toggle* t, const std::string& text) {
        t->Owner()->FindChild("Label")->GetComponent<Label>()->SetText(text);
    };
    Logic::Node* layer = param_->Layer();
    PropItem->SetIsOnWithoutNotify(param_->HasMINI(EMINIFlags::UI));
    label(PropItem, Extension::LocString("_expose") + " " + Extension::LocString("_prop_tool") + " (" +
                        (param_->Prop ? param_->Prop->GetName() : "") + ")");
    StretchItem->SetIsOnWithoutNotify(param_->HasMINI(EMINIFlags::Stretch));
    label(StretchItem, Extension::LocString("_expose") + " " + Extension::LocString("_playback_speed") + " (" +
                           (layer ? layer->Name : "") + ")");
    NodeItem->SetIsOnWithoutNotify(layer && layer->MainMINI);
    label(NodeItem, Extension::LocString("_set_as_main_layer") + " (" + (layer ? layer->Name : "") + ")");
    refreshing_ = false;
    Engine::UI::Canvas::MarkDirty();
}

// Switching the parameter on also switches on all its components, so a vector starts with every
// axis exposed. Switching it off leaves the component flags as they are; their toggles are just
// hidden.
void UIMINIExposeEditor::OnClickChecker() {
    param_->ToogleMINI(EMINIFlags::Param);
    if (param_->HasMINI(EMINIFlags::Param))
        if (auto* v = Vector(param_.get()))
            for (auto& c : v->Params) c->SetMINI(EMINIFlags::Param);
    Refresh();
}

// Toggles one component and leaves the vector's own flag alone. An index beyond the components, or
// a parameter that is not a vector, does nothing.
void UIMINIExposeEditor::OnClickXYZ(int index) {
    auto* v = Vector(param_.get());
    if (!v || index >= static_cast<int>(v->Params.size())) return;
    v->Params[index]->ToogleMINI(EMINIFlags::Param);
    Refresh();
}

void UIMINIExposeEditor::SetName(const std::string& text) {
    if (param_) param_->SetMININame(Trim(text));
}

void UIMINIExposeEditor::SetGroup(const std::string& text) {
    if (param_) param_->_MINIGroup = Trim(text);
}

// The whole trimmed text must be an integer: "12" gives 12 and "-3" gives -3, while "12a", "+3",
// empty text and a number too large for int all give 0. A vector's components receive the same
// order.
void UIMINIExposeEditor::SetOrder(const std::string& text) {
    if (!param_) return;
    const std::string t = Trim(text);
    int order = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), order);
    if (ec != std::errc() || p != t.data() + t.size()) order = 0;
    param_->MINIOrder = order;
    if (auto* v = Vector(param_.get()))
        for (auto& c : v->Params) c->MINIOrder = order;
}

void UIMINIExposeEditor::Deactivate() {
    // Text still being typed counts.
    if (param_ && CustomName->Owner()->ActiveInHierarchy()) {
        // This has to happen before the panel is hidden, because the test above looks at whether
        // the name field is active. With the parameter not exposed or not supported the field is
        // inactive, and its possibly stale text is not written.
        SetName(CustomName->Text());
        SetGroup(CustomGroup->Text());
        SetOrder(CustomOrder->Text());
    }
    ModalStack::Remove(this);
    Owner()->SetActive(false);
    EditorEvents::RaiseEdited(OpenProject::Current().Context, true);
    auto root = OpenProject::Current().Root;
    auto setting = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    // Runs after the last changes to the parameter, so the marker is synced against the final
    // settings; without an open project or its settings node it is skipped.
    if (root && setting) MINI::MINIUtils::SyncMarkerFile(*root, setting->ProjectPath());
    param_.reset();
}

// The stack's entry captures this object, so it must not outlive it.
void UIMINIExposeEditor::OnDestroy() { ModalStack::Remove(this); }

void UIMINIExposeEditor::OnClickHelp() {
    const std::string page = Config::URLMINI();
    if (page.empty()) Engine::Log::Warning("no MINI guide page in the URL map");
    else Engine::Platform::OpenWebURL(page);
}

// Removes the parameter's exposure rather than restoring the state from before the panel opened.
void UIMINIExposeEditor::OnCancel() {
    if (param_) {
        param_->MINIFlags = EMINIFlags::None;
        if (Logic::Node* layer = param_->Layer()) layer->MainMINI = false;
    }
    // The fields' texts are not taken on a cancel.
    CustomName->Owner()->SetActive(false);
    // With the name field hidden, Deactivate() skips all three texts but still does the rest of
    // the closing work, marker included. The next Refresh() sets the field's visibility again.
    Deactivate();
}

} // namespace Quorvel::UI
