#include "ui/vision/CameraTrackerEditor.h"

#include "ui/hooks/EditorEvents.h"

#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFind.h"
#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "media/QVAssetVideo.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/props/UIWarningBox.h"
#include "ui/tools/UICameraTracker.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/OPSfmAssign.h"
#include "vision/tracking/SFMUpdater.h"
#include "vision/tracking/TrackerServices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Quorvel::UI {

using Engine::SceneObject;
using Engine::UI::RectOf;

// Shared by all panels: once it is set, Activate stops deriving a rate from the video.
bool CameraTrackerEditor::HasChangedFPS = false;

namespace {
// The lowest section in Build starts at 182 and is 116 high, so it ends at 298 and just fits
// kHeight; a taller section needs a larger value here.
constexpr float kPad = 16, kHeight = 300;
// The index in each list is the value kept in SamplingFPS or SamplingRes, and the pick handlers
// search the reported path for these texts. Change a list and its handler together.
const char* const kRates[] = {"30%", "50%", "100%"};
const char* const kSizes[] = {"360P", "720P", "1080P"};

std::string Loc(const char* key) { return Extension::LocString(key); }

// A value outside 0 to 2 gives an empty label instead of a read past the array.
const char* OptionText(const char* const (&options)[3], int value) {
    return value >= 0 && value < 3 ? options[value] : "";
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The panel the running solve reports to.
Engine::Handle<CameraTrackerEditor>& Driving() {
    // A handle instead of a bare pointer, because the panel can go away while a solve still runs;
    // the hooks test what Get returns before each call.
    static Engine::Handle<CameraTrackerEditor> editor;
    return editor;
}

// Spans the horizontal share [x0, x1] of `parent` at `y` below its top, `height` high.
void Place(SceneObject* o, float x0, float x1, float y, float height) {
    // Both anchors sit on the parent's top edge and the width delta is 0, so the width is exactly
    // the anchored share. Shares of 0 to 0.49 and 0.51 to 1 therefore leave a gap of 2% of the
    // parent between two widgets.
    auto* r = RectOf(o);
    r->SetAnchors({x0, 1}, {x1, 1});
    r->SetPivot({0.5f, 1});
    r->SetSizeDelta({0, height});
    r->SetAnchoredPosition({0, -y});
}

// A group spanning the panel's width (less the padding) at `y`.
SceneObject* Section(SceneObject* root, const char* name, float y, float height) {
    SceneObject* o = Engine::UI::CreateUiObject(name, root);
    auto* r = RectOf(o);
    r->SetAnchors({0, 1}, {1, 1});
    r->SetPivot({0.5f, 1});
    // The size is relative to the anchored span, so with the centred pivot a parent 400 wide gives
    // a section of 368 with 16 free on either side.
    r->SetSizeDelta({-2 * kPad, height});
    r->SetAnchoredPosition({0, -y});
    return o;
}

// No action is passed here; FindParts binds the buttons later by their path.
Engine::UI::Button* Button(SceneObject* parent, const char* name, const std::string& text, float x0, float x1, float y,
                           float height) {
    auto* b = ShellWidgets::TextButton(parent, name, text, nullptr);
    Place(b->Owner(), x0, x1, y, height);
    return b;
}

// Sections are stacked by fixed offsets from the top with 6 between them: options 6 to 64, camera
// 70 to 104, buttons 110 to 146, progress 152 to 176 and data 182 to 298. Changing one height
// means moving all sections below it.
void Build(SceneObject& root) {
    ShellWidgets::Panel(&root, "Bkg", ShellColors::Bkg());
    SceneObject* options = Section(&root, "Options", 6, 58);
    Place(ShellWidgets::Text(options, "FPSTitle", Loc("_fps"), 15.0f)->Owner(), 0, 0.49f, 0, 20);
    Place(ShellWidgets::Text(options, "ResTitle", Loc("_resolution"), 15.0f)->Owner(), 0.51f, 1, 0, 20);
    Button(options, "FPSBtn", "", 0, 0.49f, 24, 34);
    Button(options, "ResBtn", "", 0.51f, 1, 24, 34);

    SceneObject* camera = Section(&root, "Camera", 70, 34);
    Place(ShellWidgets::Text(camera, "CameraTitle", Loc("_Camera"), 15.0f)->Owner(), 0, 0.2f, 0, 34);
    Button(camera, "CameraBtn", "", 0.2f, 0.59f, 0, 34);
    Button(camera, "ApplyBtn", Loc("_apply_2_camera"), 0.61f, 1, 0, 34);

    SceneObject* buttons = Section(&root, "Buttons", 110, 36);
    Button(buttons, "AnalyzeBtn", "", 0, 0.49f, 0, 36);
    Button(buttons, "ReAnalyze", Loc("_re_solve"), 0.51f, 1, 0, 36);

    SceneObject* progress = Section(&root, "Progress", 152, 24);
    Engine::UI::Image* back = ShellWidgets::Panel(progress, "ProgressBackground", ShellColors::Bar());
    SceneObject* bar = Engine::UI::CreateUiObject("ProgressBar", back->Owner());
    RectOf(bar)->StretchToParent();
    SceneObject* fill = Engine::UI::CreateUiObject("Fill", bar);
    fill->AddComponent<Engine::UI::Image>()->color = ShellColors::Accent();
    RectOf(fill)->StretchToParent();
    bar->AddComponent<Engine::UI::Slider>()->fillRect = RectOf(fill);
    auto* state = ShellWidgets::Text(progress, "State", "", 15.0f, Engine::UI::HAlign::Center);
    RectOf(state->Owner())->StretchToParent();

    SceneObject* data = Section(&root, "DataMenu", 182, 116);
    Place(ShellWidgets::Text(data, "Error", "", 15.0f)->Owner(), 0, 0.4f, 0, 28);
    Place(ShellWidgets::Text(data, "Completeness", "", 15.0f)->Owner(), 0.4f, 0.76f, 0, 28);
    Button(data, "ClearBtn", Loc("_clear"), 0.78f, 1, 0, 28);
    ShellWidgets::Panel(Section(data, "StatusBkg", 32, 12), "Bkg", ShellColors::Bar(), false);
    // Section has already inset DataMenu and insets this child a second time. A width delta of 0
    // takes the second inset away, so the background lines up with the strip placed at the same
    // offset and height below.
    RectOf(data->FindChild("StatusBkg"))->SetSizeDelta({0, 12});
    SceneObject* strip = Engine::UI::CreateUiObject("StatusImage", data);
    strip->AddComponent<Engine::UI::RawImage>();
    Place(strip, 0, 1, 32, 12);
    // A child of the strip, so the x that UpdateIndicatorPos computes is relative to the strip. At
    // 20 high and starting 4 above a strip of 12, it sticks out by 4 at the top and the bottom.
    auto* indicator = Engine::UI::CreateUiObject("Indicator", strip);
    indicator->AddComponent<Engine::UI::Image>()->color = glm::vec4(1.0f);
    ShellWidgets::PlaceTopLeft(indicator, 0, -4, 2, 20);
    UIWarningBox::Create(data)->Owner()->SetName("WarnText");
    RectOf(data->FindChild("WarnText"))->SetAnchoredPosition({0, -46});
    // Added last, so the children that FindParts looks up already exist when the component is
    // created.
    root.AddComponent<CameraTrackerEditor>();
}
} // namespace

void CameraTrackerEditor::RegisterTemplate() { Engine::Templates::Register(kTemplatePath, Build); }

// Each hook reads Driving when it is called, not when it is installed. One installation therefore
// serves every later run and follows whichever panel started the latest one; with no live panel
// the call is dropped.
void CameraTrackerEditor::InstallSolveHooks() {
    auto& hooks = Logic::SFMUpdater::Editor();
    hooks.UpdateProgress = [](int frame, float step) {
        if (CameraTrackerEditor* e = Driving().Get()) e->UpdateProgress(frame, step);
    };
    hooks.SetSolvingProgress = [] {
        if (CameraTrackerEditor* e = Driving().Get()) e->SetSolvingProgress();
    };
    hooks.Refresh = [] {
        if (CameraTrackerEditor* e = Driving().Get()) e->Refresh();
    };
}

void CameraTrackerEditor::OnCreated() {
    UIpropEditor::OnCreated();
    FindParts();
}

// A panel made under a hidden row is activated before it wakes.
void CameraTrackerEditor::FindParts() {
    // Both OnCreated and Activate come here, in either order. The flag limits the lookups and the
    // button bindings to one pass, so that a click is not bound twice.
    if (partsFound_) return;
    partsFound_ = true;
    SceneObject* root = Owner();
    using Engine::UI::FindComponent;
    ProgressBar = FindComponent<Engine::UI::Slider>(root, "Progress/ProgressBackground/ProgressBar");
    ProgressBackground = FindComponent<Engine::UI::Image>(root, "Progress/ProgressBackground");
    State = FindComponent<Engine::UI::Label>(root, "Progress/State");
    DataMenu = root->FindChild("DataMenu");
    BtnText = FindComponent<Engine::UI::Label>(root, "Buttons/AnalyzeBtn/Label");
    CameraName = FindComponent<Engine::UI::Label>(root, "Camera/CameraBtn/Label");
    SampingFPSName = FindComponent<Engine::UI::Label>(root, "Options/FPSBtn/Label");
    SampingResName = FindComponent<Engine::UI::Label>(root, "Options/ResBtn/Label");
    StatusImage = FindComponent<Engine::UI::RawImage>(root, "DataMenu/StatusImage");
    Error = FindComponent<Engine::UI::Label>(root, "DataMenu/Error");
    Completeness = FindComponent<Engine::UI::Label>(root, "DataMenu/Completeness");
    Indicator = FindComponent<Engine::UI::Image>(root, "DataMenu/StatusImage/Indicator");
    WarnText = FindComponent<UIWarningBox>(root, "DataMenu/WarnText");
    ReAnalyze = root->FindChild("Buttons")->FindChild("ReAnalyze");
    Options = root->FindChild("Options");
    Engine::UI::BindButton(root, "Buttons/AnalyzeBtn", [this] { Analyze(); });
    Engine::UI::BindButton(root, "Buttons/ReAnalyze", [this] { OnReSolve(); });
    Engine::UI::BindButton(root, "DataMenu/ClearBtn", [this] { Clear(); });
    Engine::UI::BindButton(root, "Camera/ApplyBtn", [this] { ApplyToCamera(); });
    Engine::UI::BindButton(root, "Camera/CameraBtn", [this] { OnPickNode(); });
    Engine::UI::BindButton(root, "Options/FPSBtn", [this] { OnPickSamplingFPS(); });
    Engine::UI::BindButton(root, "Options/ResBtn", [this] { OnPickSamplingRes(); });
}

// Null both when the panel has no data yet and when the data is of another type, so callers test
// the result.
Data::DataCameraTracker* CameraTrackerEditor::Tracker() const {
    return dynamic_cast<Data::DataCameraTracker*>(data_.get());
}

// The owning form of Tracker, for Clear and ApplyToCamera: it keeps the tracker alive through the
// edit and can be handed to the operation.
std::shared_ptr<Data::DataCameraTracker> CameraTrackerEditor::TrackerPtr() const {
    return std::dynamic_pointer_cast<Data::DataCameraTracker>(data_);
}

float CameraTrackerEditor::LayoutHeight() const { return kHeight; }

void CameraTrackerEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, std::move(data));
    FindParts();
    GetHeight();
    // The target is held weakly, so the lock fails when none was set and also when the chosen
    // layer no longer exists. Either way the project root takes its place.
    if (!cameraTarget_.lock()) cameraTarget_ = OpenProject::Current().Root;
    Refresh();
    if (HasChangedFPS) return;
    auto* video = Tracker() ? dynamic_cast<Logic::NodeMediaVideo*>(Tracker()->Node) : nullptr;
    // Rates up to and including 40 take the denser sampling: a 30 fps video gets index 1, "50%",
    // and a 60 fps video gets index 0, "30%".
    if (video && video->AssetVideo) SamplingFPS = video->AssetVideo->FPS <= 40.0f ? 1 : 0;
}

void CameraTrackerEditor::Refresh() {
    auto* t = Tracker();
    auto& updater = Logic::SFMUpdater::Main();
    // During a run the progress calls own the panel. Going on would hide their progress row and
    // put the start text back on a button that then means cancel.
    if (!t || updater.IsTracking()) return;
    const auto target = cameraTarget_.lock();
    if (CameraName) CameraName->SetText(target ? target->Name : Loc("_none"));
    if (SampingFPSName) SampingFPSName->SetText(OptionText(kRates, SamplingFPS));
    if (SampingResName) SampingResName->SetText(OptionText(kSizes, SamplingRes));
    SceneObject* progress = ProgressBackground ? ProgressBackground->Owner()->Parent() : nullptr;
    // SetSolvingProgress hides the main button, and this is where it comes back after the run.
    if (BtnText) BtnText->Owner()->Parent()->SetActive(true);
    if (DataMenu) DataMenu->SetActive(false);
    if (progress) progress->SetActive(false);
    if (ReAnalyze) ReAnalyze->SetActive(updater.HasContext());
    if (Options) Options->SetActive(false);
    const auto& solve = t->SfmData;
    // Without a solve the progress row is shown again but with its bar off and its text empty, so
    // only the plain background remains, and the sampling options become available.
    if (!solve) {
        if (StatusImage) StatusImage->Owner()->SetActive(false);
        if (progress) progress->SetActive(true);
        if (ProgressBar) ProgressBar->Owner()->SetActive(false);
        if (State) State->SetText("");
        if (ProgressBackground) ProgressBackground->color = ShellColors::Bar();
        if (Options) Options->SetActive(true);
        if (BtnText) BtnText->SetText(Loc("_start_analyze"));
    } else {
        if (StatusImage) StatusImage->Owner()->SetActive(true);
        RefreshStatus();
        if (DataMenu) DataMenu->SetActive(true);
        char text[64];
        std::snprintf(text, sizeof text, ": %.3f", solve->Error);
        if (Error) Error->SetText(Loc("_Error") + text);
        // Completeness is a share of 1, so 0.853 is shown as 85%.
        std::snprintf(text, sizeof text, ": %.0f%%", solve->Completeness * 100.0);
        if (Completeness) Completeness->SetText(Loc("_completeness") + text);
        if (WarnText) {
            using W = UIWarningBox::Type;
            // Completeness is tested first and only one message is shown: a solve with
            // completeness 0.65 and error 2.0 warns about completeness alone. An error of exactly
            // 1.0 still counts as good.
            if (solve->Completeness < 0.7)
                WarnText->Activate2(Loc("_info_cameratacker_completenesslow"), 70, W::Warning);
            else if (solve->Error > 1.0) WarnText->Activate2(Loc("_info_cameratacker_error_high"), 70, W::Warning);
            else WarnText->Activate2(Loc("_info_cameratacker_complete"), 70, W::Info);
        }
        if (BtnText) BtnText->SetText(Loc("_start_analyze"));
    }
    Engine::UI::Canvas::MarkDirty();
}

void CameraTrackerEditor::RefreshStatus() {
    if (!strip_.Clear()) return;
    auto* t = Tracker();
    auto* layer = t ? t->Layer() : nullptr;
    // Requiring the end to lie after the start keeps the division below from dividing by zero.
    if (t && t->SfmData && layer && layer->TimeLine && layer->TimeLine->End > layer->TimeLine->Start) {
        const double start = layer->TimeLine->Start, end = layer->TimeLine->End;
        for (const auto& c : t->SfmData->Cameras) {
            // TimeMap turns a camera's frame number into a time; null cameras and frames without
            // an entry get no mark. On a layer running from 2 to 10, a frame at time 4 is marked
            // at (4 - 2) / 8 = 0.25 of the strip.
            auto at = c ? t->SfmData->TimeMap.find(c->frame) : t->SfmData->TimeMap.end();
            if (at == t->SfmData->TimeMap.end()) continue;
            strip_.Mark((at->second - start) / (end - start), {0, 255, 0, 255});
        }
    }
    // Reached without a solve as well, so the strip shows the cleared state and not the marks of
    // an earlier solve.
    strip_.Show(StatusImage);
}

// Takes p as a share of the whole timeline and converts it to a place within the layer. With a
// duration of 20, p = 0.25 is time 5; on a layer from 2 to 8 that is 0.5, or x = 150 on a strip
// 300 wide. The indicator's y is kept.
void CameraTrackerEditor::UpdateIndicatorPos(float p) {
    auto* t = Tracker();
    auto* layer = t ? t->Layer() : nullptr;
    if (!Indicator || !StatusImage || !layer || !layer->TimeLine) return;
    const float start = layer->TimeLine->Start, end = layer->TimeLine->End;
    if (end <= start) return;
    auto* r = RectOf(Indicator->Owner());
    const float x = (layer->GetTimeLineDuration() * p - start) / (end - start) * RectOf(StatusImage->Owner())->Width();
    r->SetAnchoredPosition({x, r->AnchoredPosition().y});
}

void CameraTrackerEditor::UpdateProgress(int curFrame, float step) {
    auto* t = Tracker();
    auto* video = t ? dynamic_cast<Logic::NodeMediaVideo*>(t->Node) : nullptr;
    if (!video || !video->TimeLine) return;
    if (ProgressBackground) {
        ProgressBackground->Owner()->Parent()->SetActive(true);
        ProgressBackground->color = glm::vec4(0, 0, 0, 1);
    }
    if (ProgressBar) ProgressBar->Owner()->SetActive(true);
    if (Options) Options->SetActive(false);
    const float fps = video->AssetVideo ? video->AssetVideo->FPS : 0.0f;
    // The expected number of samples is the frame count of the layer's span divided by the step:
    // 30 fps over a length of 10 with step 2 gives 150, so curFrame 75 half fills the bar. A step
    // of 0 or less, or a video without an asset, gives 0, and the bar then stays empty instead of
    // dividing by zero.
    const int total = step > 0 ? int(fps * (video->TimeLine->End - video->TimeLine->Start) / step) : 0;
    if (ProgressBar) ProgressBar->SetValueWithoutNotify(total > 0 ? float(curFrame) / float(total) : 0.0f);
    if (State)
        State->SetText(Loc("_initializing") + ":[" + std::to_string(curFrame) + "/" + std::to_string(total) + "]");
    // Matches Analyze, which stops the run when it is pressed while the updater is tracking.
    if (BtnText) BtnText->SetText(Loc("_cancel"));
    Engine::UI::Canvas::MarkDirty();
}

void CameraTrackerEditor::SetSolvingProgress() {
    if (DataMenu) DataMenu->SetActive(false);
    if (ProgressBackground) {
        ProgressBackground->Owner()->Parent()->SetActive(true);
        ProgressBackground->color = glm::vec4(0, 0.5f, 0, 0.5f);
    }
    if (ProgressBar) {
        ProgressBar->Owner()->SetActive(true);
        // The solve reports no share of its work here, so the bar left over from sampling is
        // emptied and the text and tint stand for the state.
        ProgressBar->SetValueWithoutNotify(0.0f);
    }
    if (State) State->SetText(Loc("_solve_in_background"));
    // A running solve can't be cancelled.
    if (BtnText) BtnText->Owner()->Parent()->SetActive(false);
    Engine::UI::Canvas::MarkDirty();
}

// One button starts and cancels: which of the two a press does depends only on whether the updater
// is tracking at that moment.
void CameraTrackerEditor::Analyze() {
    auto& updater = Logic::SFMUpdater::Main();
    if (updater.IsTracking()) {
        updater.Stop(true);
        if (UICameraTracker* shown = UICameraTracker::ShownInRegion()) shown->ResetPathEditor();
        return;
    }
    auto* t = Tracker();
    auto* video = t ? dynamic_cast<Logic::NodeMediaVideo*>(t->Node) : nullptr;
    if (!video) return;
    if (UICameraTracker* shown = UICameraTracker::ShownInRegion()) shown->ClosePathEditor();
    // Must be set before Begin, so that reports made from the first step on reach this panel and
    // not the one that ran before.
    Driving() = Engine::Handle<CameraTrackerEditor>(this);
    updater.Begin(*t, *video, {SamplingRes, SamplingFPS});
}

void CameraTrackerEditor::OnReSolve() {
    auto& tool = Data::TrackerServices::Get().CameraTracker;
    // Taken by value and used before the tool is cleared below, since the clearing comes after the
    // marks have been handed to RemovePoints.
    const std::vector<int> marked = tool.GetTobeDeletedPoints();
    if (!marked.empty()) Logic::SFMUpdater::Main().RemovePoints(marked, 15.0f);
    tool.Clear();
    Driving() = Engine::Handle<CameraTrackerEditor>(this);
    // Captures nothing, so the queued call does not depend on this panel still existing when it
    // runs. Without a main dispatcher the solve runs at once, inside the click.
    auto solve = [] { Logic::SFMUpdater::Main().ReSolve(); };
    if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(solve, 2);
    else solve();
}

void CameraTrackerEditor::Clear() {
    auto tracker = TrackerPtr();
    // The solve is not dropped while a run is in progress.
    if (!tracker || Logic::SFMUpdater::Main().IsTracking()) return;
    const auto target = cameraTarget_.lock();
    auto settings = target ? target->GetProp<Data::Data3DSettings>(true) : nullptr;
    // The operation is created before the solves are reset and SaveModified is called after, so
    // that it brackets the change; keep this order. Settings may be null when the target is gone
    // or has none, and then only the tracker's solve is cleared.
    auto op = std::make_shared<Ops::OPSfmAssign>(tracker, settings);
    Ops::OPManager::Main().Enqueue(op);
    tracker->SfmData.reset();
    if (settings) settings->SfmData.reset();
    op->SaveModified();
    if (UICameraTracker* shown = UICameraTracker::ShownInRegion()) shown->ResetPathEditor();
    // Done before the layer is drawn again, so that frames cached with the old solve do not stand
    // in for new ones.
    Logic::Playback::ClearFrameCache();
    if (auto* layer = tracker->Layer()) layer->Draw(-1, true);
    Refresh();
}

void CameraTrackerEditor::ApplyToCamera() {
    auto tracker = TrackerPtr();
    const auto target = cameraTarget_.lock();
    auto settings = target ? target->GetProp<Data::Data3DSettings>(true) : nullptr;
    if (!tracker || !settings) return;
    // The tracker argument is null because only the target's settings change here. As in Clear,
    // the operation is made before the change and saved after it.
    auto op = std::make_shared<Ops::OPSfmAssign>(nullptr, settings);
    Ops::OPManager::Main().Enqueue(op);
    // If the tracker has no solve, this empties the target's as well.
    settings->SfmData = tracker->SfmData;
    op->SaveModified();
    if (auto* layer = tracker->Layer()) layer->Draw(-1, true);
}

// The root is appended without the settings test, so it is offered even without any; without a
// project root the list is empty. Callers walk the list backwards, which puts the root first.
std::vector<std::shared_ptr<Logic::Node>> CameraTrackerEditor::CameraTargets() {
    std::vector<std::shared_ptr<Logic::Node>> list;
    const auto& root = OpenProject::Current().Root;
    if (!root) return list;
    root->GetAllChildren(list, [](const Logic::Node& n) { return n.GetProp<Data::Data3DSettings>(true) != nullptr; });
    list.push_back(root);
    return list;
}

void CameraTrackerEditor::ShowPicker(const std::string& title, const std::vector<std::string>& leaves,
                                     void (CameraTrackerEditor::*handler)(const std::string&)) {
    // An open picker blocks another. curExp_ is reset only in ClosePicker, so a handler has to
    // call that even when nothing was chosen, or no picker opens again.
    if (curExp_) return;
    SceneObject* where = PanelFrame::PropPopupParent(Owner());
    curExp_ = UIExplorer::Load(where);
    if (!curExp_) return;
    // The title is more than a caption: it is the first part of the path that is reported, as in
    // "_apply_2_camera/" followed by a layer's name.
    auto page = std::make_shared<ExplorerData>();
    page->Name = title;
    for (size_t i = 0; i < leaves.size(); ++i) {
        auto leaf = std::make_shared<ExplorerData>();
        leaf->Name = leaves[i];
        // The camera targets show their thumbnails.
        if (handler == &CameraTrackerEditor::OnClickTargetOption && i < children_.size() && children_[i]->UIRT)
            leaf->Extra = children_[i]->UIRT;
        page->Subs.push_back(std::move(leaf));
    }
    page->AssignParentRecursive();
    // The callback can arrive after the panel is gone, so it holds a handle and checks it before
    // calling the handler.
    Engine::Handle<CameraTrackerEditor> self(this);
    curExp_->Activate(page, [self, handler](const std::string& path) {
        if (CameraTrackerEditor* e = self.Get()) (e->*handler)(path);
    });
}

void CameraTrackerEditor::ClosePicker() {
    // The explorer closes itself when it reports.
    curExp_ = nullptr;
    // The list owns its nodes, so clearing it stops a closed picker from keeping removed layers
    // alive.
    children_.clear();
}

void CameraTrackerEditor::OnPickSamplingFPS() {
    ShowPicker("_fps", {kRates[0], kRates[1], kRates[2]}, &CameraTrackerEditor::OnCliccSampingFPSOption);
}

void CameraTrackerEditor::OnPickSamplingRes() {
    ShowPicker("_resolution", {kSizes[0], kSizes[1], kSizes[2]}, &CameraTrackerEditor::OnCliccSampingResOption);
}

void CameraTrackerEditor::OnPickNode() {
    // Tested here as well as in ShowPicker, so that children_ is not replaced under a picker that
    // is still showing it.
    if (curExp_) return;
    auto targets = CameraTargets();
    // The root first, then the layers from the last to the first.
    children_.assign(targets.rbegin(), targets.rend());
    std::vector<std::string> names;
    // Names must keep the order of children_, because ShowPicker pairs thumbnails with leaves by
    // index.
    for (const auto& n : children_) names.push_back(n->Name);
    ShowPicker("_apply_2_camera", names, &CameraTrackerEditor::OnClickTargetOption);
}

void CameraTrackerEditor::OnCliccSampingFPSOption(const std::string& path) {
    ClosePicker();
    // A path with this text reports that the picker went away without a choice; the rate and the
    // flag are then left as they were.
    if (path.find("_Destroy") != std::string::npos) return;
    // Searching for part of the path works because the title "_fps" has no digits and no option
    // contains another's number: "_fps/50%" matches only "50" and gives 1.
    if (path.find("30") != std::string::npos) SamplingFPS = 0;
    else if (path.find("50") != std::string::npos) SamplingFPS = 1;
    else if (path.find("100") != std::string::npos) SamplingFPS = 2;
    HasChangedFPS = true;
    Refresh();
}

void CameraTrackerEditor::OnCliccSampingResOption(const std::string& path) {
    ClosePicker();
    if (path.find("_Destroy") != std::string::npos) return;
    // None of the three texts occurs inside another, so the order of the tests does not matter;
    // "_resolution/720P" gives 1.
    if (path.find("360P") != std::string::npos) SamplingRes = 0;
    else if (path.find("720P") != std::string::npos) SamplingRes = 1;
    else if (path.find("1080P") != std::string::npos) SamplingRes = 2;
    Refresh();
}

void CameraTrackerEditor::OnClickTargetOption(const std::string& path) {
    // Collected afresh instead of read from children_, which ClosePicker empties.
    const auto targets = CameraTargets();
    ClosePicker();
    const std::string wanted = Lower(path);
    // Searches in the order the picker showed. Where names are equal apart from case, the one
    // listed first wins; a path that matches no layer leaves the target unchanged.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if (Lower("_apply_2_camera/" + (*it)->Name) == wanted) {
            cameraTarget_ = *it;
            break;
        }
    Refresh();
    EditorEvents::RaiseEdited(OpenProject::Current().Context, true);
}

} // namespace Quorvel::UI
