/*
 * Edits the optical-flow fields of one video layer through a modal panel that is built once per
 * parent and then reused. Activate stores the layer, points the sliders and option actions at it,
 * and derives the marks and visible rows from its fields. A tapped option goes through select,
 * which writes the layer, and then RefreshOptions, which reads the layer back, so the layer stays
 * the source of truth for the marks. Apply and OnCancel set the interpolation mode and close the
 * panel through endPanel. The layer must be set before anything that reads it runs.
 */
#include "ui/editor/panels/UIOpticalFlowEditor.h"

#include "engine/scene/Handle.h"
#include "model/OpenProject.h"

#include "core/AppServices.h"
#include "core/Extension.h"
#include "core/URLManager.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/timeline/TimelinePanels.h"

#include <algorithm>
#include <cstdio>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;
using Logic::NodeMediaVideo;

namespace {

constexpr float PanelW = 760.0f, RowH = 48.0f, Top = 96.0f, LabelW = 300.0f, Pad = 28.0f;
// The width left beside the label and both paddings: 760 - 300 - 56 = 404.
constexpr float ControlW = PanelW - LabelW - 2 * Pad;

std::string loc(const char* key) { return Extension::LocString(key); }

std::string oneDecimal(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    return text;
}

} // namespace

namespace {
// Remembers the panel last returned by Open through a handle rather than a plain pointer, so
// AnyShown can find it gone after its object is destroyed.
Engine::Handle<UIOpticalFlowEditor>& LastPanel() {
    static Engine::Handle<UIOpticalFlowEditor> panel;
    return panel;
}
} // namespace

UIOpticalFlowEditor* UIOpticalFlowEditor::Open(SceneObject* parent) {
    if (!parent) return nullptr;
    if (SceneObject* existing = parent->FindChild("OpticalFlowEditor")) {
        auto* p = existing->GetComponent<UIOpticalFlowEditor>();
        // A reused panel is recorded too, because another parent's panel may have been opened
        // since.
        LastPanel() = p;
        return p;
    }
    SceneObject* root = CreateUiObject("OpticalFlowEditor", parent);
    RectOf(root)->StretchToParent();
    auto* p = root->AddComponent<UIOpticalFlowEditor>();
    p->build();
    root->SetActive(false);
    LastPanel() = p;
    return p;
}

bool UIOpticalFlowEditor::AnyShown() {
    const UIOpticalFlowEditor* p = LastPanel().Get();
    return p && p->IsShown();
}

// Creates the widgets once, without a layer; bind and RefreshOptions connect them to one later.
// The order of the row calls below is the order on screen, since layoutRows walks rows_ as filled
// here. It differs from the order of EPair, which only indexes options_.
void UIOpticalFlowEditor::build() {
    ShellWidgets::Panel(Owner(), "Shade", glm::vec4(0.0f, 0.0f, 0.0f, 0.45f));
    box_ = CreateUiObject("Panel", Owner());
    RectOf(box_)->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    box_->AddComponent<Image>()->color = ShellColors::Bar();
    Label* title = ShellWidgets::Text(box_, "Title", loc("_optical_flow"), 22.0f);
    title->bold = true;
    ShellWidgets::PlaceTopLeft(title->Owner(), Pad, 18.0f, PanelW - 2 * Pad, 32.0f);
    NodePath = ShellWidgets::Text(box_, "NodePath", "", 16.0f);
    NodePath->color = ShellColors::Dim();
    ShellWidgets::PlaceTopLeft(NodePath->Owner(), Pad, 54.0f, PanelW - 2 * Pad, 24.0f);

    // Makes a row with its label and appends it to rows_. The row gets no position here because
    // that depends on which rows are visible.
    auto row = [this](const std::string& name, const char* label) {
        SceneObject* r = CreateUiObject(name, box_);
        Label* l = ShellWidgets::Text(r, "Label", loc(label), 17.0f);
        ShellWidgets::PlaceTopLeft(l->Owner(), 0.0f, 0.0f, LabelW, RowH);
        rows_.push_back(r);
        return r;
    };
    // Adds two buttons side by side and stores them under the pair's index. With ControlW 404 they
    // start at 300 and 506 and are 198 wide, which leaves a gap of 8 and ends at 704, the right
    // edge of the controls. The callbacks capture the pair and choice by value, as they outlive
    // this function.
    auto pair = [this, &row](EPair which, const std::string& name, const char* label, const char* a, const char* b) {
        SceneObject* r = row(name, label);
        const char* names[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            Button* button = ShellWidgets::TextButton(r, std::string("Option") + std::to_string(i), loc(names[i]),
                                                      [this, which, i] { OnOption(which, i); });
            ShellWidgets::PlaceTopLeft(button->Owner(), LabelW + i * (ControlW / 2 + 4), 4.0f, ControlW / 2 - 4,
                                       RowH - 8);
            options_[which][i].Button = button;
        }
        return r;
    };
    auto slider = [&row](const std::string& name, const char* label) {
        SceneObject* r = row(name, label);
        Slider* s = UiControls::CreateSlider(r, "Slider", 0.0f, 1.0f);
        ShellWidgets::PlaceTopLeft(s->Owner(), LabelW, 14.0f, ControlW, RowH - 28);
        return s;
    };
    pair(Usage, "UsageRow", "_optical_flow_usage", "_frame_mix", "_motion_blur");
    LengthSlider = slider("LengthRow", "_motion_blur_length");
    DispersionSlider = slider("DispersionRow", "_motion_blur_dispersion");
    SceneObject* gpu = pair(GPU, "GPURow", "_gpu", "_off", "_on");
    pair(Direction, "DirectionRow", "_direction", "_backward", "_forward");
    pair(Preview, "PreviewRow", "_preview", "_off", "_on");
    pair(HD, "HDRow", "_high_quality", "_off", "_on");
    pair(RemoveDuplicate, "RemoveDuplicateRow", "_remove_duplicate", "_off", "_on");
    MotionSensitivitySlider = slider("MotionSensitivityRow", "_motion_sensitivity");
    SmoothSlider = slider("SmoothRow", "_smooth");
    WarningGPU = ShellWidgets::Text(gpu, "WarningGPU", loc("_optical_flow_gpu_warning"), 14.0f)->Owner();
    WarningGPU->SetActive(false);

    TimeEstimate = ShellWidgets::Text(box_, "TimeEstimate", "", 17.0f);
    Info = ShellWidgets::Text(box_, "Info", "", 15.0f);
    Info->color = ShellColors::Dim();
    Info->wrap = true;
    Button* help = ShellWidgets::TextButton(box_, "Help", loc("_help"), [this] { OnHelp(); });
    Button* cancel = ShellWidgets::TextButton(box_, "Cancel", loc("_cancel"), [this] { OnCancel(); });
    Button* apply = ShellWidgets::TextButton(box_, "Apply", loc("_apply"), [this] { Apply(); });
    apply->targetGraphic->color = ShellColors::Accent();
    // layoutRows looks these three buttons up by name, so the names given above must match its
    // list.
    for (Button* b : {help, cancel, apply}) RectOf(b->Owner())->SetSizeDelta(glm::vec2(150.0f, 50.0f));
}

// Redirects all controls to the layer in node_. The callbacks keep a raw pointer, which stays
// valid because node_ shares ownership of the layer; whoever replaces node_ must call this again,
// or the controls would go on writing to the former layer.
void UIOpticalFlowEditor::bind() {
    NodeMediaVideo* n = node_.get();
    auto bindSlider = [n](Slider* s, float NodeMediaVideo::*field) {
        // The old listener goes first, so the former layer is not written when the slider takes
        // the new layer's value. The new one is added last, and from then on each change is stored
        // at once.
        s->onValueChanged.RemoveAllListeners();
        s->SetValueWithoutNotify(n->*field);
        s->onValueChanged.AddListener([n, field](float v) { n->*field = v; });
    };
    bindSlider(LengthSlider, &NodeMediaVideo::OFLength);
    bindSlider(DispersionSlider, &NodeMediaVideo::OFDispersion);
    bindSlider(MotionSensitivitySlider, &NodeMediaVideo::OFMotionSensitivity);
    bindSlider(SmoothSlider, &NodeMediaVideo::OFSmooth);

    using Usage_ = Logic::EOpticalFlowUsage;
    using S = Logic::ESwitch;
    // Builds the action for a usage choice, which also loads that usage's sensitivity and
    // smoothness. The fields are written directly, so the sliders are moved without notifying
    // their listeners.
    auto presets = [this, n](Usage_ u, float sensitivity, float smooth) {
        return [this, n, u, sensitivity, smooth] {
            n->OFUsage = u;
            n->OFMotionSensitivity = sensitivity;
            n->OFSmooth = smooth;
            MotionSensitivitySlider->SetValueWithoutNotify(sensitivity);
            SmoothSlider->SetValueWithoutNotify(smooth);
        };
    };
    options_[Usage][0].Action = presets(Usage_::FrameMix, 0.84f, 0.0f);
    options_[Usage][1].Action = presets(Usage_::MotionBlur, 0.7f, 0.45f);
    auto setSwitch = [n](S NodeMediaVideo::*field, S value) { return [n, field, value] { n->*field = value; }; };
    // The four switches share one shape, choice 0 for Off and choice 1 for On, so a pair index and
    // a pointer to the field are enough to set them up. RefreshOptions relies on the same
    // numbering.
    for (auto [pair, field] :
         {std::pair{Preview, &NodeMediaVideo::OFPreview}, std::pair{GPU, &NodeMediaVideo::OFGPU},
          std::pair{RemoveDuplicate, &NodeMediaVideo::OFRemoveDuplicate}, std::pair{HD, &NodeMediaVideo::OFHD}}) {
        options_[pair][0].Action = setSwitch(field, S::Off);
        options_[pair][1].Action = setSwitch(field, S::On);
    }
    using D = Logic::EOpticalFlowMBDirection;
    options_[Direction][0].Action = [n] { n->OFMBDirection = D::Backward; };
    options_[Direction][1].Action = [n] { n->OFMBDirection = D::Forward; };
}

// Opens the panel for a layer, with the seconds per frame already measured by the caller. A null
// layer leaves the panel as it was. node_ is set before the estimate, bind and RefreshOptions,
// which all read it.
void UIOpticalFlowEditor::Activate(const std::shared_ptr<NodeMediaVideo>& node, float estimatedTime) {
    if (!node) return;
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    node_ = node;
    NodePath->SetText(node->Path());
    refreshEstimate(estimatedTime);
    Info->SetText(loc("_optical_flow_info"));
    bind();
    RefreshOptions();
}

// Frames times seconds per frame, in minutes: 10 s at 30 fps and 0.2 s a frame is 300 frames, 60
// s, so 1.0. Longer work is reported as 60, so that figure means an hour or more.
float UIOpticalFlowEditor::TotalMinutes(float seconds, float fps, float perFrame) {
    return std::clamp(seconds * fps * perFrame / 60.0f, 0.0f, 60.0f);
}

std::string UIOpticalFlowEditor::EstimateText(float perFrame, float minutes) {
    return loc("_optical_flow_time") + oneDecimal(perFrame) + " " + loc("_s_per_frame") + ", " + loc("_total_need") +
           " " + oneDecimal(minutes) + " " + loc("_minutes");
}

// A layer without a time line or a video asset counts as zero length or zero fps, which gives a
// total of 0 minutes while the time per frame is still shown.
void UIOpticalFlowEditor::refreshEstimate(float perFrame) {
    const float seconds = node_->TimeLine ? node_->TimeLine->End - node_->TimeLine->Start : 0.0f;
    const float fps = node_->AssetVideo ? node_->AssetVideo->FPS : 0.0f;
    TimeEstimate->SetText(EstimateText(perFrame, TotalMinutes(seconds, fps, perFrame)));
}

// Marks one choice and unmarks its partner, 1 - choice. The action runs only on a change, so
// tapping the selected usage again does not reset the sensitivity and smoothness to its presets.
void UIOpticalFlowEditor::select(EPair pair, int choice, bool runAction) {
    Option& o = options_[pair][choice];
    if (!o.Selected && runAction && o.Action) o.Action();
    o.Selected = true;
    options_[pair][1 - choice].Selected = false;
}

void UIOpticalFlowEditor::RefreshOptions() {
    if (!node_) return;
    using S = Logic::ESwitch;
    const bool blur = node_->OFUsage == Logic::EOpticalFlowUsage::MotionBlur;
    // The marks follow the layer's fields; re-marking never re-applies a usage's presets, so
    // reopening the panel keeps the sensitivity and smoothness the user set.
    select(Usage, blur ? 1 : 0, false);
    select(Preview, node_->OFPreview == S::On ? 1 : 0, false);
    select(GPU, node_->OFGPU == S::On ? 1 : 0, false);
    select(Direction, node_->OFMBDirection == Logic::EOpticalFlowMBDirection::Forward ? 1 : 0, false);
    select(HD, node_->OFHD == S::On ? 1 : 0, false);
    select(RemoveDuplicate, node_->OFRemoveDuplicate == S::On ? 1 : 0, false);
    // The GPU warning is for phones, where the GPU flow can run out of memory.
    WarningGPU->SetActive(false);
    // These rows apply to motion blur only. They are switched before layoutRows, which skips
    // inactive rows and closes the gaps.
    for (const char* name : {"LengthRow", "DispersionRow", "GPURow", "DirectionRow"})
        if (SceneObject* r = box_->FindChild(name)) r->SetActive(blur);
    markOptions();
    layoutRows();
}

void UIOpticalFlowEditor::markOptions() {
    for (auto& pair : options_)
        for (Option& o : pair)
            if (o.Button && o.Button->targetGraphic)
                o.Button->targetGraphic->color = o.Selected ? ShellColors::Accent() : ShellColors::Pane();
    Canvas::MarkDirty();
}

// Stacks the active rows from Top and sizes the box to fit. Motion blur shows ten rows, so y ends
// at 96 + 480 = 576 and the height is 760; frame mixing shows six, which gives 384 and 568.
void UIOpticalFlowEditor::layoutRows() {
    float y = Top;
    for (SceneObject* r : rows_) {
        if (!r->ActiveSelf()) continue;
        ShellWidgets::PlaceTopLeft(r, Pad, y, PanelW - 2 * Pad, RowH);
        y += RowH;
    }
    ShellWidgets::PlaceTopLeft(TimeEstimate->Owner(), Pad, y + 12.0f, PanelW - 2 * Pad, 26.0f);
    ShellWidgets::PlaceTopLeft(Info->Owner(), Pad, y + 42.0f, PanelW - 2 * Pad, 44.0f);
    const float height = y + 184.0f;
    RectOf(box_)->SetSizeDelta(glm::vec2(PanelW, height));
    const char* buttons[] = {"Help", "Cancel", "Apply"};
    // Help sits at the left padding. Cancel starts at 422 and Apply at 582, each 150 wide, so
    // Apply ends at 732, the right padding edge, with 10 between the two.
    for (int i = 0; i < 3; ++i)
        ShellWidgets::PlaceTopLeft(box_->FindChild(buttons[i]), i == 0 ? Pad : PanelW - Pad - (3 - i) * 160.0f + 10.0f,
                                   height - 74.0f, 150.0f, 50.0f);
}

// The action writes the layer first; the refresh then reads the marks and visible rows from it, so
// a change of usage shows or hides the blur rows at once.
void UIOpticalFlowEditor::OnOption(EPair pair, int choice) {
    select(pair, choice, true);
    RefreshOptions();
}

void UIOpticalFlowEditor::OnOptionReEstimate(EPair pair, int choice) {
    OnOption(pair, choice);
    ReEstimateTime();
}

// Measures the time per frame again for the GPU or the CPU path, whichever the layer now uses. It
// needs a decoded frame and does nothing without one.
void UIOpticalFlowEditor::ReEstimateTime() {
    if (!node_ || !node_->AssetVideo || !node_->AssetVideo->dataPtr()) return;
    auto measure = [this] {
        // Checked again here because the loading overlay may run this after the outer check.
        if (!node_ || !node_->AssetVideo) return;
        refreshEstimate(node_->IsGPUAccelerated() ? node_->AssetVideo->EstimateGPUOpticalFlowTime()
                                                  : node_->AssetVideo->EstimateOpticalFlowTime());
    };
    UIOverlay* overlay = UIOverlay::Instance();
    if (overlay && overlay->Loading) overlay->Loading->Load(measure, 0.9f, true, ELoadAnim::Circle, 0.25f);
    else measure();
}

// The shared end of Apply and OnCancel. Both set TimeInterp before calling it, so frames and strip
// icons made after the cache is cleared follow the new mode. node_ is kept, and Apply still uses
// it afterwards.
void UIOpticalFlowEditor::endPanel() {
    Owner()->SetActive(false);
    Logic::Playback::ClearFrameCache();
    TimelinePanels::RefreshNodeStripIcons();
}

// Only the mode is set here, as the controls have already stored the options in the layer.
void UIOpticalFlowEditor::Apply() {
    if (!node_) return;
    node_->TimeInterp = NodeMediaVideo::ETimeInterpolation::OpticalFlow;
    endPanel();
    if (node_->IsGPUAccelerated() && node_->AssetVideo) node_->AssetVideo->InitGPUFlow();
}

// Goes back to frame sampling, resets the blur length and dispersion and releases the GPU flow.
// The remaining options keep the values the controls wrote.
void UIOpticalFlowEditor::OnCancel() {
    if (!node_) return;
    node_->TimeInterp = NodeMediaVideo::ETimeInterpolation::FrameSampling;
    node_->OFLength = 0.3f;
    node_->OFDispersion = 0.0f;
    if (node_->AssetVideo) node_->AssetVideo->ReleaseGPUFlow();
    endPanel();
}

void UIOpticalFlowEditor::OnHelp() {
    if (URLManager* urls = AppServices::Get().URL()) urls->Open("optical_flow");
}

bool UIOpticalFlowEditor::IsShown() const { return Owner()->ActiveInHierarchy(); }

// Tests each row's own flag, not the hierarchy, so the result is the same while the panel is
// hidden.
std::vector<std::string> UIOpticalFlowEditor::ShownRows() const {
    std::vector<std::string> names;
    for (SceneObject* r : rows_)
        if (r->ActiveSelf()) names.push_back(r->Name());
    return names;
}

} // namespace Quorvel::UI
