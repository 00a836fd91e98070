/*
 * Builds the grading panels from code and routes their activation, refresh and reset to the wheels
 * or the curve. The two sub-editors' Build methods serve both their own templates and the combined
 * panel, which creates both and keeps one active. OnSelectTag is where the combined panel changes
 * state: it pools both parts, stores the chosen option in the prop's data, then shows and
 * activates one part, which may read that option back. Activate only prepares the tag list and the
 * current tag, and leaves the first selection to a deferred call.
 */
#include "ui/colour/GradingEditors.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiPool.h"
#include "model/params/NData.h"
#include "model/params/PEnum.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/colour/ColourPanelParts.h"
#include "ui/colour/GradingCurve.h"
#include "ui/colour/Trackball.h"
#include "ui/kit/UITag.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::Image;
using Engine::UI::Label;
using Engine::UI::RectOf;

namespace {
constexpr float kWheel = 200, kPad = 20, kAxis = 10;

// Builds one third of the row: column 1 spans 1/3 to 2/3 of the width. Downwards the offsets are
// fixed: title to 36, disc 44 to 244, slider 260 to 276, text 288 to 316. That fits the 368 left
// under the tag bar (420 - 52), so a taller part has to be checked against that height too.
Trackball* Wheel(Engine::SceneObject* parent, const char* name, Trackball::EMode mode, float column, const char* key) {
    Engine::SceneObject* cell = Child(parent, name);
    Place(cell, {column / 3, 0}, {(column + 1) / 3, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Label* title = Caption(cell, "Title", kSmall, Engine::UI::HAlign::Center);
    title->SetText(Extension::LocString(key));
    Place(title->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -8}, {0, 28});
    Engine::SceneObject* o = Child(cell, "Wheel");
    Place(o, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -44}, {kWheel, kWheel});
    auto* bkg = o->AddComponent<Engine::UI::RawImage>(); // the disc takes the drags, handle included
    auto* w = o->AddComponent<Trackball>();
    w->Mode = mode;
    w->Bkg = bkg;
    Engine::SceneObject* point = Child(o, "Point");
    // Anchored to the disc's lower left corner with a centred pivot, so its position is that of
    // its middle, measured from the corner.
    Place(point, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {22, 22});
    Image* ring = Img(point, "Ring", {0.05f, 0.05f, 0.05f, 1}, false);
    ring->SetIcon("SVG/circle");
    RectOf(ring->Owner())->StretchToParent();
    Image* dot = Img(ring->Owner(), "Dot", glm::vec4(1.0f), false);
    dot->SetIcon("SVG/circle");
    // Inset by 4 on each side of the 22 wide ring, which leaves a dot of 14.
    RectOf(dot->Owner())->StretchToParent({4, 4}, {-4, -4});
    w->Point = point->AddComponent<MRHandler>();
    Engine::SceneObject* slider = Child(cell, "Slider");
    Place(slider, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -kWheel - 60}, {kWheel, 16});
    w->Slider = slider->AddComponent<MRSlider>();
    w->Slider->Bind(ColourPanelParts::Slider(slider, "Bar"));
    w->Display = Caption(cell, "Display", kSmall, Engine::UI::HAlign::Center);
    Place(w->Display->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -kWheel - 88}, {0, 28});
    return w;
}

// The curve's option: the MINI host's own data names it there.
std::string EditorOption(const UIpropEditor& e, const std::shared_ptr<Data::NData>& data) {
    const auto& source = ColourPanelCalls::IsMINI() && e.DummyEditorData ? e.DummyEditorData : data;
    auto editor = source ? source->Get<Data::PEnum>("_editor") : nullptr;
    // Without the parameter the answer is an empty string, so GradingCurve::TypeOf has to accept
    // text that names no curve.
    return editor ? editor->GetEnumStr() : std::string();
}

void BuildTrackballs(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, TrackballEditor::kHeight);
    TrackballEditor::Build(root);
}

void BuildGradingCurves(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, GradingCurveEditor::kHeight);
    GradingCurveEditor::Build(root);
}

void BuildColorGrading(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, ColorGradingEditor::kHeight);
    auto* e = root.AddComponent<ColorGradingEditor>();
    // If the pool has no bar, TagContainer stays null and Activate selects the current option
    // directly.
    if (Engine::SceneObject* bar = Engine::UI::UiPool::Get("Prefab/UI/TagBar", &root)) {
        bar->SetName("Tags");
        // Shifted by -30 and narrowed by 60, the bar starts at the left edge and ends 60 before
        // the right one, leaving that room for the reset icon.
        Place(bar, {0, 1}, {1, 1}, {0.5f, 1}, {-30, 0}, {-60, ColorGradingEditor::kTagBar});
        e->TagContainer = bar->GetComponent<UITagContainer>();
    }
    IconAt(&root, "Reset", "SVG/refresh", {1, 1}, {-28, -ColorGradingEditor::kTagBar / 2}, 26, [e] { e->OnReset(); });
    // Both parts are built up front and start hidden; OnSelectTag later activates the one that is
    // wanted.
    for (bool wheels : {true, false}) {
        Engine::SceneObject* sub = Child(&root, wheels ? "Trackball" : "GradingCurves");
        RectOf(sub)->StretchToParent({0, 0}, {0, -ColorGradingEditor::kTagBar});
        if (wheels) e->Trackball = TrackballEditor::Build(*sub);
        else e->GradingCurves = GradingCurveEditor::Build(*sub);
        sub->SetActive(false);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------- wheels

TrackballEditor* TrackballEditor::Build(Engine::SceneObject& root) {
    auto* e = root.AddComponent<TrackballEditor>();
    e->Lift = Wheel(&root, "Lift", Trackball::EMode::Lift, 0, "_lift");
    e->Gamma = Wheel(&root, "Gamma", Trackball::EMode::Gamma, 1, "_gamma");
    e->Gain = Wheel(&root, "Gain", Trackball::EMode::Gain, 2, "_gain");
    return e;
}

void TrackballEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    // The base call comes first, and data is passed on without a move because the wheels below
    // need it as well.
    UIpropEditor::Activate(prop, data);
    for (Trackball* w : {Lift, Gamma, Gain}) w->Activate(this, data);
}

void TrackballEditor::Refresh() {
    for (Trackball* w : {Lift, Gamma, Gain}) w->Refresh();
}

void TrackballEditor::OnReset() {
    for (Trackball* w : {Lift, Gamma, Gain}) w->OnReset();
}

// ----------------------------------------------------------------------------------------- curve

GradingCurveEditor* GradingCurveEditor::Build(Engine::SceneObject& root) {
    auto* e = root.AddComponent<GradingCurveEditor>();
    e->Title = Caption(&root, "Title", kSmall, Engine::UI::HAlign::Left);
    Place(e->Title->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {-2 * kPad, 30});
    Engine::SceneObject* area = Child(&root, "GridBkg");
    // The top 42 stay free for the title, which ends at 36.
    RectOf(area)->StretchToParent({kPad, kPad}, {-kPad, -42});
    RectOf(Img(area, "Back", {0.05f, 0.05f, 0.06f, 1}, false)->Owner())->StretchToParent();
    Engine::SceneObject* axis = Child(area, "Axis");
    Place(axis, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, kAxis});
    auto* axisImage = axis->AddComponent<Engine::UI::RawImage>();
    axisImage->raycastTarget = false;
    ColourPanelParts::Grid(area, 10, 10);
    Engine::SceneObject* o = Child(area, "Curve");
    RectOf(o)->StretchToParent();
    // Transparent, but it takes the pointer over the whole area; the backdrop and the axis strip
    // do not.
    RectOf(Img(o, "Hit", glm::vec4(0.0f), true)->Owner())->StretchToParent();
    e->Curve = o->AddComponent<GradingCurve>();
    e->Curve->Bkg = axisImage;
    return e;
}

void GradingCurveEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, data);
    const std::string option = EditorOption(*this, data);
    const GradingCurve::EType type = GradingCurve::TypeOf(option);
    Curve->Activate(this, data, type);
    // The title comes from the resolved type, not from the option text, so it names the curve
    // really shown even when the option was not recognised.
    Title->SetText(Extension::LocString(GradingCurve::OptionOf(type)));
    // Once the layout has settled the curve is drawn in its final place.
    ColourPanelCalls::Later(
        Curve, [c = Curve] { c->RefreshCurve(false); }, 2);
}

void GradingCurveEditor::Refresh() { Curve->RefreshCurve(false); }

// Must also work on a curve that was never activated: the combined panel pools both parts at every
// selection, the first one included.
void GradingCurveEditor::OnPooled() { Curve->Destroy(); }

// --------------------------------------------------------------------------------------- panel

void ColorGradingEditor::RegisterTemplates() {
    Engine::Templates::Register(kTemplate, BuildColorGrading);
    Engine::Templates::Register(TrackballEditor::kTemplate, BuildTrackballs);
    Engine::Templates::Register(GradingCurveEditor::kTemplate, BuildGradingCurves);
}

void ColorGradingEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, data);
    GetHeight();
    auto editor = data ? data->Get<Data::PEnum>("_editor") : nullptr;
    // A copy in the enum's own order, because OnSelectTag turns a tag's position into the stored
    // value. It is empty when the parameter or its list is absent.
    tags_ = editor && editor->Enums ? *editor->Enums : std::vector<std::string>{};
    // Set before the deferred selection, so that opening the panel on its stored option does not
    // count as a change and cause a reset of the UI.
    lastTag_ = editor ? editor->GetEnumStr() : std::string("_ColorWheels");
    ColourPanelCalls::Later(
        this,
        [this] {
            // Runs later and reads the members as they are then, not as they were when the call
            // was queued. Without a bar or any tags the current option is selected directly.
            if (TagContainer && !tags_.empty())
                TagContainer->Activate(
                    tags_, [this](const std::string& tag) { OnSelectTag(tag); }, lastTag_, lastTag_ == "_ColorWheels");
            else OnSelectTag(lastTag_);
        },
        1);
}

void ColorGradingEditor::OnSelectTag(const std::string& tag) {
    // Both parts are pooled, not just the one being hidden, so the part shown next also starts
    // afresh.
    Trackball->OnPooled();
    GradingCurves->OnPooled();
    // The option has to be written before a part is activated: GradingCurveEditor::Activate reads
    // "_editor" from the same data to choose its curve, and would otherwise show the previous one.
    if (auto editor = data_ ? data_->Get<Data::PEnum>("_editor") : nullptr) {
        const auto at = std::find(tags_.begin(), tags_.end(), tag);
        // The enum's value is the tag's index: the third tag stores 2. A tag that is not in the
        // list leaves the value alone, but its part is still shown.
        if (at != tags_.end()) editor->Set(static_cast<float>(at - tags_.begin()), true);
    }
    // One tag means the wheels; any other is taken as a curve.
    const bool wheels = tag == "_ColorWheels";
    Trackball->Owner()->SetActive(wheels);
    GradingCurves->Owner()->SetActive(!wheels);
    if (wheels) Trackball->Activate(propItem_, data_);
    else GradingCurves->Activate(propItem_, data_);
    // Compared before lastTag_ is overwritten, or no change would ever be seen. The tag may even
    // be lastTag_ itself, when Activate selects directly.
    const bool changed = tag != lastTag_;
    lastTag_ = tag;
    if (changed) ColourPanelCalls::ResetUI();
}

void ColorGradingEditor::Refresh() {
    // On a newly built panel both parts are inactive until the deferred selection, so a refresh
    // before it does nothing.
    if (Trackball->Owner()->ActiveSelf()) Trackball->Refresh();
    if (GradingCurves->Owner()->ActiveSelf()) GradingCurves->Refresh();
}

void ColorGradingEditor::OnPooled() {
    Trackball->OnPooled();
    GradingCurves->OnPooled();
}

void ColorGradingEditor::OnReset() {
    // Only the part on show is reset; the values behind the hidden one are kept.
    if (Trackball->Owner()->ActiveSelf()) Trackball->OnReset();
    else if (GradingCurves->Owner()->ActiveSelf()) GradingCurves->Curve->OnReset();
    ColourPanelCalls::ResetUI();
}

} // namespace Quorvel::UI
