/*
 * Runs the full-screen template player: it opens a template or one layer of the open project,
 * lists the media and text slots, lets each be replaced, and previews, saves or exports the
 * result. Activate sets the mode and tree; CommonOpening fills the slot lists, at once in Replace
 * mode and otherwise from Update once the media have loaded. Selecting a slot binds an editor and
 * calls PlayNode, after which the named states in state_ step curNode_ and root_ frame by frame
 * through curFrame_. Closing goes through Release, which destroys root_ unless it belongs to the
 * editor or was handed over by saving.
 */
#include "ui/mini/UITP.h"
#include "model/OpenProject.h"

#include "core/AppServices.h"
#include "ui/hooks/AppHooks.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "model/ProjectConfig.h"
#include "engine/log/Log.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiControls.h"
#include "media/audio/AudioSampler.h"
#include "media/QVAssetVideo.h"
#include "media/export/Exporter.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PFloat.h"
#include "model/params/PText.h"
#include "model/params/PColor.h"
#include "model/nodes/NodeKinds.h"
#include "props/effects/DataEffect.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Frame.h"
#include "ops/OPManager.h"
#include "ops/OPReplaceMedia.h"
#include "model/nodes/DataTimeLine.h"
#include "model/params/PKeyFrame.h"
#include "project/ExportStart.h"
#include "project/FileManager.h"
#include "project/ProjectHooks.h"
#include "project/MediaRegistry.h"
#include "project/VersionPatcher.h"
#include "ui/mini/MINIExportOverlay.h"
#include "ui/mini/MINIOrientation.h"
#include "ui/mini/PlayStates.h"
#include "ui/mini/TPAssetItem.h"
#include "ui/mini/UIMediaReplaceItem.h"
#include "ui/mini/UIMINIParamScroll.h"
#include "mini/MINIParamFloat.h"
#include "mini/ProjectThumbnail.h"
#include "model/nodes/DataTransform.h"
#include "model/params/GroupParam.h"
#include "model/playback/Playback.h"
#include "ui/kit/SafeInsets.h"
#include "ui/export/ExportStartChecks.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/props/ParamEdit.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewport.h"

#include <algorithm>
#include <filesystem>

namespace Quorvel::UI {

using namespace Engine::UI;
namespace fs = std::filesystem;

namespace {

// The one screen, filled in by Instance on first use. Existing reads it without creating anything.
Engine::Handle<UITP> s_tp;
using namespace PlayStates;
// Sits beside the names from PlayStates as a further state of the same machine: playback waits
// here while picked or template media load.
constexpr const char* kWaitFileManager = "_WaitFileManager";

// Can be null, so callers test it before use.
Logic::AudioSampler* Audio() { return AppServices::Get().AudioSampler(); }

// The first PText parameter called "_text", or null for a layer without one. SelectItem uses the
// null to leave both editors as they are.
std::shared_ptr<Data::PText> TextOf(const Logic::Node& n) {
    for (const auto& p : n.GetAllParams(false))
        if (auto t = std::dynamic_pointer_cast<Data::PText>(p); t && t->Name == "_text") return t;
    return nullptr;
}

// Where the layer's visible part begins on its parent's time: a layer at position 2 whose range
// starts at 0.5 sorts as 2.5.
float WorldStart(const Logic::Node& n) { return n.GetTimeLinePos() + n.GetTimeLineStart(); }

constexpr const char* kHighlightEffect = "_Effect/_LayerStyles2";

// Does nothing when the effect has no such parameter or it is not a colour, so callers need not
// check first.
void SetFillColour(Data::NData& effect, const Data::Color& colour) {
    if (auto fill = std::dynamic_pointer_cast<Data::PColor>(effect.GetParam("_fill/_fill_color"))) fill->Color = colour;
}

} // namespace

UITP* UITP::Existing() { return s_tp.Get(); }

UITP* UITP::Instance() {
    return ShellWidgets::LazyScreen(s_tp, "UITP", SortingOrder, [](Engine::SceneObject* root, UITP* screen) {
        screen->Canvas = root->GetComponent<Engine::UI::Canvas>();
        MINIOrientation::FitScaler(root);
        screen->Build();
    });
}

// Creates the whole widget tree with everything optional hidden. The sizes inside the content
// block are fixed; where the block and the view stand is left to SetLayout, which therefore runs
// last, when View, UIController and content_ exist.
void UITP::Build() {
    ShellWidgets::Panel(Owner(), "Bkg", ShellColors::Bkg());
    Engine::SceneObject* root = ShellWidgets::ScreenFrame(Owner(), SafeInsets::kTop | SafeInsets::kBottom);
    // Where the picture and the controls stand follows the orientation (SetLayout).
    Engine::SceneObject* view = CreateUiObject("View", root);
    View = view->AddComponent<UIViewport>();
    View->Build();
    Pause = CreateUiObject("Pause", view)->AddComponent<Image>();
    Pause->SetIcon("SVG/pause");
    // The icon lies over the view's tap button. Without this it would take the tap meant to resume
    // playback.
    Pause->raycastTarget = false;
    Pause->preserveAspect = true;
    RectTransform* pr = RectOf(Pause->Owner());
    pr->SetSizeDelta({80.0f, 80.0f});
    Pause->Owner()->SetActive(false);
    Button* tapView = view->AddComponent<Button>();
    tapView->onClick.AddListener([this] { OnPause(); });

    UIController = CreateUiObject("UIController", root);
    UIController->AddComponent<Image>()->color = ShellColors::Pane();
    Engine::SceneObject* controls = content_ = CreateUiObject("Content", UIController);
    RectOf(controls)->SetSizeDelta({ControlsWidth, ControlsHeight});
    Engine::SceneObject* top = CreateUiObject("Top", controls);
    ShellWidgets::PlaceTopLeft(top, 0.0f, 0.0f, 524.0f, 56.0f);
    Button* back = ShellWidgets::IconButton(top, "Back", "SVG/back", 48.0f, [this] { Deactivate(); });
    ShellWidgets::PlaceH(back->Owner(), 4.0f, 48.0f, 48.0f);
    SaveButton = ShellWidgets::TextButton(top, "Save", Extension::LocString("_save"), [this] { OnSave(); });
    ShellWidgets::PlaceTopLeft(SaveButton->Owner(), 250.0f, 6.0f, 130.0f, 44.0f);
    // A file of the same name (an earlier export, or the template video itself) is replaced only
    // after the person says so, as on the export screen.
    ExportButton = ShellWidgets::TextButton(top, "Export", Extension::LocString("_export"),
                                            [this] { ExportStartChecks::ConfirmReplace([this] { OnExport(); }); });
    ShellWidgets::PlaceTopLeft(ExportButton->Owner(), 388.0f, 6.0f, 130.0f, 44.0f);
    Tags = CreateUiObject("Tags", controls);
    ShellWidgets::PlaceTopLeft(Tags, 8.0f, 62.0f, 508.0f, 44.0f);
    AssetList = CreateUiObject("AssetList", controls);
    ShellWidgets::PlaceTopLeft(AssetList, 8.0f, 112.0f, 508.0f, 330.0f);
    NoSlots = ShellWidgets::Text(controls, "NoSlots", Extension::LocString("_tp_no_slots"), 18.0f);
    NoSlots->wrap = true;
    NoSlots->verticalAlignment = Engine::UI::VAlign::Top;
    ShellWidgets::PlaceTopLeft(NoSlots->Owner(), 20.0f, 112.0f, 484.0f, 120.0f);
    NoSlots->Owner()->SetActive(false);
    Engine::SceneObject* editors = CreateUiObject("Editors", controls);
    ShellWidgets::PlaceTopLeft(editors, 8.0f, 448.0f, 508.0f, UIMediaReplaceItem::Height);
    MediaReplace = UIMediaReplaceItem::Create(editors, this);
    RectOf(MediaReplace->Owner())->StretchToParent();
    TextReplace = UiControls::CreateInputField(editors, "TextReplace");
    RectOf(TextReplace->Owner())->StretchToParent({0.0f, 40.0f}, {0.0f, -20.0f});
    TextReplace->Owner()->SetActive(false);
    CropWheels = CreateUiObject("CropWheels", controls);
    // Directly under the editors: 448 plus the editor height of 110 plus a gap of 8 puts the
    // wheels at 566.
    ShellWidgets::PlaceTopLeft(CropWheels, 8.0f, 448.0f + UIMediaReplaceItem::Height + 8.0f, 508.0f,
                               UIMINIParamScroll::Height);
    // Each wheel gets a third of the 508 width, about 169.3, less 6 as the gap to the next one.
    const float third = 508.0f / 3.0f;
    // Pointers to the member pointers, so the loop can fill the fields themselves. The order
    // matches the crop range, x offset and y offset that ShowCropWheels binds by index.
    UIMINIParamScroll** wheels[] = {&Crop, &OffsetX, &OffsetY};
    for (int i = 0; i < 3; ++i) {
        Engine::SceneObject* cell = CreateUiObject("Wheel", CropWheels);
        ShellWidgets::PlaceTopLeft(cell, third * static_cast<float>(i), 0.0f, third - 6.0f, UIMINIParamScroll::Height);
        *wheels[i] = UIMINIParamScroll::Create(cell);
        (*wheels[i])->PlaceValueRight();
    }
    CropWheels->SetActive(false);
    RegisterStates();
    SetLayout();
}

// Re-anchors the view and the controls for the current orientation. It runs from Build and again
// at each opening, so an orientation changed in between is picked up; both branches set all
// anchors, pivots and sizes, leaving nothing over from the other layout.
void UITP::SetLayout() {
    RectTransform* view = RectOf(View->Owner());
    RectTransform* controls = RectOf(UIController);
    RectTransform* content = RectOf(content_);
    if (Config::Instance().Orientation() == EOrientation::Landscape) {
        // Side by side: the controls at the right, their content in the middle of their height.
        view->StretchToParent({8.0f, 8.0f}, {-(ControlsWidth + 16.0f), -8.0f});
        controls->SetAnchors({1.0f, 0.0f}, {1.0f, 1.0f});
        controls->SetPivot({1.0f, 0.5f});
        // The anchors stretch over the full height, so the -16 is relative to it: a margin of 8
        // above and below.
        controls->SetSizeDelta({ControlsWidth, -16.0f});
        controls->SetAnchoredPosition({-8.0f, 0.0f});
        content->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        content->SetPivot({0.5f, 0.5f});
    } else {
        // One above the other: the picture over the controls, their content at the upper left.
        view->StretchToParent({8.0f, ControlsHeight + 24.0f}, {-8.0f, -8.0f});
        controls->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        controls->SetPivot({0.5f, 0.0f});
        // Here the width is the stretched side, 16 less than the parent, while the height is
        // absolute because both vertical anchors are at 0.
        controls->SetSizeDelta({-16.0f, ControlsHeight + 8.0f});
        controls->SetAnchoredPosition({0.0f, 8.0f});
        content->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        content->SetPivot({0.0f, 1.0f});
    }
    content->SetAnchoredPosition({0.0f, 0.0f});
    Engine::UI::Canvas::MarkDirty();
    // The picture fits the region it has now once laid out.
    if (IsShown())
        if (auto* d = Quorvel::Dispatcher::Main())
            d->Enqueue(
                [this] {
                    // Checked again because the screen may have been closed between queueing and
                    // running.
                    if (IsShown()) View->Reset();
                },
                1);
}

bool UITP::IsShown() const { return Owner()->ActiveSelf(); }

// Loads a project folder, brings it to the current format, checks its references and makes its
// media paths fit this folder. The order matters: references are checked on the migrated tree.
// Returns null after logging on any failure.
std::shared_ptr<Logic::NodeGroup> UITP::ReadProject(const std::string& folder) {
    auto root = Project::FileManager::Main().LoadRootByDir(folder);
    std::string why;
    if (root && !Project::VersionPatcher::Patch(*root)) why = "it could not be migrated";
    else if (root && !root->OnFixRef(&why) && why.empty()) why = "its references do not fit";
    // A reason written by OnFixRef counts as a failure even if it returned true; the general
    // wording above is used only when it returned false without giving one.
    if (!root || !why.empty()) {
        Engine::Log::Error("the template player cannot read " + folder + (why.empty() ? "" : ": " + why));
        return nullptr;
    }
    Project::FileManager::FixMediaPaths(*root, Project::FileManager::ResolveProjectDir(folder));
    return root;
}

// Opens the player on a single layer of the project being edited. The layer is captured by value,
// so it stays alive if the loading overlay runs the opening later.
void UITP::OpenReplace(const std::shared_ptr<Logic::NodeMedia>& layer) {
    if (!layer) return;
    auto open = [layer] { Instance()->Activate(EMode::Replace, nullptr, "", layer); };
    UIOverlay* overlay = UIOverlay::Existing();
    if (overlay && overlay->Loading) overlay->Loading->Load(open, 1.0f, true, ELoadAnim::Circle, 0.1f);
    else open();
}

// True means the tree was read and the opening has begun. The media may still be loading; Update
// finishes the opening when they are done.
bool UITP::OpenProject(const std::string& folder) {
    auto root = ReadProject(folder);
    if (!root) return false;
    Instance()->Activate(EMode::Project, root, "", nullptr);
    return true;
}

// Each state function runs from Update and returns the name of the next state, its own to stay.
// The usual path is kWaitToPlay, then kPlaying, then back to kWaitToPlay at the end of the range,
// which makes the preview loop.
void UITP::RegisterStates() {
    state_.RegisterState(kNone, [](StateProcess&) { return std::string(kNone); });
    // Holds until the first frame is fully drawn, then starts the sound, so a slow decode delays
    // both instead of letting the audio run ahead of a blank picture.
    state_.RegisterState(kWaitToPlay, [this](StateProcess&) -> std::string {
        if (!curFrame_ || curFrame_->State != Logic::Frame::EState::Finished) return kWaitToPlay;
        if (KeepThumbnail()) {
            // That frame was drawn without the slot marks (see PlayNode): they show again now.
            HideHighlightProps(false);
            HighlightNode(curNode_.get());
        }
        if (Audio() && root_) Audio()->Play(*root_, false);
        return kPlaying;
    });
    // Steps time by one frame whenever the last frame is finished and at least 1/PlayFPS of real
    // time has passed. Slow frames are waited for, not skipped.
    state_.RegisterState(kPlaying, [this](StateProcess&) -> std::string {
        if (!curFrame_ || !curNode_) return kNone;
        const float step = 1.0f / PlayFPS;
        if (curFrame_->State != Logic::Frame::EState::Finished || RealTime() - lastPlayTime_ < step) return kPlaying;
        lastPlayTime_ = RealTime();
        const float t = curNode_->LocalTime + step;
        // Stops one step short of the end and starts over. At 25 frames per second with an end of
        // 5 s the step is 0.04, so the loop restarts once t reaches 4.96.
        if (t >= curNode_->GetTimeLineEnd() - step) {
            PlayNode(curNode_);
            return kWaitToPlay;
        }
        // SetNodeTime takes a fraction of the duration: 1.5 s into a 6 s layer is 0.25. A zero
        // duration maps to 0 to avoid the division.
        const float d = curNode_->GetTimeLineDuration();
        SetNodeTime(d > 0.0f ? t / d : 0.0f);
        NewFrame();
        return kPlaying;
    });
    // Entered after a file is installed. When loading ends, the current node plays from its start,
    // or the whole template if no node was chosen yet.
    state_.RegisterState(kWaitFileManager, [this](StateProcess&) -> std::string {
        if (Project::FileManager::Main().IsLoading()) return kWaitFileManager;
        PlayNode(curNode_ ? curNode_ : std::static_pointer_cast<Logic::Node>(root_));
        if (Config::Hooks().LoadingFadeOut) Config::Hooks().LoadingFadeOut(0.25f);
        return kWaitToPlay;
    });
    // Polls the exporter and passes its progress to the loading display until it no longer reports
    // exporting.
    state_.RegisterState(kExporting, [this](StateProcess&) -> std::string {
        auto& exporter = AppServices::Get().Exporter();
        if (exporter && exporter->Exporting()) {
            if (Config::Hooks().LoadingProgress)
                Config::Hooks().LoadingProgress(Extension::LocString("_exporting"), 1, 1, exporter->Process());
            return kExporting;
        }
        // StopExport starts playback again because the screen is still shown. Deactivate must
        // follow it: it resets the state and releases the tree, and the returned kNone agrees with
        // that.
        StopExport(true);
        Deactivate();
        return kNone;
    });
    state_.Reset(kNone);
}

// First half of opening. Replace mode works on the tree already open and goes straight on to
// CommonOpening. The other modes make the given root the open project, start loading its media and
// leave the second half to Update.
void UITP::Activate(EMode mode, const std::shared_ptr<Logic::NodeGroup>& root, const std::string& templateVideoPath,
                    const std::shared_ptr<Logic::NodeMedia>& replaceNode) {
    auto& project = Quorvel::OpenProject::Current();
    if (!project.Context) project.Context = std::make_shared<Context>();
    project.Context->SetUIState(EUIState::TP);
    mode_ = mode;
    // Reset per opening, so each template opened from a video gets its chance to write a
    // thumbnail.
    thumbnailKept_ = false;
    templateVideo_ = templateVideoPath;
    replace_ = replaceNode;
    // The root argument is ignored in Replace mode; the layer being edited lives in the project's
    // own tree.
    root_ = mode == EMode::Replace ? project.Root : root;
    if (UICanvasApp* editor = UICanvasApp::Instance(); editor && editor->IsShown() && mode != EMode::Replace)
        editor->Owner()->SetActive(false);
    Owner()->SetActive(true);
    if (mode == EMode::Replace) {
        CommonOpening();
        return;
    }
    // The template becomes the open tree, its media loading behind the overlay.
    project.Root = root_;
    // Output must hold just this template, or layers of the project shown before would be drawn
    // with it.
    if (project.Output) {
        if (project.Output->ChildList) project.Output->ChildList->clear();
        project.Output->AddChild(root_);
    }
    project.Context->Node = root_;
    if (mode == EMode::TemplateCode && root_) {
        // The template video brings its own sound track, from a copy in the project.
        auto setting = root_->GetProp<Data::DataProjectSetting>();
        std::error_code ec;
        const fs::path folder = setting ? fs::path(setting->ProjectPath()) / Env::LocalMediaFolderName : fs::path();
        fs::create_directories(folder, ec);
        // A fresh id as the name keeps copies from colliding; the extension is kept from the
        // source file.
        const fs::path copy = folder / (Logic::NewGuid() + fs::path(templateVideoPath).extension().string());
        fs::copy_file(templateVideoPath, copy, fs::copy_options::overwrite_existing, ec);
        // A failed copy costs only the sound: it is logged and the template still opens.
        if (ec) {
            Engine::Log::Error("copy file failed:" + templateVideoPath + "\n" + copy.string() + "\n" + ec.message());
        } else if (auto audio = Project::MediaRegistry::MakeMediaNode(Logic::EMedia::Audio, copy.string())) {
            // The sound is laid over the root's whole duration from time 0, whatever length the
            // media node came with.
            if (audio->TimeLine) {
                const float d = root_->GetTimeLineDuration();
                *audio->TimeLine = Data::DataTimeLine(0.0f, 0.0f, d, d, 1.0f, false);
            }
            root_->AddChild(audio);
        }
    }
    // A template read from a video carries no media: the slots are there to fill them.
    Project::FileManager::Main().LoadProjectForTemplate(root_, mode != EMode::TemplateCode);
    // Update watches this flag and calls CommonOpening once the file manager stops loading.
    waitingOpen_ = true;
}

// Second half of opening, run when the media are in place. It drops what the last opening left in
// the slot lists, resets audio and render targets, then sets up either the single-layer editor or
// the tagged slot list, and ends by starting playback.
void UITP::CommonOpening() {
    waitingOpen_ = false;
    SetLayout();
    auto& project = Quorvel::OpenProject::Current();
    Logic::Playback::ClearFrameCache();
    if (Config::Hooks().LoadingFadeOut) Config::Hooks().LoadingFadeOut(0.5f);
    datas_.clear();
    sameCheck_.clear();
    sameAssignCheck_.clear();
    videos_.clear();
    images_.clear();
    texts_.clear();
    if (Audio()) Audio()->ResetToZero();
    ExportButton->Owner()->SetActive(false);
    ShowCropWheels(nullptr);
    if (project.Output) {
        project.Output->ResetRTRecursive(false);
        std::vector<std::shared_ptr<Data::NData>> props;
        project.Output->GeAllProps(props);
        for (auto& p : props)
            if (p) p->ResetResolution();
    }
    // Two frames later, once laid out: the picture fits the view and shows the output.
    auto show = [this] {
        if (!IsShown()) return;
        View->Reset();
        if (auto& out = Quorvel::OpenProject::Current().Output) View->SetView(out->RT);
    };
    // Without a dispatcher there is nothing to wait on, so the view is set up at once.
    if (auto* d = Quorvel::Dispatcher::Main()) d->Enqueue(show, 2);
    else show();
    if (mode_ == EMode::Replace) {
        SaveButton->Owner()->SetActive(false);
        ExportButton->Owner()->SetActive(false);
        Tags->SetActive(false);
        AssetList->SetActive(false);
        NoSlots->Owner()->SetActive(false);
        curNode_ = replace_;
        replacePicked_ = false;
        // Path, time line and keys are copied before anything can be picked. OnSave hands them to
        // the undo operation, and PutReplacedBack restores them when the player is closed without
        // saving.
        oriPath_ = replace_ ? replace_->GetAssetPath() : "";
        oriTime_ = replace_ && replace_->TimeLine ? replace_->TimeLine->Clone() : nullptr;
        oriKeys_.clear();
        // A null key is stored as null instead of being skipped, so index i here still means key i
        // of the layer when they are put back.
        if (replace_)
            for (const auto& k : replace_->GetAllKeyFrames(false, true)) oriKeys_.push_back(k ? k->Clone() : nullptr);
        // No slot data is passed, as there is no list item behind this layer. Choosing a file
        // installs it and waits for it to load; moving the window only refits the layer and
        // replays it.
        MediaReplace->Activate(
            replace_, nullptr,
            [this](const std::string& path) {
                if (path.empty()) return;
                MediaReplace->Apply(true, false);
                WaitFileManager();
                replacePicked_ = true;
                // Save was hidden on entry and appears with the first picked file.
                SaveButton->Owner()->SetActive(true);
            },
            [this] {
                MediaReplace->Apply(false, false);
                PlayNode(replace_);
            });
        PlayNode(replace_);
        return;
    }
    SaveButton->Owner()->SetActive(true);
    // A template from a newer version opens, after the person learns it may not show as made.
    if (auto setting = root_ ? root_->GetProp<Data::DataProjectSetting>() : nullptr;
        setting && setting->AppVersion > Env::AppVersion && AppHooks::Get().Info)
        AppHooks::Get().Info(Extension::LocString("_info_version_not_compatible_title"),
                             Extension::LocString("_info_version_not_compatible") + setting->AppVersion.ToString() +
                                 "\n" + Extension::LocString("_info_update_app"),
                             "_ok");
    ExportButton->Owner()->SetActive(true);
    // The marks have to exist before the first slot is selected below, since selecting one
    // recolours them.
    InitNodeHighlightProps();
    std::vector<std::shared_ptr<Logic::Node>> all;
    if (root_) root_->GetAllChildren(all);
    for (const auto& n : all) {
        // Hidden layers are not offered as slots.
        if (!n || n->Hided || n.get() == root_.get()) continue;
        if (dynamic_cast<Logic::NodeMediaVideo*>(n.get())) {
            videos_.push_back(n);
            // In this mode the copied sound track of the template video plays, so the volume of
            // each video layer is set to zero to keep them from sounding over it.
            if (mode_ == EMode::TemplateCode)
                for (const auto& p : n->GetAllParams(false))
                    if (p->Name == "_audio_volume") p->Set(0.0f, false);
        } else if (dynamic_cast<Logic::NodeMediaImage*>(n.get())) {
            images_.push_back(n);
        } else if (dynamic_cast<Logic::NodeViewText*>(n.get())) {
            // Every text layer the new-layer menu makes, the first-generation kind included: the
            // menu offers it first, and a template's text must stay editable whichever it is.
            texts_.push_back(n);
        }
    }
    for (auto* list : {&videos_, &images_, &texts_}) {
        // Slots are listed in the order they appear in time; the stable sort keeps tree order for
        // layers that start together.
        std::stable_sort(list->begin(), list->end(),
                         [](const auto& a, const auto& b) { return WorldStart(*a) < WorldStart(*b); });
        for (const auto& n : *list) datas_[n.get()] = std::make_shared<TPAssetItemData>(n);
    }
    for (auto* list : {&videos_, &images_})
        for (const auto& n : *list) {
            auto media = std::dynamic_pointer_cast<Logic::NodeMedia>(n);
            const std::string path = media ? media->GetAssetPath() : "";
            // Groups layers by the file they show before any pick. Three layers on one file make
            // one group of three whose flag starts as false; CheckGetSameMedias turns it true when
            // the group is handed out.
            if (!sameCheck_.count(path)) sameAssignCheck_[path] = false;
            sameCheck_[path].push_back(n);
        }
    tags_.clear();
    if (!videos_.empty()) tags_.push_back("_video");
    if (!images_.empty()) tags_.push_back("_image");
    if (!texts_.empty()) tags_.push_back("_text");
    for (auto* child : Tags->Children()) Engine::SceneObject::DestroyImmediate(child);
    float x = 0.0f;
    for (const auto& tag : tags_) {
        Button* b = ShellWidgets::TextButton(Tags, "Tag", Extension::LocString(tag), [this, tag] { OnSelectTag(tag); });
        ShellWidgets::PlaceTopLeft(b->Owner(), x, 0.0f, 120.0f, 40.0f);
        // A button of 120 and a gap of 8. All three tags end at 376, inside the 508 of the row.
        x += 128.0f;
    }
    // With a single kind of slot there is nothing to switch between.
    Tags->SetActive(tags_.size() > 1);
    AssetList->SetActive(!tags_.empty());
    NoSlots->Owner()->SetActive(tags_.empty()); // in words, not an empty panel
    MediaReplace->Owner()->SetActive(false);
    TextReplace->Owner()->SetActive(false);
    // Selecting the first tag selects its first slot, which in turn starts playback. Without slots
    // nothing would, so the root is played directly.
    if (!tags_.empty()) OnSelectTag(tags_.front());
    else PlayNode(root_);
}

// Rebuilds the list for one kind of slot and selects its first item. The items are thrown away on
// each switch, while their data stays in datas_, so files picked earlier are still there on
// return.
void UITP::OnSelectTag(const std::string& tag) {
    for (auto* child : AssetList->Children()) Engine::SceneObject::DestroyImmediate(child);
    items_.clear();
    const auto& list = tag == "_video" ? videos_ : tag == "_image" ? images_ : texts_;
    float y = 0.0f;
    for (const auto& n : list) {
        TPAssetItem* item = TPAssetItem::Create(AssetList, this, y);
        item->Activate(datas_[n.get()]);
        items_.push_back(item);
        y += TPAssetItem::Height + 6.0f;
    }
    if (!items_.empty()) SelectItem(items_.front());
    Engine::UI::Canvas::MarkDirty();
}

// Selects a slot, binds the editor for its kind and plays it. Choosing the selected slot again
// skips the binding but still replays it, so an edit in progress keeps its state.
void UITP::SelectItem(TPAssetItem* item) {
    if (!item || !item->Data) return;
    // Read before item->Select(true) at the end, which would make every slot look already
    // selected.
    const bool already = item->Selected;
    for (auto* other : items_)
        if (other != item) other->Select(false);
    const auto node = item->Data->_node;
    HighlightNode(node.get());
    if (!already) {
        if (auto media = std::dynamic_pointer_cast<Logic::NodeMedia>(node)) {
            TextReplace->Owner()->SetActive(false);
            ShowCropWheels(item->Data.get());
            MediaReplace->Activate(
                media, item->Data, [this, item](const std::string& path) { PickedFor(item, path); },
                [this, item] {
                    // The layer is refitted first, so that both the preview frame and the playback
                    // show the new range.
                    MediaReplace->Apply(false, true);
                    item->SetPreviewTexture(false); // the kept range moved: its middle frame
                    PlayNode(item->Data->_node);
                });
        } else if (auto text = TextOf(*node)) {
            MediaReplace->Owner()->SetActive(false);
            ShowCropWheels(nullptr);
            TextReplace->Owner()->SetActive(true);
            text->UpdateText();
            TextReplace->SetText(text->Text);
            // The input field is shared by all text slots. Without this, typing would also change
            // the texts selected before.
            TextReplace->onEndEdit.RemoveAllListeners();
            TextReplace->onEndEdit.AddListener([text](const std::string& typed) {
                // Leaving the field without a change makes no edit.
                if (typed == text->Text) return;
                ParamEdit::Apply(text, [text, typed] {
                    text->Text = typed;
                    text->Set(1.0f, true);
                });
            });
        }
    }
    PlayNode(node);
    item->Select(true);
}

// Takes a newly picked file into a slot. The path goes into the slot data before the rest because
// ShowCropWheels hides the wheels for a slot without one; playback resumes when the file has
// loaded.
void UITP::PickedFor(TPAssetItem* item, const std::string& path) {
    if (path.empty() || !item->Data) return;
    item->Data->_pickedPath = path;
    item->Data->_picked = true;
    if (Audio()) Audio()->Stop();
    MediaReplace->Apply(true, true);
    WaitFileManager();
    ShowCropWheels(item->Data.get());
    // Taken after Apply and stored with the slot, so the chosen range belongs to the slot's data
    // and not just to the shared editor.
    item->Data->_frame = MediaReplace->Window();
    item->Data->_hasFrame = true;
    // Layers that showed the same file took the new one too: their items show it at once.
    for (auto* each : items_) each->Activate(each->Data);
}

// Adds a tint effect to each visual layer so the player can grey out all but the chosen slot.
// Earlier marks are removed first, so calling it twice does not stack two effects on a layer.
void UITP::InitNodeHighlightProps() {
    DestroyNodeHighlightProps();
    std::vector<std::shared_ptr<Logic::Node>> all;
    if (root_) root_->GetAllChildren(all);
    for (const auto& n : all) {
        // Groups, audio and adjustment layers get no mark, nor does the root.
        if (!n || n.get() == root_.get() || n->IsGroup() || n->IsAudioLayer() || !n->Props ||
            Logic::IsKind(n.get(), Logic::kNodeAdjustment))
            continue;
        auto effect = Data::DataEffect::Create(kHighlightEffect, n.get());
        if (!effect) continue;
        if (auto type = effect->GetParam("_fill/_fill_type")) type->Set(1.0f, false);
        // Untinted until a slot is chosen: the style's own fill colour would tint every layer.
        SetFillColour(*effect, Data::Color(1.0f, 1.0f, 1.0f, 1.0f));
        // Only the tint: the style's shadow, on by default, would change the template's look.
        if (auto shadow = effect->GetParam("_shadow/_shadow_enabled")) shadow->Set(0.0f, false);
        // The same effect object is held by the layer and by highlights_, which lets the marks be
        // found again by pointer.
        n->Props->push_back(effect);
        highlights_.emplace_back(n, effect);
    }
}

// White leaves the chosen layer as it is and half grey dims the rest. Null, or a layer without a
// mark such as the root, leaves every mark grey.
void UITP::HighlightNode(const Logic::Node* layer) {
    for (const auto& [n, effect] : highlights_)
        SetFillColour(*effect,
                      n.get() == layer ? Data::Color(1.0f, 1.0f, 1.0f, 1.0f) : Data::Color(0.5f, 0.5f, 0.5f, 1.0f));
}

// Switches the marks off or on without touching their colours, so the chosen slot stays chosen
// afterwards.
void UITP::HideHighlightProps(bool flag) {
    for (const auto& [n, effect] : highlights_) effect->Hided = flag;
}

// Removes exactly the effects added by InitNodeHighlightProps, compared by pointer; the layer's
// own effects stay. This has to happen before the template is saved, or the tint would go into the
// project.
void UITP::DestroyNodeHighlightProps() {
    for (const auto& [n, effect] : highlights_)
        if (n->Props) n->Props->erase(std::remove(n->Props->begin(), n->Props->end(), effect), n->Props->end());
    highlights_.clear();
}

// Binds the three wheels to the crop range and offsets of the slot's layer. Null data, a slot with
// no picked file or a layer lacking these parameters hides the row instead.
void UITP::ShowCropWheels(const TPAssetItemData* data) {
    std::vector<std::shared_ptr<Data::PFloat>> floats;
    auto media = data ? std::dynamic_pointer_cast<Logic::NodeMedia>(data->_node) : nullptr;
    if (auto t = media && !data->_pickedPath.empty() ? media->Transform() : nullptr) {
        auto range = std::dynamic_pointer_cast<Data::PFloat>(t->GetParam("_more/_crop/_range"));
        auto offset = std::dynamic_pointer_cast<Data::GroupParam>(t->GetParam("_more/_crop/_offset"));
        if (range && offset && offset->Params.size() >= 2)
            floats = {range, std::dynamic_pointer_cast<Data::PFloat>(offset->Params[0]),
                      std::dynamic_pointer_cast<Data::PFloat>(offset->Params[1])};
    }
    // The offsets are cast without a check above, so a parameter of another type shows up here as
    // null.
    const bool shown = floats.size() == 3 && floats[1] && floats[2];
    CropWheels->SetActive(shown);
    if (!shown) return;
    // One control is shared by the three wheels, each working on its own index in the list.
    auto control = MINI::MINIParamFloat::Of(floats, "_crop");
    control->Init();
    // Turning a wheel pauses the slot's playback, so the picture holds still under it.
    auto pause = [this] { DoPause(); };
    UIMINIParamScroll* wheels[] = {Crop, OffsetX, OffsetY};
    for (int i = 0; i < 3; ++i) wheels[i]->Activate(control, i, pause);
    Engine::UI::Canvas::MarkDirty();
}

// Layers that showed this file when the player opened, or none once that group has been handed
// out.
std::vector<std::shared_ptr<Logic::Node>> UITP::GetSameMedias(const std::string& path) const {
    auto it = sameCheck_.find(path);
    auto done = sameAssignCheck_.find(path);
    if (it == sameCheck_.end() || (done != sameAssignCheck_.end() && done->second)) return {};
    return it->second;
}

// Hands out a group once. If three slots show one photo, the first call returns all three and
// records the new path in their data; a second call for the same original path returns none, so
// later picks do not overwrite the others.
std::vector<std::shared_ptr<Logic::Node>> UITP::CheckGetSameMedias(const std::string& oriPath,
                                                                   const std::string& newPath) {
    auto group = GetSameMedias(oriPath);
    if (group.empty()) return {};
    sameAssignCheck_[oriPath] = true;
    for (const auto& n : group)
        if (auto it = datas_.find(n.get()); it != datas_.end()) it->second->_pickedPath = newPath;
    return group;
}

bool UITP::ThumbnailToKeep() const { return !thumbnailKept_ && mode_ == EMode::TemplateCode && root_; }

// Sets the flag first, so it acts once per opening. True says that this was the frame drawn
// without marks, even if a thumbnail already existed and nothing was written; the caller then has
// to show the marks again.
bool UITP::KeepThumbnail() {
    if (!ThumbnailToKeep()) return false;
    thumbnailKept_ = true;
    MINI::ProjectThumbnail::WriteIfMissing(*root_);
    return true;
}

// Replaces the frame in progress with one at the root's current time. Update then fetches it until
// it is finished.
void UITP::NewFrame() { curFrame_ = root_ ? std::make_shared<Logic::Frame>(root_->GetCurFrame(), root_) : nullptr; }

// Starts a node from the beginning of its range. It sets the time before making the frame, and
// leaves the sound to kWaitToPlay, which starts it when that frame is drawn. Null is ignored.
void UITP::PlayNode(const std::shared_ptr<Logic::Node>& node) {
    if (!node) return;
    Pause->Owner()->SetActive(false);
    curNode_ = node;
    const float d = node->GetTimeLineDuration();
    // The start as a fraction of the duration: a range beginning at 1 s in a 4 s layer gives 0.25.
    SetNodeTime(d > 0.0f ? node->GetTimeLineStart() / d : 0.0f);
    // The library's picture of the project comes from this frame: the player's grey slot marks
    // are no part of the project, so it is drawn without them.
    if (ThumbnailToKeep()) HideHighlightProps(true);
    NewFrame();
    lastPlayTime_ = RealTime();
    state_.Reset(kWaitToPlay);
}

// Moves the current node to a fraction of its duration and the root to the matching moment, since
// frames are drawn from the root. If the node's time falls at 3 s of a 12 s template, the root
// goes to 0.25.
void UITP::SetNodeTime(float p) {
    if (!curNode_ || !root_) return;
    curNode_->SetLocalTimeP(p);
    const float world = curNode_->ToWorldTime(curNode_->LocalTime, true);
    const float d = root_->GetTimeLineDuration();
    // When the root itself is playing its time was set above.
    if (curNode_ != root_) root_->SetLocalTimeP(d > 0.0f ? world / d : 0.0f);
}

void UITP::DoPause() {
    // Having no current frame is what marks the player as paused: OnPause tests it, and Update has
    // nothing to fetch.
    curFrame_.reset();
    if (Audio()) Audio()->Stop();
    state_.Reset(kNone);
    Pause->Owner()->SetActive(true);
}

// Toggles on a tap. Resuming goes through PlayNode, so it starts the node's range again and does
// not continue from the paused moment.
void UITP::OnPause() {
    if (curFrame_) DoPause();
    else PlayNode(curNode_);
}

// Stops as DoPause does, but without showing the pause icon.
void UITP::StopPlay() {
    if (Audio()) Audio()->Stop();
    curFrame_.reset();
    state_.Reset(kNone);
}

void UITP::WaitFileManager() {
    // Drops the frame so nothing is fetched from layers whose media are still being loaded.
    curFrame_.reset();
    state_.Reset(kWaitFileManager);
}

// Ends the player and keeps the result. In Replace mode the change is already in the tree and is
// recorded for undo; otherwise the template itself becomes the open project and is written to
// disk.
void UITP::OnSave() {
    auto& project = Quorvel::OpenProject::Current();
    Logic::Playback::ClearFrameCache();
    if (Audio()) Audio()->ResetToZero();
    if (project.Context) project.Context->SetUIState(EUIState::Prop);
    curFrame_.reset();
    if (mode_ == EMode::Replace) {
        // Hidden before Release, so view updates still queued by the opening find IsShown false.
        Owner()->SetActive(false);
        state_.Reset(kNone);
        // Holds the layer for the undo operation created after Release.
        auto layer = replace_;
        Release();
        // Back at the editor's preview size from the player's smaller one.
        ProjectConfig::Instance().UpdateResolution(false);
        // The file, placement and keys are in already: the operation keeps both sides for undo.
        if (replacePicked_ && layer)
            Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPReplaceMedia>(layer, oriKeys_, oriTime_, oriPath_,
                                                                                 layer->GetAssetPath(), false));
        // Cleared so that a later close does not take this saved replacement back.
        replacePicked_ = false;
        replace_.reset();
        return;
    }
    // Behind the loading overlay: it darkens, the template becomes the open project and is
    // written, and the overlay goes when the project's media have loaded into the editor.
    auto save = [this] {
        DestroyNodeHighlightProps(); // the marks are the player's, not the project's
        auto root = root_;
        root_.reset(); // the template lives on as the open project: Release must not destroy it
        Release();
        Owner()->SetActive(false);
        Project::ProjectHooks::Get().ShowHome(false);
        std::string why;
        // A broken reference is only logged here; the save goes on with the tree as it is.
        if (root && !root->OnFixRef(&why)) Engine::Log::Warning("template references: " + why);
        Project::FileManager::Main().NewProjectByTemplate(root);
        // On success there is nothing left to do, as the player was already hidden and released
        // above.
        if (Project::FileManager::Main().SaveProject(false, true)) return;
        // The project stays open in the editor with every change: saving can be tried again there.
        Engine::Log::Error("the template could not be saved as a project");
        if (AppHooks::Get().Info)
            AppHooks::Get().Info(Extension::LocString("_save_failed"), Extension::LocString("_save_failed_info"),
                                 "_ok");
    };
    UIOverlay* overlay = UIOverlay::Existing();
    if (overlay && overlay->Loading) overlay->Loading->Load(save, 1.0f, false, ELoadAnim::Circle, 0.25f);
    else save();
}

// Prepares for a full-resolution export: playback stops, slot pictures and preview decoders are
// freed, rotation is locked and the grey marks are hidden so they are not rendered. StopExport
// undoes each of these.
void UITP::OnExport() {
    StopPlay();
    ReleaseSlotPictures();
    if (const auto& lock = AppServices::Get().LockDeviceRotation) lock(true);
    HideHighlightProps(true);
    auto& project = Quorvel::OpenProject::Current();
    if (project.Context) project.Context->ForceHighResolution = true;
    if (project.Output) project.Output->ResetRTRecursive(true);
    // A failed start goes through StopExport too, which returns the player to its normal state and
    // plays again.
    if (!Project::ExportStart::Start({}).started) {
        Engine::Log::Error("the template player's export could not start");
        StopExport(false);
        return;
    }
    state_.Reset(kExporting);
    // Stopping from the overlay discards the export, while a finished one is closed with true by
    // the kExporting state.
    MINIExportOverlay::Show([this] { StopExport(false); });
}

// The common end of an export, whether finished, stopped or never started. It restores rotation,
// marks, slot pictures and preview-sized render targets, then stops the exporter and resumes
// playback if the screen is still shown.
void UITP::StopExport(bool save) {
    state_.Reset(kNone);
    if (const auto& lock = AppServices::Get().LockDeviceRotation) lock(PlayerConfig::LockScreenOrientation());
    // Replace mode adds no marks of its own.
    if (mode_ != EMode::Replace) HideHighlightProps(false);
    // A stopped export leaves the player open: its slots show their pictures again.
    if (IsShown()) {
        for (auto* item : items_) item->SetPreviewTexture(false);
        if (MediaReplace && MediaReplace->Owner()->ActiveSelf()) MediaReplace->RefreshPreviews();
    }
    auto& project = Quorvel::OpenProject::Current();
    if (project.Context) project.Context->ForceHighResolution = false;
    if (project.Output) {
        project.Output->ResetRTRecursive(false);
        // The view is given the output's target again after the reset; otherwise it could keep
        // showing the old one.
        View->SetView(project.Output->RT);
    }
    MINIExportOverlay::Hide();
    if (const auto& exporter = AppServices::Get().Exporter()) exporter->Stop(save);
    // The render targets were made anew: playing again draws the picture into them.
    if (IsShown() && root_) PlayNode(curNode_ ? curNode_ : std::static_pointer_cast<Logic::Node>(root_));
}

// Frees the pictures of slots, items and the media strip, the thumbnail cache and the video
// layers' preview decoders. It runs before an export and on release; the slot data remains, so
// after a stopped export the pictures can be made again.
void UITP::ReleaseSlotPictures() {
    for (auto& [n, d] : datas_) d->Release();
    for (auto* item : items_) item->ClearPreview();
    if (MediaReplace) MediaReplace->ClearPreviews();
    thumbnails_.Clear();
    for (const auto& n : videos_)
        if (auto* video = dynamic_cast<Logic::NodeMediaVideo*>(n.get()); video && video->AssetPreview) {
            video->AssetPreview->Dispose();
            video->AssetPreview.reset();
        }
}

// Memory held by the slot pictures, counted at 4 bytes a pixel: a texture of 100 by 50 adds 20000.
std::size_t UITP::SlotPictureBytes() const {
    std::size_t bytes = thumbnails_.Bytes() + (MediaReplace ? MediaReplace->PreviewBytes() : 0);
    for (const auto& [n, d] : datas_)
        if (d->_tempTexture)
            bytes += static_cast<std::size_t>(d->_tempTexture->Width()) * d->_tempTexture->Height() * 4;
    // An item often shows the very texture its slot data holds. That one was counted in the loop
    // above, so only a different texture is added.
    for (const auto* item : items_)
        if (item->Preview->texture && !(item->Data && item->Data->_tempTexture == item->Preview->texture))
            bytes += static_cast<std::size_t>(item->Preview->texture->Width()) * item->Preview->texture->Height() * 4;
    return bytes;
}

// Video layers that currently hold a preview decoder; ReleaseSlotPictures brings this to zero.
int UITP::SlotDecoders() const {
    int n = 0;
    for (const auto& v : videos_)
        if (auto* video = dynamic_cast<Logic::NodeMediaVideo*>(v.get()); video && video->AssetPreview) ++n;
    return n;
}

// Frees what the opening built up. Pictures and marks go first because they reach into the layers,
// which are destroyed further down.
void UITP::Release() {
    ReleaseSlotPictures();
    DestroyNodeHighlightProps();
    // Only files the program made for itself go; picked files are the person's own.
    Project::FileManager::Main().CleanTempFiles();
    auto& project = Quorvel::OpenProject::Current();
    // In Replace mode the tree belongs to the editor and must survive. After a save root_ is
    // already null, so the tree handed to the new project is spared as well.
    if (mode_ != EMode::Replace && root_) {
        // Cleared only if it still points at this template, so another project opened meanwhile is
        // left alone.
        if (project.Root == root_) project.Root.reset();
        if (project.Output && project.Output->ChildList) project.Output->ChildList->clear();
        root_->Destroy();
        if (Audio()) Audio()->Release();
    }
    root_.reset();
    curFrame_.reset();
    MediaReplace->Dispose();
    Logic::Playback::ClearFrameCache();
}

// Closes without saving. A template is destroyed and the home screen comes back; in Replace mode
// the layer gets its former file back and the editor continues.
void UITP::Deactivate() {
    Owner()->SetActive(false);
    state_.Reset(kNone);
    Release();
    auto& project = Quorvel::OpenProject::Current();
    if (mode_ == EMode::Replace) {
        if (project.Context) project.Context->SetUIState(EUIState::Prop);
        // Has to come before replace_ is cleared, since it works on that layer.
        if (replacePicked_) PutReplacedBack();
        replace_.reset();
        ProjectConfig::Instance().UpdateResolution(false); // the editor's preview size again
        // The time line is rebuilt because the layer's range may have changed while the player was
        // open.
        if (UITimeBar* bar = UITimeBar::Instance(); bar && project.Context) bar->ResetTimeLine(project.Context->Node);
        return;
    }
    if (project.Context) project.Context->SetUIState(EUIState::Home);
    AppHooks::Get().ActivateHome();
    // If the home screen did not come up, the state must not stay at Home, so it falls back to the
    // editor's.
    if (project.Context && project.Context->IsHome() && !AppHooks::Get().HomeActive())
        project.Context->SetUIState(EUIState::Prop);
}

// A picked file that was not saved: the layer gets its own file, placement and keys back.
void UITP::PutReplacedBack() {
    replacePicked_ = false;
    if (!replace_) return;
    Project::FileManager::Main().Replace(std::static_pointer_cast<Logic::Node>(replace_), oriPath_);
    // Writes the saved values into the layer's existing time line instead of swapping the object,
    // so others holding it see them.
    if (oriTime_ && replace_->TimeLine) oriTime_->AssignTo(*replace_->TimeLine);
    const auto keys = replace_->GetAllKeyFrames(false, true);
    // Keys are matched by index, up to the shorter of the two lists. Only their x and y are
    // restored; pairs with a null side are left as they are.
    for (size_t i = 0; i < keys.size() && i < oriKeys_.size(); ++i)
        if (keys[i] && oriKeys_[i]) {
            keys[i]->x_ = oriKeys_[i]->X();
            keys[i]->y_ = oriKeys_[i]->Y();
        }
}

void UITP::Update() {
    // The second half of opening runs before the states, so playback it starts is handled in this
    // same update.
    if (waitingOpen_ && !Project::FileManager::Main().IsLoading()) CommonOpening();
    state_.Update();
    // Fetched after the states have run: a frame made there begins at once, and the states look at
    // its result on the next update.
    if (curFrame_) curFrame_->Fetch();
}

} // namespace Quorvel::UI
