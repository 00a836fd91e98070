#include "ui/vision/MaskTrackerEditor.h"

#include "ui/hooks/EditorEvents.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFind.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PEnum.h"
#include "model/params/GroupParam.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "ops/OPManager.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/explorer/ExplorerData.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/props/UIPropContainer.h"
#include "vision/tracking/OPSetMotionType.h"
#include "vision/tracking/DataTracker.h"
#include "vision/tracking/TrackingUpdater.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

namespace Quorvel::UI {

using Engine::SceneObject;
using Engine::UI::RectOf;

namespace {
constexpr float kPad = 16, kRow = 44;
const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

// Spans its parent's width (less the padding) at `y` below the top.
void Row(SceneObject* o, float y, float height) {
    // Anchored to the top edge with a top pivot, so the offset is negated to go down. On a parent
    // 400 wide the row is 400 - 2 * 16 = 368 wide.
    auto* r = RectOf(o);
    r->SetAnchors({0, 1}, {1, 1});
    r->SetPivot({0.5f, 1});
    r->SetSizeDelta({-2 * kPad, height});
    r->SetAnchoredPosition({0, -y});
}

// Fills the horizontal share [x0, x1] of its parent's height.
void Span(SceneObject* o, float x0, float x1) {
    auto* r = RectOf(o);
    r->SetAnchors({x0, 0}, {x1, 1});
    r->SetSizeDelta({0, 0});
    r->SetAnchoredPosition({0, 0});
}

// The Slider sits on the background object itself, so Owner() of the result is the whole bar and
// can be placed directly with Row.
Engine::UI::Slider* Bar(SceneObject* parent, const std::string& name, const glm::vec4& fill) {
    Engine::UI::Image* back = ShellWidgets::Panel(parent, name, ShellColors::Bar());
    SceneObject* area = Engine::UI::CreateUiObject("Fill", back->Owner());
    area->AddComponent<Engine::UI::Image>()->color = fill;
    RectOf(area)->StretchToParent();
    auto* slider = back->Owner()->AddComponent<Engine::UI::Slider>();
    slider->fillRect = RectOf(area);
    return slider;
}

void BuildMask(SceneObject& root) {
    ShellWidgets::Panel(&root, "Bkg", ShellColors::Bkg());
    // The header: a title and a chevron that points down while collapsed and up while expanded.
    SceneObject* header = Engine::UI::CreateUiObject("Header", &root);
    header->AddComponent<Engine::UI::Image>()->color = ShellColors::Pane();
    header->AddComponent<Engine::UI::Button>();
    ShellWidgets::PlaceTopLeft(header, 0, 0, 0, MaskTrackerEditor::kHeaderHeight);
    RectOf(header)->SetAnchors({0, 1}, {1, 1});
    auto* title = ShellWidgets::Text(header, "Title", Extension::LocString("_mask_tracking"), 18.0f);
    // The label must let presses through to the header's button.
    title->raycastTarget = false;
    RectOf(title->Owner())->StretchToParent({kPad, 0}, {-60, 0});
    // Two nested objects split the rotation: Turn keeps a fixed -90 degrees, while Activate sets
    // HeaderIcon to 0 or 180 inside it. The sum is -90 (down) or 90 (up); turning Turn itself
    // would lose the base angle.
    SceneObject* turn = Engine::UI::CreateUiObject("Turn", header);
    auto* tr = RectOf(turn);
    tr->SetAnchors({1, 0.5f}, {1, 0.5f});
    tr->SetPivot({0.5f, 0.5f}); // turns about its centre
    tr->SetSizeDelta({28, 28});
    tr->SetAnchoredPosition({-kPad - 14, 0});
    tr->SetLocalZRotation(-90.0f); // the right-pointing chevron, turned to point down
    SceneObject* icon = Engine::UI::CreateUiObject("HeaderIcon", turn);
    RectOf(icon)->StretchToParent();
    auto* img = icon->AddComponent<Engine::UI::Image>();
    img->raycastTarget = false;
    img->preserveAspect = true;
    img->SetIcon("SVG/expand");

    SceneObject* bottom = Engine::UI::CreateUiObject("Bottom", &root);
    auto* br = RectOf(bottom);
    br->SetAnchors({0, 1}, {1, 1});
    br->SetPivot({0.5f, 1});
    br->SetSizeDelta({0, MaskTrackerEditor::kExpandedHeight - MaskTrackerEditor::kHeaderHeight});
    br->SetAnchoredPosition({0, -MaskTrackerEditor::kHeaderHeight});
    MaskTrackerEditor::BuildBody(*bottom, false);
    // Starts hidden to match expanded_, which is false in a new panel.
    bottom->SetActive(false);
    // Added last, when the children that OnCreated looks up by path exist.
    root.AddComponent<MaskTrackerEditor>();
}
} // namespace

// Rows sit at fixed distances from the parent's top: type 12 to 42, tolerance text 50 to 74,
// slider 80 to 94, strip 112 to 126, menu 150 to 194. A new row must fit between these or move the
// ones after it. The buttons get no handler here; OnCreated binds them by name.
void MaskTrackerEditor::BuildBody(SceneObject& parent, bool withApply) {
    auto* type = ShellWidgets::TextButton(&parent, "TypeBtn", "", nullptr);
    Row(type->Owner(), 12, 30);
    if (auto* l = Engine::UI::FindComponent<Engine::UI::Label>(type->Owner(), "Label")) {
        l->alignment = Engine::UI::HAlign::Left;
        l->fontSize = 18.0f;
        RectOf(l->Owner())->StretchToParent({8, 0}, {-8, 0});
    }
    Row(ShellWidgets::Text(&parent, "ToleranceText", "", 16.0f)->Owner(), 50, 24);
    Row(Bar(&parent, "ToleranceSlider", ShellColors::Accent())->Owner(), 80, 14);
    Row(ShellWidgets::Panel(&parent, "StatusBkg", ShellColors::Bar(), false)->Owner(), 112, 14);
    auto* strip = Engine::UI::CreateUiObject("StatusImage", &parent);
    strip->AddComponent<Engine::UI::RawImage>();
    Row(strip, 112, 14);
    auto* indicator = Engine::UI::CreateUiObject("Indicator", strip);
    indicator->AddComponent<Engine::UI::Image>()->color = glm::vec4(1.0f);
    // The line is 22 high and starts 4 above the strip, which is 14 high, so it sticks out by 4 at
    // both ends.
    ShellWidgets::PlaceTopLeft(indicator, 0, -4, 2, 22);

    SceneObject* menu = Engine::UI::CreateUiObject("Menu", &parent);
    Row(menu, 150, kRow);
    // Shares of the menu's width. With apply, w = 0.32 puts the buttons at 0 to 0.32, 0.34 to 0.66
    // and 0.68 to 1; without it, w = 0.49 gives 0 to 0.49 and 0.51 to 1.
    const float w = withApply ? 0.32f : 0.49f, gap = 0.02f;
    for (auto [name, key, x0] :
         {std::tuple{"TrackBtn", "_track_forward", 0.0f}, std::tuple{"ClearBtn", "_clear", w + gap},
          std::tuple{"ApplyBtn", "_apply", 2 * (w + gap)}}) {
        // Apply is last in the list, so leaving the loop drops only that button.
        if (!withApply && std::string(name) == "ApplyBtn") break;
        auto* b = ShellWidgets::TextButton(menu, name, Extension::LocString(key), nullptr);
        Span(b->Owner(), x0, std::min(1.0f, x0 + w));
        // The track button is not passed to Paint, so it needs no Edge child.
        if (std::string(name) == "TrackBtn") continue;
        // The button's second colour: a band along its lower edge.
        auto* edge = Engine::UI::CreateUiObject("Edge", b->Owner());
        edge->AddComponent<Engine::UI::Image>()->color = kGrey;
        auto* er = RectOf(edge);
        er->SetAnchors({0, 0}, {1, 0});
        er->SetPivot({0.5f, 0});
        er->SetSizeDelta({0, 4});
        er->SetAnchoredPosition({0, 0});
    }
    // Stop takes the track button's place: a late click on it, when the track has just ended and
    // the menu is back, starts nothing and clears or applies nothing.
    SceneObject* running = Engine::UI::CreateUiObject("Running", &parent);
    Row(running, 150, kRow);
    auto* stop = ShellWidgets::TextButton(running, "StopBtn", Extension::LocString("_stop_tracking"), nullptr);
    Span(stop->Owner(), 0.0f, w);
    auto* progress = Bar(running, "Progress", ShellColors::Accent());
    auto* pr = RectOf(progress->Owner());
    // The bar takes the width the stop button leaves, from w + gap: 0.51, or 0.34 with apply.
    pr->SetAnchors({w + gap, 0.5f}, {1.0f, 0.5f});
    pr->SetSizeDelta({0, 14});
    pr->SetAnchoredPosition({0, 0});
    running->SetActive(false);
}

void MaskTrackerEditor::RegisterTemplate() { Engine::Templates::Register(kTemplatePath, BuildMask); }

// Values other than 0, 1 and 3 fall to the full model with position, rotation and scale.
const char* MaskTrackerEditor::MotionTypeKey(int type) {
    switch (type) {
    case 0: return "_motion_pos";
    case 1: return "_motion_pos_rot";
    case 3: return "_motion_pos_scale";
    default: return "_motion_pos_rot_scale";
    }
}

std::string MaskTrackerEditor::Lower(std::string s) {
    // tolower needs a value in the range of unsigned char; a plain char may be negative for UTF-8
    // bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Falls back to the panel object itself when there is no Bottom child, as in the motion tracker's
// template, whose rows hang directly under the root. OnCreated can then use the same paths for
// both panels.
SceneObject* MaskTrackerEditor::Body() const {
    SceneObject* bottom = Owner() ? Owner()->FindChild("Bottom") : nullptr;
    return bottom ? bottom : Owner();
}

void MaskTrackerEditor::OnCreated() {
    UIpropEditor::OnCreated();
    SceneObject* root = Owner();
    Bottom = root->FindChild("Bottom");
    // A virtual call: a panel without a header has neither the icon nor the header button to look
    // up.
    if (Collapsible()) {
        HeaderIcon = Engine::UI::FindComponent<Engine::UI::Image>(root, "Header/Turn/HeaderIcon");
        Engine::UI::BindButton(root, "Header", [this] { OnClickHeader(); });
    }
    SceneObject* body = Body();
    TypeName = Engine::UI::FindComponent<Engine::UI::Label>(body, "TypeBtn/Label");
    ToleranceText = Engine::UI::FindComponent<Engine::UI::Label>(body, "ToleranceText");
    ToleranceSlider = Engine::UI::FindComponent<Engine::UI::Slider>(body, "ToleranceSlider");
    Menu = body->FindChild("Menu");
    Progress = Engine::UI::FindComponent<Engine::UI::Slider>(body, "Running/Progress");
    ClearBtn = Engine::UI::FindComponent<Engine::UI::Image>(body, "Menu/ClearBtn");
    StatusImage = Engine::UI::FindComponent<Engine::UI::RawImage>(body, "StatusImage");
    Indicator = Engine::UI::FindComponent<Engine::UI::Image>(body, "StatusImage/Indicator");
    Engine::UI::BindButton(body, "TypeBtn", [this] { OnPickMotionType(); });
    Engine::UI::BindButton(body, "Menu/TrackBtn", [this] { AnalyzeForward(); });
    Engine::UI::BindButton(body, "Menu/ClearBtn", [this] { ClearData(); });
    Engine::UI::BindButton(body, "Running/StopBtn", [this] { StopAnalyze(); });
    if (ToleranceSlider)
        ToleranceSlider->onValueChanged.AddListener([this](float v) {
            // Writes the dragged value straight into the prop, then Refresh updates the text.
            // Refresh leaves the slider alone, so this listener does not trigger itself.
            if (auto* t = Tracker()) t->Tolerance = v;
            Refresh();
        });
}

void MaskTrackerEditor::Awake() {
    UIpropEditor::Awake();
    // Activate is virtual, so a derived panel shows its own rows again here too.
    if (data_) Activate(propItem_, data_);
}

Data::DataTracker* MaskTrackerEditor::Tracker() const { return dynamic_cast<Data::DataTracker*>(data_.get()); }

float MaskTrackerEditor::LayoutHeight() const { return Expanded() ? kExpandedHeight : kHeaderHeight; }

// Only the flag changes here. Bottom and the icon follow at the next Activate, so the new state
// shows only once the panel is activated again.
void MaskTrackerEditor::OnClickHeader() {
    expanded_ = !expanded_;
    EditorEvents::RaiseEdited(OpenProject::Current().Context, false);
}

void MaskTrackerEditor::ShowMotionType() {
    auto* t = Tracker();
    if (t && TypeName)
        TypeName->SetText(Extension::LocString("_motion_type") + ": " +
                          Extension::LocString(MotionTypeKey(int(t->MotionType))));
}

void MaskTrackerEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    // Must come first, as Tracker() reads data_, which this call sets.
    UIpropEditor::Activate(prop, std::move(data));
    GetHeight();
    const bool open = Expanded();
    if (HeaderIcon) RectOf(HeaderIcon->Owner())->SetLocalZRotation(open ? 180.0f : 0.0f);
    if (Bottom) Bottom->SetActive(open);
    // While collapsed, the slider keeps its old value; it takes the prop's tolerance at the next
    // Activate that finds the panel open.
    if (!open) return;
    ShowMotionType();
    picker_.Forget();
    // Without notify, since the listener would write the value back into the prop and refresh once
    // more.
    if (auto* t = Tracker(); t && ToleranceSlider) ToleranceSlider->SetValueWithoutNotify(t->Tolerance);
    Refresh();
}

// Changes colours only. A grey button still receives clicks, so the click handlers check their own
// conditions.
void MaskTrackerEditor::Paint(Engine::UI::Image* button, bool active, const glm::vec4& face, const glm::vec4& edge) {
    if (!button) return;
    button->color = active ? face : kGrey;
    if (auto* e = Engine::UI::FindComponent<Engine::UI::Image>(button->Owner(), "Edge", false))
        e->color = active ? edge : kGrey;
}

void MaskTrackerEditor::Refresh() {
    auto* t = Tracker();
    if (!t) return;
    auto& style = UIStyle::Instance();
    FillColor3 = style.PaletteColor(0);
    FillColor4 = style.PaletteColor(1);
    Paint(ClearBtn, t->TrackingData && !t->TrackingData->Empty(), FillColor3, FillColor4);
    // One state for all panels, whichever prop is tracked: the menu gives way to the Running row
    // during any track.
    const bool tracking = Logic::TrackingUpdater::IsTracking();
    if (Menu) Menu->SetActive(!tracking);
    if (Progress) {
        // The bar's parent is the Running row, so the stop button appears and goes with it.
        Progress->Owner()->Parent()->SetActive(tracking);
        Progress->SetValueWithoutNotify(Logic::TrackingUpdater::Main().Progress());
    }
    if (ToleranceText) {
        char value[32];
        std::snprintf(value, sizeof value, ": %.2f", double(t->Tolerance));
        ToleranceText->SetText(Extension::LocString("_tolerance") + value);
    }
    RefreshStrip();
    Engine::UI::Canvas::MarkDirty();
}

void MaskTrackerEditor::RefreshStrip() {
    // Old marks go first, so a prop without a tracker or a record ends with an empty strip.
    if (!strip_.Clear()) return;
    auto* t = Tracker();
    auto* layer = t ? t->Layer() : nullptr;
    // A missing layer gives 0, which skips the marks and so avoids a division by zero. A motion at
    // 2 s in a layer of 8 s is marked at 2 / 8 = 0.25.
    const float duration = layer ? layer->GetTimeLineDuration() : 0.0f;
    if (t && t->TrackingData && duration > 0.0f)
        for (const auto& m : t->TrackingData->Motion)
            if (m) strip_.Mark(m->Time / duration, {255, 235, 4, 255}); // (1, 0.92156863, 0.015686275)
    strip_.Show(StatusImage);
}

// `p` is a share of the strip's width: 0.25 on a strip 200 wide puts the line at x = 50. The
// template's vertical offset is kept.
void MaskTrackerEditor::UpdateIndicatorPos(float p) {
    if (!Indicator || !StatusImage) return;
    auto* r = RectOf(Indicator->Owner());
    const glm::vec2 at = r->AnchoredPosition();
    r->SetAnchoredPosition({p * RectOf(StatusImage->Owner())->Width(), at.y});
}

// Needs a tracker on a video node and no track already running; otherwise nothing happens. The
// Refresh after Begin swaps the menu for the stop button at once.
void MaskTrackerEditor::AnalyzeForward() {
    auto* t = Tracker();
    auto* video = t ? dynamic_cast<Logic::NodeMediaVideo*>(t->Node) : nullptr;
    if (!video || Logic::TrackingUpdater::IsTracking()) return;
    Logic::TrackingUpdater::Main().Begin(*t, *video);
    Refresh();
}

void MaskTrackerEditor::StopAnalyze() {
    if (Logic::TrackingUpdater::IsTracking()) Logic::TrackingUpdater::Main().Stop();
    Refresh();
}

// The order matters: the centre is computed from the record, so it is read before Clear, and the
// redraws come after it so that they see the emptied record. Nothing happens while a track runs.
void MaskTrackerEditor::ClearData() {
    auto* t = Tracker();
    if (!t || !t->TrackingData || Logic::TrackingUpdater::IsTracking()) return;
    auto type = t->Get<Data::PEnum>("_shape_type");
    auto center = t->Get<Data::PVector2>("_shape_center");
    // A substring match on the shape's name. Without a _shape_type param the centre is still
    // moved.
    if (center && !(type && type->GetEnumStr().find("_PenTool") != std::string::npos)) {
        center->Set(t->TrackingData->GetCenter(center.get()), true);
        // The centre row shows where the region now rests.
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->RefreshText();
    }
    t->TrackingData->Clear();
    Refresh();
    if (auto* layer = t->Layer()) layer->Draw(-1, true);
    // The canvas tool of the expanded row: the shape tool of a mask, the viewer of a motion tracker.
    if (auto& refresh = Logic::PlaybackServices::Get().RefreshTool) refresh(-1.0f);
    if (auto& fm = OpenProject::Current().FetchMgr) fm->Clear();
}

void MaskTrackerEditor::OpenPicker(std::shared_ptr<ExplorerData> page, PickHandler handler) {
    // The pick can arrive after this panel is gone. The handle then yields null and the pick is
    // dropped, where a captured `this` would dangle.
    Engine::Handle<MaskTrackerEditor> self(this);
    picker_.Show(Owner(), std::move(page), [self, handler](const std::string& path) {
        if (MaskTrackerEditor* e = self.Get()) handler(*e, path);
    });
}

std::string MaskTrackerEditor::ClosePicker() { return picker_.Close(); }

void MaskTrackerEditor::OnPickMotionType() {
    if (picker_.IsOpen() || !Tracker()) return;
    auto page = std::make_shared<ExplorerData>();
    page->Name = Extension::LocString("_motion_type");
    // These names must be the ones OnClickMotionTypeOption compares with, since the pick comes
    // back as text and not as an index.
    for (const char* key : {"_motion_pos", "_motion_pos_rot", "_motion_pos_scale", "_motion_pos_rot_scale"}) {
        auto leaf = std::make_shared<ExplorerData>();
        leaf->Name = Extension::LocString(key);
        page->Subs.push_back(std::move(leaf));
    }
    OpenPicker(page, [](MaskTrackerEditor& e, const std::string& path) { e.OnClickMotionTypeOption(path); });
}

void MaskTrackerEditor::OnClickMotionTypeOption(const std::string& path) {
    // Closed first, as the title it returns is the first half of the path to match.
    const std::string title = ClosePicker();
    auto* t = Tracker();
    if (t && path != "_Destroy") {
        using Data::EMotionType;
        // With the title "Motion" and the option "Position", the path "Motion/Position" is
        // compared as "motion/position". A path that matches none of the first three keys gives
        // Similarity.
        const std::string wanted = Lower(path);
        auto is = [&](const char* key) { return wanted == Lower(title + "/" + Extension::LocString(key)); };
        const EMotionType type = is("_motion_pos")         ? EMotionType::Translation
                                 : is("_motion_pos_rot")   ? EMotionType::Euclidean
                                 : is("_motion_pos_scale") ? EMotionType::SimilarityNoRot
                                                           : EMotionType::Similarity;
        // Picking the type already set queues no edit.
        if (type != t->MotionType) {
            auto op = std::make_shared<Ops::OPSetMotionType>(std::dynamic_pointer_cast<Data::DataTracker>(data_), type);
            t->MotionType = type; // shown at once; the queued step redraws
            Ops::OPManager::Main().Enqueue(op);
        }
        ShowMotionType();
        Refresh();
    }
    EditorEvents::RaiseEdited(OpenProject::Current().Context, true);
}

void MaskTrackerEditor::DoExit() { StopAnalyze(); }

// Stops the track without the repaint that StopAnalyze does.
void MaskTrackerEditor::OnDisable() {
    if (Logic::TrackingUpdater::IsTracking()) Logic::TrackingUpdater::Main().Stop();
}

// The progress bar and the menu follow a track that runs or ends by itself.
void MaskTrackerEditor::LateUpdate() {
    const bool tracking = Logic::TrackingUpdater::IsTracking();
    // Refreshes on each frame of a track and once more when the state flips. After the end,
    // `tracking` is false and wasTracking_ still true for one call, which brings the menu back;
    // idle frames repaint nothing.
    if (tracking || tracking != wasTracking_) Refresh();
    wasTracking_ = tracking;
}

} // namespace Quorvel::UI
