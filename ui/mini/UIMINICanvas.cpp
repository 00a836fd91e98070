/*
 * Runs the one screen for playing, seeking, trimming and exporting a project's main layer. Install
 * routes project loading and parameter changes here; Activate takes over the main layer and shows
 * it, and Deactivate tears the project down. Times travel as fractions of the main layer's length:
 * SetMainNodeTime moves the layer and the root, NewFrame then makes a frame from the root's time,
 * and Update fetches it while the state machine waits for it to finish. Seek, Play and OnExport
 * work by resetting that machine. OnLayout shares the height between picture and controls.
 */
#include "ui/mini/UIMINICanvas.h"
#include "ui/mini/MINIExportOverlay.h"
#include "ui/mini/MINIOrientation.h"
#include "ui/kit/UILineContainer.h"
#include "ui/viewport/UISelectionBox.h"
#include "model/OpenProject.h"

#include "core/AppServices.h"
#include "ui/hooks/AppHooks.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/app/Time.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "media/audio/AudioSampler.h"
#include "media/export/Exporter.h"
#include "mini/MINIHooks.h"
#include "mini/MINITrim.h"
#include "mini/MINIUtils.h"
#include "mini/ProjectThumbnail.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PKeyFrame.h"
#include "model/playback/Frame.h"
#include "ops/OPManager.h"
#include "project/ExportStart.h"
#include "project/FileManager.h"
#include "project/ProjectHooks.h"
#include "ui/mini/PlayStates.h"
#include "ui/mini/UIMINIExposeEditor.h"
#include "ui/mini/UIMINIParamBottom.h"
#include "ui/mini/UIMINIParamUp.h"
#include "ui/mini/UIMINIPreview.h"
#include "ui/mini/UITP.h"
#include "ui/mini/UITemplateImporter.h"
#include "ui/kit/SafeInsets.h"
#include "ui/export/ExportStartChecks.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"

#include <filesystem>

namespace Quorvel::UI {

using namespace Engine::UI;
namespace fs = std::filesystem;

namespace {

// Empty until Instance() first makes the screen. Leaving the screen only hides it, so state from
// one project must be cleared by Activate and Deactivate.
Engine::Handle<UIMINICanvas> s_mini;

using namespace PlayStates;
// This screen's own state beside the shared ones: a sought frame is being made and no playback
// follows from it.
constexpr const char* kFetching = "_Fetching";
// Seconds of layer time per played frame, and also the least real time between two of them.
constexpr float kStep = 1.0f / UIMINICanvas::PlayFPS;

// Runs fn the given number of frames later, or at once when there is no main dispatcher. Callbacks
// must therefore cope both with running immediately and with a screen that was left in the
// meantime.
void Later(std::function<void()> fn, int frames) {
    if (auto* d = Quorvel::Dispatcher::Main()) d->Enqueue(std::move(fn), frames);
    else fn();
}

// Can be null, so callers test it before use.
Logic::AudioSampler* Audio() { return AppServices::Get().AudioSampler(); }

// A band of the screen: anchored across its width at the top, `height` high (resized later).
Engine::SceneObject* Band(Engine::SceneObject* parent, const std::string& name, const glm::vec4& colour) {
    Engine::SceneObject* o = CreateUiObject(name, parent);
    RectTransform* r = RectOf(o);
    r->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    r->SetPivot({0.5f, 1.0f});
    o->AddComponent<Image>()->color = colour;
    return o;
}

// Top counts downwards from the parent's upper edge. Since y grows upwards here, it is negated: a
// top of 64 puts the band at -64.
void PlaceBand(Engine::SceneObject* band, float top, float height) {
    RectTransform* r = RectOf(band);
    r->SetSizeDelta({0.0f, height});
    r->SetAnchoredPosition({0.0f, -top});
}

// True when file lies inside folder. Both paths are resolved first, so ".." parts and links can't
// mislead the comparison. For /p/media, the file /p/media/a.mp4 becomes a.mp4 and passes, while
// /p/media2/a.mp4 becomes ../media2/a.mp4 and is refused. An empty folder matches nothing.
bool UnderFolder(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec), d = fs::weakly_canonical(folder, ec);
    if (ec || d.empty()) return false;
    auto rel = f.lexically_relative(d);
    return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

} // namespace

// Doesn't make the screen, so the result is null before first use. Hooks that only update a screen
// use this one and do nothing without it.
UIMINICanvas* UIMINICanvas::Existing() { return s_mini.Get(); }

UIMINICanvas* UIMINICanvas::Instance() {
    return ShellWidgets::LazyScreen(s_mini, "UIMINI", SortingOrder,
                                    [](Engine::SceneObject* root, UIMINICanvas* screen) {
                                        screen->Canvas = root->GetComponent<Engine::UI::Canvas>();
                                        MINIOrientation::FitScaler(root);
                                        screen->Build();
                                    });
}

// Builds the widgets once. The heights of Up, Bottom and ParamUP are left open here, because
// OnLayout works them out whenever the controls or the window change.
void UIMINICanvas::Build() {
    ShellWidgets::Panel(Owner(), "Bkg", ShellColors::Bkg());
    // Everything else keeps clear of the safe area's top and bottom.
    Engine::SceneObject* root = Frame = ShellWidgets::ScreenFrame(Owner(), SafeInsets::kTop | SafeInsets::kBottom);
    // Top row: back, title, export.
    Engine::SceneObject* top = Band(root, "Top", ShellColors::Bar());
    PlaceBand(top, 0.0f, TopHeight);
    BackButton = ShellWidgets::IconButton(top, "Back", "SVG/back", 48.0f, [this] { Deactivate(); });
    ShellWidgets::PlaceH(BackButton->Owner(), 8.0f, 48.0f, 48.0f);
    Title = ShellWidgets::Text(top, "Title", "", 20.0f, HAlign::Center);
    // Keeps the title clear of its neighbours: Back ends at 8 + 48 = 56 of the 80 on the left, and
    // Export takes 12 + 160 = 172 of the 200 on the right.
    RectOf(Title->Owner())->StretchToParent({80.0f, 0.0f}, {-200.0f, 0.0f});
    // A file of the same name (an earlier export, or the template video itself) is replaced only
    // after the person says so, as on the export screen.
    ExportButton = ShellWidgets::TextButton(top, "Export", Extension::LocString("_export"),
                                            [this] { ExportStartChecks::ConfirmReplace([this] { OnExport(); }); });
    ShellWidgets::PlaceH(ExportButton->Owner(), -12.0f, 160.0f, 44.0f);
    // The picture.
    Up = CreateUiObject("Up", root);
    RectTransform* ur = RectOf(Up);
    // Hangs from the top, so OnLayout can place it under the top row and change only its height.
    ur->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    ur->SetPivot({0.5f, 1.0f});
    View = UIViewContainer::Create(Up);
    RectOf(View->Owner())->StretchToParent();
    Viewport = View->Viewport;
    // The tools' guide lines: screen-space lines of this canvas, kept inside the picture.
    Engine::SceneObject* lines = CreateUiObject("LineContainerFull", Up);
    RectOf(lines)->StretchToParent();
    lines->AddComponent<UILineContainer>();
    lines->AddComponent<RectMask2D>();
    View->LineContainer = lines;
    // The controls.
    Bottom = CreateUiObject("Bottom", root);
    // Stands on the bottom edge and grows upwards. From bottom to top it holds the parameter bar,
    // the time bar and ParamUP, the same three heights GetBottomHeight adds up.
    RectTransform* br = RectOf(Bottom);
    br->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    br->SetPivot({0.5f, 0.0f});
    // Made before the parameter bar, which takes it as an argument.
    ParamUP = UIMINIParamUp::Create(Bottom);
    RectTransform* pu = RectOf(ParamUP->Owner());
    pu->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    pu->SetPivot({0.5f, 1.0f});
    ParamBottom = UIMINIParamBottom::Create(Bottom, ParamUP);
    RectTransform* pb = RectOf(ParamBottom->Owner());
    pb->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    pb->SetPivot({0.5f, 0.0f});
    pb->SetSizeDelta({0.0f, UIMINIParamBottom::Height});
    // Lets the parameter bar ask for a new split of the height, for example when ParamUP grows or
    // shrinks.
    ParamBottom->OnLayoutChanged = [this] { OnLayout(); };
    TimeBar = CreateUiObject("TimeBar", Bottom);
    RectTransform* tb = RectOf(TimeBar);
    tb->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    tb->SetPivot({0.5f, 0.0f});
    // The extra 20 is the margin of 10 above and below the preview strip, which so keeps exactly
    // its own height.
    tb->SetSizeDelta({0.0f, UIMINIPreview::Height + 20.0f});
    tb->SetAnchoredPosition({0.0f, UIMINIParamBottom::Height});
    TimeBar->AddComponent<Image>()->color = ShellColors::Pane();
    Button* play = ShellWidgets::IconButton(TimeBar, "Play", "SVG/play", 72.0f, [this] { Play(); });
    ShellWidgets::PlaceH(play->Owner(), 12.0f, 72.0f, 72.0f);
    PlayIcon = play->Owner()->FindChild("Icon")->GetComponent<Image>();
    Preview = UIMINIPreview::Create(TimeBar);
    // Starts at 100 because the play button covers 12 to 84.
    RectOf(Preview->Owner())->StretchToParent({100.0f, 10.0f}, {-16.0f, -10.0f});
    Preview->Seek = [this](float p) { Seek(p); };
    // After a trim the keyframes are worked out again from the copies taken in Activate.
    Preview->Trimmed = [this] { KeepKeyFrameTime(); };
    RegisterStates();
}

// Fills the application's hooks. Apart from ActivateMINI, which makes the screen when needed,
// those that reach this screen look it up at call time, so this can run before the screen exists.
void UIMINICanvas::Install() {
    Project::ProjectHooks::Get().ActivateMINI = [](const std::shared_ptr<Logic::Node>& root) {
        Instance()->Activate(root);
    };
    // The template player previews at its own reduced scale (an export forces the full one).
    Config::Hooks().TPDownSampleFactor = [] { return UITP::DownSampleFactor; };
    // The render size and frame rate follow the media MINI shows.
    Config::Hooks().MiniSelection = [] {
        // Stays at its defaults when there is no context, no node, a video without its asset, or
        // an image with another name or no texture yet.
        Config::Host::MiniMedia m;
        auto ctx = OpenProject::Current().Context;
        auto node = ctx ? ctx->Node : nullptr;
        if (auto* video = dynamic_cast<Logic::NodeMediaVideo*>(node.get()); video && video->AssetVideo) {
            m.kind = Config::Host::MiniMedia::Kind::Video;
            m.width = video->AssetVideo->Width;
            m.height = video->AssetVideo->Height;
            // Rotation is handed over separately; width and height are given unswapped even for a
            // turned video.
            m.rotation = video->AssetVideo->Rotation;
        } else if (auto* image = dynamic_cast<Logic::NodeMediaImage*>(node.get());
                   image && image->AssetImage && image->AssetImage->GetTexture() &&
                   (image->Name == "rain" || image->Name == "particulate")) {
            m.kind = Config::Host::MiniMedia::Kind::Image;
            m.width = image->AssetImage->GetTexture()->Width();
            m.height = image->AssetImage->GetTexture()->Height();
        }
        return m;
    };
    auto& hooks = MINI::MINIHooks::Get();
    hooks.OnSetParam = [](Data::BaseParam& bp, const Data::ParamSetResult& result) {
        if (UIMINICanvas* m = Existing(); m && m->ParamUP) m->ParamUP->OnSetParam(bp, result);
    };
    hooks.ResetUI = [] {
        if (UIMINICanvas* m = Existing()) m->ResetUI();
    };
    hooks.OpenExposePanel = [](const std::shared_ptr<Data::BaseParam>& bp) {
        UIMINIExposeEditor::Instance()->Activate(bp);
    };
    hooks.ImportTemplate = [] { UITemplateImporter::PickAndImport(UITemplateImporter::EMode::Import); };
    hooks.OpenTemplateVideo = [](const std::string& video) {
        UITemplateImporter::Instance()->Activate(video, UITemplateImporter::EMode::New);
    };
    hooks.ReplaceMedia = [](const std::shared_ptr<Logic::NodeMedia>& layer) { UITP::OpenReplace(layer); };
    hooks.SetPreviewIndicator = [](float p) {
        if (UIMINICanvas* m = Existing(); m && m->Preview) m->Preview->SetIndicatorPos(p);
    };
    // An orientation change re-lays the screen that shows: the MINI screen or the player, never
    // the editor behind them.
    AppHooks::Get().RelayoutMINI = [] {
        const auto& ctx = OpenProject::Current().Context;
        if (ctx && ctx->IsTP()) {
            if (UITP* tp = UITP::Existing()) tp->SetLayout();
        } else if (UIMINICanvas* m = Existing()) {
            m->OnLayout();
        }
    };
}

bool UIMINICanvas::OpenProject(const std::string& folder) {
    // Makes the screen before the load, so hooks that look for an existing one already find it
    // while the project comes in.
    Instance();
    return Project::FileManager::Main().LoadProjectByDir(folder, Project::ELoadMode::CreateMini);
}

bool UIMINICanvas::IsShown() const { return Owner()->ActiveSelf(); }

// Each state's function returns the name of the next state, and returning its own name means
// waiting for another update. None of them blocks: they look at the frame or the exporter and come
// back later.
void UIMINICanvas::RegisterStates() {
    state_.RegisterState(kNone, [](StateProcess&) { return std::string(kNone); });
    state_.RegisterState(kFetching, [this](StateProcess& s) -> std::string {
        if (!curFrame_) return kNone;
        // The frame is finished by the Fetch calls in Update, so this only polls.
        if (curFrame_->State != Logic::Frame::EState::Finished) return kFetching;
        KeepThumbnail();
        // A seek came in while this frame was being made. Only the latest one was kept, and it
        // gets its frame now.
        if (next_ >= 0.0f) {
            SetMainNodeTime(next_);
            next_ = -1.0f;
            NewFrame();
            s.Reset(kFetching);
        }
        next_ = -1.0f;
        return kNone;
    });
    state_.RegisterState(kWaitToPlay, [this](StateProcess&) -> std::string {
        // A frame already under way is let finish first, because it may still be the one that
        // writes the thumbnail.
        if (curFrame_ && curFrame_->State != Logic::Frame::EState::Finished) return kWaitToPlay;
        if (!main_) return kNone;
        if (curFrame_) KeepThumbnail();
        const float local = main_->LocalTime, d = main_->GetTimeLineDuration();
        // Outside the kept range, playback starts at its beginning, even if a seek is waiting.
        // With a range of 2 to 6 in a layer of 10, a local time of 6 counts as outside and
        // restarts at 2 / 10 = 0.2. Inside the range, a waiting seek decides the start.
        if (local < main_->GetTimeLineStart() || local >= main_->GetTimeLineEnd())
            SetMainNodeTime(d > 0.0f ? main_->GetTimeLineStart() / d : 0.0f);
        else if (next_ >= 0.0f) SetMainNodeTime(next_);
        next_ = -1.0f;
        NewFrame();
        // The clock starts with the first frame and the sound, so time spent waiting isn't counted
        // as playback.
        lastPlayTime_ = RealTime();
        if (Audio()) Audio()->Play(*main_, false);
        return kPlaying;
    });
    state_.RegisterState(kPlaying, [this](StateProcess&) -> std::string {
        if (!curFrame_ || !OpenProject::Current().Root || !main_) return kNone;
        // Goes on only when the current frame is finished and a full step of real time has passed,
        // whichever comes later.
        if (curFrame_->State != Logic::Frame::EState::Finished || RealTime() - lastPlayTime_ < kStep) return kPlaying;
        // Every frame is shown: a slow machine plays late rather than skipping.
        lastPlayTime_ += kStep;
        const float local = main_->LocalTime, d = main_->GetTimeLineDuration();
        // The end is exclusive: a step that would reach it ends playback instead. The last frame
        // shown therefore lies within one step before the end, and the time stays there.
        if (main_->GetTimeLineEnd() <= local + kStep) {
            tarMorph_ = 1.0f;
            if (Audio()) Audio()->Stop();
            return kNone;
        }
        SetMainNodeTime(d > 0.0f ? (local + kStep) / d : 0.0f);
        NewFrame();
        RefreshTool();
        if (Preview) Preview->SetIndicatorPos(main_->GetLocalTimeP());
        return kPlaying;
    });
    state_.RegisterState(kExporting, [this](StateProcess&) -> std::string {
        auto& exporter = AppServices::Get().Exporter();
        // Follows the exporter until it stops by itself; cancelling goes through the overlay's
        // callback to the same StopExport.
        if (exporter && exporter->Exporting()) {
            if (Config::Hooks().LoadingProgress)
                Config::Hooks().LoadingProgress(Extension::LocString("_exporting"), 1, 1, exporter->Process());
            return kExporting;
        }
        StopExport();
        return kNone;
    });
    state_.Reset(kNone);
}

// The frame is made from the root's current time, so SetMainNodeTime has to come first. Without a
// project there is no frame, and the states treat that as nothing to wait for.
void UIMINICanvas::NewFrame() {
    auto root = OpenProject::Current().Root;
    curFrame_ = root ? std::make_shared<Logic::Frame>(root->GetCurFrame(), root) : nullptr;
}

// Called once a frame has finished, so there is a picture to write. The flag goes up before the
// attempt, so one activation tries only once.
void UIMINICanvas::KeepThumbnail() {
    if (thumbnailKept_) return;
    thumbnailKept_ = true;
    if (auto root = OpenProject::Current().Root) MINI::ProjectThumbnail::WriteIfMissing(*root);
}

void UIMINICanvas::Activate(const std::shared_ptr<Logic::Node>& root) {
    thumbnailKept_ = false;
    if (Config::Hooks().LoadingFadeOut) Config::Hooks().LoadingFadeOut(0.25f);
    // Without a main layer there is nothing to show or play, and the screen closes again through
    // the full Deactivate.
    main_ = root ? root->GetMainMININode() : nullptr;
    if (!main_) {
        Engine::Log::Warning("MINI: the project has no main layer");
        Deactivate();
        return;
    }
    auto& project = OpenProject::Current();
    exposed_ = project.Root ? MINI::MINIUtils::ExposedParams(*project.Root) : MINI::MINIUtils::ExposedParams(*root);
    // A copy, not a shared pointer to the live one: trimming changes the layer's time line, and
    // KeepKeyFrameTime needs the range as it was on entry.
    oriTimeLine_ = std::make_shared<Data::DataTimeLine>(*main_->TimeLine);
    RetrieveKeyframes();
    oriKeyFrames_.clear();
    // Clones in the same order as keyFrames_, since the two lists are handed over side by side.
    // Sorting or filtering one alone would break the pairing.
    for (const auto& k : keyFrames_) oriKeyFrames_.push_back(k->Clone());
    auto setting = root->GetProp<Data::DataProjectSetting>();
    Title->SetText(setting ? Extension::LocString(setting->ProjectName) : "");
    if (!project.Context) project.Context = std::make_shared<Context>();
    auto& ctx = *project.Context;
    // The MiniSelection hook reads the media size from this node, so it is set before the frame
    // rate and resolutions below are reset.
    ctx.Node = main_;
    if (auto* video = dynamic_cast<Logic::NodeMediaVideo*>(main_.get())) {
        // The video's own rate, or 30 without an asset. Optical flow with frame mixing overrides
        // it: a 24 fps clip then runs at 60.
        ctx.MINIFPS = video->AssetVideo ? video->AssetVideo->FPS : 30.0f;
        if (video->TimeInterp == Logic::NodeMediaVideo::ETimeInterpolation::OpticalFlow &&
            video->OFUsage == Logic::EOpticalFlowUsage::FrameMix)
            ctx.MINIFPS = 60.0f;
    }
    if (project.Output) {
        auto group = std::dynamic_pointer_cast<Logic::NodeGroup>(root);
        // The output keeps its children between projects, so the former ones go before this root
        // is added.
        if (project.Output->ChildList) project.Output->ChildList->clear();
        project.Output->AddChild(root);
    }
    ctx.SetUIState(EUIState::MINI);
    ProjectConfig::Instance().FPSCahced = -1.0f;
    // The editor's canvas stays behind: MINI owns the screen.
    if (UICanvasApp* editor = UICanvasApp::Instance(); editor && editor->IsShown()) editor->Owner()->SetActive(false);
    Owner()->SetActive(true);
    if (Audio()) Audio()->ResetSpectrumContext();
    // Drops a seek left waiting by the previous project.
    next_ = -1.0f;
    if (project.Output) {
        // Render targets and prop resolutions are reset before SetView, which is given the
        // output's target.
        project.Output->ResetRTRecursive(false);
        std::vector<std::shared_ptr<Data::NData>> props;
        project.Output->GeAllProps(props);
        for (auto& p : props)
            if (p) p->ResetResolution();
        // The editor's zoom and pan sit in the output group's transform: MINI starts unzoomed.
        Viewport->ResetZoomOffset();
        Viewport->SetView(project.Output->RT);
    }
    RefreshTool();
    Later(
        [this] {
            // The person may have left during the ten frames of delay.
            if (!IsShown()) return;
            Viewport->Reset();
            // Makes the opening frame at the layer's start, with the viewport already fitted.
            Seek(0.0f);
        },
        10);
    ParamBottom->Init(exposed_);
    ParamBottom->Activate();
    ParamUP->Deactivate();
    ParamUP->Owner()->SetActive(false);
    // Comes after ParamUP was emptied and hidden, because the layout reads its height.
    OnLayout();
    Preview->Activate(main_);
    // Both at 1, so the play icon shows without a fade from an earlier playback.
    curMorph_ = tarMorph_ = 1.0f;
}

// Leaves the screen and gives up the project. Hiding comes first, so IsShown is false for delayed
// callbacks and RefreshTool does nothing during the teardown.
void UIMINICanvas::Deactivate() {
    Owner()->SetActive(false);
    if (ParamUP) ParamUP->Deactivate();
    if (View) View->DeactivateTool();
    StopPlay();
    if (Preview) Preview->Deactivate();
    // Needs the main layer and the project's settings, so it must run before the root is destroyed
    // and main_ is cleared.
    DeletePickedAsset();
    auto& project = OpenProject::Current();
    if (project.Root) project.Root->Destroy();
    if (project.Output && project.Output->ChildList) project.Output->ChildList->clear();
    if (Audio()) Audio()->Release();
    // The steps belong to the project that just closed and must not be undone or redone in the
    // next one.
    Ops::OPManager::Main().ClearRedoStack();
    Ops::OPManager::Main().ClearUndoStack();
    project.Root.reset();
    curFrame_.reset();
    main_.reset();
    exposed_.clear();
    if (project.Context) {
        // The context itself lives on for the next Activate; only its hold on the layer is
        // released.
        project.Context->Node.reset();
        project.Context->SetUIState(EUIState::Home);
    }
    ProjectConfig::Instance().FPSCahced = -1.0f;
    // Home, or while there is no home screen, a new project in the editor.
    AppHooks::Get().ActivateHome();
    if (project.Context && project.Context->IsHome() && !AppHooks::Get().HomeActive())
        project.Context->SetUIState(EUIState::Prop);
}

// Works as a toggle. Pressed during a fetch, it keeps the frame under way and a waiting seek,
// which _WaitToPlay then takes up.
void UIMINICanvas::Play() {
    if (IsPlaying()) {
        StopPlay();
        return;
    }
    state_.Reset(kWaitToPlay);
    // Moves the icon towards pause at once, before the first frame is ready.
    tarMorph_ = 0.0f;
}

void UIMINICanvas::StopPlay() {
    tarMorph_ = 1.0f;
    if (Audio()) Audio()->Stop();
    state_.Reset(kNone);
}

// Waiting counts as playing, so a second press cancels a start that is still waiting for its
// frame.
bool UIMINICanvas::IsPlaying() const {
    const auto& s = state_.CurrentState();
    return s == kPlaying || s == kWaitToPlay;
}

// Takes a fraction of the main layer's length. Only one frame is fetched at a time and one later
// position remembered: seeks to 0.2, 0.5 and 0.7 during the first fetch make 0.2 and 0.7 and skip
// 0.5, so dragging doesn't pile up frames. Outside a fetch, a seek also ends playback and its
// sound.
void UIMINICanvas::Seek(float p) {
    if (state_.CurrentState() == kFetching) {
        next_ = p;
        return;
    }
    SetMainNodeTime(p);
    NewFrame();
    state_.Reset(kFetching);
    tarMorph_ = 1.0f;
    if (Audio()) Audio()->Stop();
    RefreshTool();
}

// Moves both clocks, since the layer and the root have their own lengths. For a layer of 10, p =
// 0.5 gives a local time of 5; if that is 7 in world time and the root lasts 20, the root goes to
// 7 / 20 = 0.35. A root without length goes to 0.
void UIMINICanvas::SetMainNodeTime(float p) {
    auto root = OpenProject::Current().Root;
    if (!main_ || !root) return;
    main_->SetLocalTimeP(p);
    const float world = main_->ToWorldTime(main_->LocalTime, true);
    const float d = root->GetTimeLineDuration();
    root->SetLocalTimeP(d > 0.0f ? world / d : 0.0f);
}

void UIMINICanvas::OnExport() {
    StopPlay();
    Later(
        [this] {
            if (Preview) Preview->ReleasePreview();
        },
        2);
    // The main layer's kept span.
    Logic::ExportRequest request;
    request.span = main_;
    // If the start fails, no overlay appears and the machine stays in _None, where StopPlay left
    // it.
    if (!Project::ExportStart::Start(request).started) {
        Engine::Log::Error("MINI: the export could not start");
        return;
    }
    state_.Reset(kExporting);
    MINIExportOverlay::Show([this] { StopExport(); });
}

// Serves both the overlay's cancel and an export that ended by itself. The seek is skipped when
// the screen is hidden, or when the layer is gone or has no length to divide by.
void UIMINICanvas::StopExport() {
    state_.Reset(kNone);
    MINIExportOverlay::Hide();
    if (const auto& exporter = AppServices::Get().Exporter()) exporter->Stop(false);
    // The export left the picture at its own last frame: the kept start shows again.
    if (IsShown() && main_ && main_->TimeLine && main_->TimeLine->Duration > 0.0f) {
        const float start = main_->TimeLine->Start / main_->TimeLine->Duration;
        Seek(start);
        if (Preview) Preview->SetIndicatorPos(start);
    }
}

void UIMINICanvas::ResetUI() {
    if (ParamUP) ParamUP->ResetUI();
    if (ParamBottom) ParamBottom->ResetUI();
}

void UIMINICanvas::RefreshTool() {
    if (View && IsShown()) View->RefreshTool(-1.0f);
}

// Keeps pointers to the layer's live keyframes, so later changes to their times reach the layer
// itself.
void UIMINICanvas::RetrieveKeyframes() {
    keyFrames_ = main_ ? main_->GetAllKeyFrames(true, true) : std::vector<std::shared_ptr<Data::PKeyFrame>>{};
}

// Works from the copies made on entry and the current range, not from the last trim, so repeated
// trims don't add up their errors.
void UIMINICanvas::KeepKeyFrameTime() {
    if (main_ && oriTimeLine_)
        MINI::MINITrim::KeepKeyFrameTime(keyFrames_, oriKeyFrames_, *oriTimeLine_, *main_->TimeLine);
}

void UIMINICanvas::DeletePickedAsset() {
    // Only the copy made in the project's media folder goes; a file anywhere else is the
    // person's own and stays.
    auto* media = dynamic_cast<Logic::NodeMedia*>(main_.get());
    auto root = OpenProject::Current().Root;
    auto setting = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    // A main layer that isn't media, or a project without settings, has no copy to delete.
    if (!media || !setting) return;
    const fs::path file = media->GetAssetPath();
    if (file.empty() || !UnderFolder(file, fs::path(setting->ProjectPath()) / Env::LocalMediaFolderName)) return;
    std::error_code ec;
    // A failed removal is ignored, so a missing or locked file doesn't keep the person from
    // leaving.
    fs::remove(file, ec);
}

float UIMINICanvas::GetBottomHeight() {
    return RectOf(TimeBar)->Rect().height + UIMINIParamBottom::Height + ParamUP->GetLayoutHeight();
}

// The controls get the height they ask for and the picture the rest, but at least 60. If controls
// and top row take 950 of 1000, the picture still gets 60 and overlaps the controls by 10.
void UIMINICanvas::OnLayout() {
    const float bottom = GetBottomHeight();
    const float canvasHeight = RectOf(Frame)->Rect().height;
    RectOf(Bottom)->SetSizeDelta({0.0f, bottom});
    RectTransform* up = RectOf(ParamUP->Owner());
    up->SetSizeDelta({0.0f, ParamUP->GetLayoutHeight()});
    RectTransform* view = RectOf(Up);
    view->SetAnchoredPosition({0.0f, -TopHeight});
    view->SetSizeDelta({0.0f, std::max(60.0f, canvasHeight - bottom - TopHeight)});
    Later(
        [this] {
            // Waits a frame, so the fit uses the region's new size. The corners and tools come
            // after the reset because they follow the picture's new place.
            if (!Viewport) return;
            // The picture fits the region it has now, and the tools follow it.
            Viewport->Reset();
            Viewport->RefreshCorners();
            RefreshTool();
            // Only a box that already exists is told; the layout doesn't make one.
            if (UISelectionBox* box = View->SelectionBoxMade()) box->OnOrientationChanged();
        },
        1);
    Engine::UI::Canvas::MarkDirty();
}

void UIMINICanvas::Update() {
    // The canvas takes its size a frame after it shows, and again when the window or the insets change.
    if (const float h = RectOf(Frame)->Rect().height; h > 0.0f && h != laidOutHeight_) {
        laidOutHeight_ = h;
        OnLayout();
    }
    auto& exporter = AppServices::Get().Exporter();
    if (exporter && exporter->Exporting()) {
        // Holds the play icon while an export runs.
        curMorph_ = 1.0f;
    } else if (curMorph_ != tarMorph_) {
        // A full change takes 0.2 seconds, and the icon flips halfway, after about 0.1. The limits
        // in min and max make the value land exactly on its target, which ends the movement.
        const float step = 5.0f * Engine::Time::DeltaTime();
        curMorph_ = curMorph_ < tarMorph_ ? std::min(tarMorph_, curMorph_ + step)
                                          : std::max(tarMorph_, curMorph_ - step);
    }
    const bool playShown = curMorph_ > 0.5f;
    // The icon is set only when it changes, not in every update.
    if (PlayIcon && playShown != playShown_) {
        playShown_ = playShown;
        PlayIcon->SetIcon(playShown ? "SVG/play" : "SVG/pause");
    }
    // The states run before the fetch, so a frame they have just made is fetched in the same
    // update, and its result is seen in the next.
    state_.Update();
    if (curFrame_) curFrame_->Fetch();
}

} // namespace Quorvel::UI
