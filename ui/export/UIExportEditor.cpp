/*
 * Builds the export screen and turns its buttons into calls on the process's one exporter.
 * CreateRegion makes the hidden widget tree, Activate puts the editor in the export state and
 * slides the screen in, and Deactivate takes that back. The start button runs through OnExport,
 * which asks what must be asked first, to _OnExport, which starts, pauses or continues by the
 * exporter's state. The screen keeps no export state of its own: Update polls the exporter each
 * frame while the screen is shown, and the cover over the settings list marks an export whose end
 * has not been handled yet.
 */
#include "ui/export/UIExportEditor.h"

#include "core/AppServices.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/Logger.h"
#include "core/PlayerConfig.h"
#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "project/ExportStart.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "ui/export/ExportStartChecks.h"
#include "ui/export/UIExportParams.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/props/UIPropContainer.h"
#include "ui/kit/UIStyle.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/ModalStack.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "vision/tracking/SFMUpdater.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/params/GroupParam.h"

#include <cmath>
#include <cstdio>

namespace Quorvel::UI {
namespace {

using Engine::SceneObject;
using Engine::UI::RectOf;
using namespace ShellWidgets;
using Engine::UI::Image;

// Named in CreateRegion and again in OnCreated. Callbacks that may run late take handles of their
// own and test them, since the screen can be gone by then.
Engine::Handle<UIExportEditor> g_editor;

constexpr float kControls = 170.0f; // the band of buttons and progress under the list

// The process's exporter, which the application makes.
const std::shared_ptr<Logic::Exporter>& Shared() { return AppServices::Get().Exporter(); }

// A missing exporter reads as stopped and as not running, so callers need no null test of their
// own. "Not stopped" covers a paused export too: code that must not lose a half-made file asks
// this one, not ExporterRunning.
bool ExporterStopped() { return !Shared() || Shared()->Stopped(); }
bool ExporterRunning() { return Shared() && Shared()->Exporting(); }

// Escape leaves the screen as the back arrow does, but never cuts an export in progress or
// paused short (leaving drops its file): then it keeps the screen, and waits for the next Escape.
void BackOnEscape(UIExportEditor* screen) {
    ModalStack::PushDeclinable(screen, [h = Engine::Handle<UIExportEditor>(screen)] {
        UIExportEditor* e = h.Get();
        // A screen that is gone or already hidden has nothing to leave, so its entry answers true
        // and does not hold up Escape.
        if (!e || !e->Shown()) return true;
        if (!ExporterStopped()) return false;
        e->OnBack();
        return true;
    });
}

// The output and root targets cleared to empty in one batch.
void ClearOutputTargets() {
    auto& project = OpenProject::Current();
    // Both targets and the shared command buffer must be there, or neither target is cleared.
    if (!project.Output || !project.Output->RT || !project.Root || !project.Root->RT ||
        !Renderer::RenderManager::SharedCommandBuffer)
        return;
    Renderer::RenderManager::BeginRender();
    Renderer::RenderCommand::Clear(project.Output->RT);
    Renderer::RenderCommand::Clear(project.Root->RT);
    Renderer::RenderManager::EndRender();
}

// The reset comes first because it can make the targets anew: a clear before it would go to the
// old ones and leave the new ones with undefined content. `highres` is true around an export and
// false on leaving the screen.
void ResetOutputTargets(bool highres) {
    if (auto& output = OpenProject::Current().Output) output->ResetRTRecursive(highres);
    ClearOutputTargets();
}

// Null without a canvas app; the folder chooser is then given no parent.
SceneObject* ChooserParent() {
    UICanvasApp* app = UICanvasApp::Instance();
    return app ? app->Owner() : nullptr;
}

} // namespace

UIExportEditor* UIExportEditor::Instance() { return g_editor.Get(); }

std::string UIExportEditor::Time2Str(double seconds) {
    // Has to come before the cast: turning a NaN or an infinity into an integer is undefined. So
    // those give the unknown text too, not just negative times.
    if (seconds < 0.0 || !std::isfinite(seconds)) return "??:??:??";
    const long long whole = static_cast<long long>(std::floor(seconds));
    char text[32];
    // 3725.9 s is cut to 3725: 3725 / 3600 = 1, 3725 / 60 % 60 = 62 % 60 = 2, 3725 % 60 = 5,
    // giving "01:02:05". Hours are not wrapped and two digits are only the least width, so 360000
    // s gives "100:00:00".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

SceneObject* UIExportEditor::CreateRegion(SceneObject* parent) {
    SceneObject* root = Engine::UI::CreateUiObject("ExportScreen", parent);
    RectOf(root)->StretchToParent();
    auto* e = root->AddComponent<UIExportEditor>();
    g_editor = e; // a pane built hidden (portrait while in landscape) wakes its widgets later
    e->Bkg = Img(root, "Bkg", ShellColors::Bkg(), true);
    RectOf(e->Bkg->Owner())->StretchToParent();

    SceneObject* list = Child(root, "List");
    // Stretched over the screen, then made 170 shorter and moved up by half of that, which lifts
    // the bottom edge and leaves the top where it was. On a screen 800 high the list is 630 high
    // and spans 170 to 800, just above the band of controls.
    Place(list, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, kControls / 2}, {0, -kControls});
    e->Params = UIExportParams::Create(list);
    // Created after the list so that it lies over the rows. As a child of the list's region it
    // leaves the controls band free, so pause and stop can still be pressed while it is up.
    e->Blocker = Img(list, "Blocker", glm::vec4(0.0f, 0.0f, 0.0f, 0.45f), true);
    RectOf(e->Blocker->Owner())->StretchToParent();
    e->Blocker->Owner()->SetActive(false);

    SceneObject* controls = Child(root, "Controls");
    Place(controls, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, kControls});
    e->ProgressBar = Engine::UI::UiControls::CreateSlider(controls, "ProgressBar", 0.0f, 1.0f);
    Place(e->ProgressBar->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-60, 22});
    // A display only: no handle, and pointer hits pass through.
    e->ProgressBar->handleRect->Owner()->SetActive(false);
    for (Image* image : e->ProgressBar->Owner()->GetComponentsInChildren<Image>(true)) image->raycastTarget = false;
    e->ProgressBar->Owner()->SetActive(false);
    e->TimeUsed = Caption(controls, "TimeUsed", kSmall);
    Place(e->TimeUsed->Owner(), {0, 1}, {0.5f, 1}, {0, 1}, {30, -48}, {-30, 28});
    e->TimeLeft = Caption(controls, "TimeLeft", kSmall, Engine::UI::HAlign::Right);
    Place(e->TimeLeft->Owner(), {0.5f, 1}, {1, 1}, {1, 1}, {-30, -48}, {-30, 28});
    UIExportEditor* self = e;
    // A running export goes straight to _OnExport, which pauses it; OnExport would first ask for a
    // folder if none were set. A paused or stopped one takes the full way through OnExport.
    SceneObject* start = IconAt(controls, "StartBtn", "SVG/play", {0.5f, 0}, {-50, 52}, 64, [self] {
        if (!ExporterRunning()) self->OnExport();
        else self->_OnExport();
    });
    e->ExportIcon = start->FindChild("Icon")->GetComponent<Image>();
    SceneObject* stop = IconAt(controls, "StopBtn", "SVG/close", {0.5f, 0}, {50, 52}, 56, [self] { self->OnStop(); });
    e->StopIcon = stop->FindChild("Icon")->GetComponent<Image>();
    root->SetActive(false);
    return root;
}

void UIExportEditor::OnCreated() {
    Widget::OnCreated();
    g_editor = this;
}

void UIExportEditor::OnDestroy() {
    // Only the screen that is still the current one clears the handle; otherwise destroying an old
    // region would make Instance() lose a newer one.
    if (g_editor.Get() == this) g_editor = nullptr;
}

bool UIExportEditor::Shown() const { return Owner()->ActiveSelf(); }

// Brings the editor into the export state. The UI state and the high-resolution flag are set
// before UpdateResolution, because the render size follows from them. What is changed here on the
// tool bar, the status bar and the device rotation must have its counterpart in Deactivate.
void UIExportEditor::Activate() {
    auto& project = OpenProject::Current();
    if (project.Context) {
        project.Context->SetUIState(EUIState::Export);
        project.Context->ForceHighResolution = true;
    }
    UICanvasApp* app = UICanvasApp::Instance();
    UIViewContainer* view = app ? app->View() : nullptr;
    if (view && view->Viewport) view->Viewport->ResetZoomOffset();
    if (project.FetchMgr) {
        project.FetchMgr->StopPlaying(false);
        project.FetchMgr->Clear();
    }
    // Texts and shapes now lay out for the export size: the targets follow, or a picture drawn
    // again on this screen (after a settings change) shows them scaled into a corner.
    ProjectConfig::Instance().UpdateResolution(false);
    // Locked whatever the user's own setting says; Deactivate puts that setting back.
    AppServices::Get().LockDeviceRotation(true);
    if (app && app->Bkg) app->Bkg->color = UIStyle::Instance().Bkg(0);
    Logic::SFMUpdater::Main().Release(true);
    if (app && app->ToolBar) app->ToolBar->SetExport(true);
    if (app && app->Status) {
        if (app->Status->UndoIcon) app->Status->UndoIcon->Owner()->SetActive(false);
        if (app->Status->RedoIcon) app->Status->RedoIcon->Owner()->SetActive(false);
    }
    // The cover can be left up from the last visit: leaving without the slide hides the screen at
    // once, and Update, which would lift it, does nothing while hidden. Left up, it would also
    // make Update announce the old export's result again.
    Blocker->Owner()->SetActive(false);
    Owner()->SetActive(true);
    BackOnEscape(this);
    if (Bkg) Bkg->color = UIStyle::Instance().Bkg(0);
    // The progress fill in the theme's colour.
    if (Image* fill = ProgressBar && ProgressBar->fillRect ? ProgressBar->fillRect->Owner()->GetComponent<Image>()
                                                           : nullptr)
        fill->color = UIStyle::Instance().FrameColor1();
    Params->Activate();
    Params->RefreshText();
    RefreshIcon();
    // The export is drawn at the export size from the root's unscaled picture.
    if (project.Root)
        if (auto transform = project.Root->GetProp<Data::DataTransform>(); transform && transform->Scale())
            transform->Scale()->Set(glm::vec2(1.0f), true);
    if (view) view->DeactivateTool();
    // The wait for the next refresh of the time labels starts afresh with each visit.
    elapsedTime_ = 0.0f;
    const float width = Rect()->Rect().width;
    // Comes in from one full width to the left. The property panel is switched off only at the end
    // of the slide, since it can be seen beside the moving screen until then.
    slide(-width, 0.0f, 0.0f, 1.0f, [] {
        if (UIPropContainer* props = UIPropContainer::Instance()) props->Owner()->SetActive(false);
        showFullScreenButton(false);
        if (UITipManager* tips = UITipManager::Existing()) tips->ShowTutorial(6);
    });
}

void UIExportEditor::showFullScreenButton(bool shown) {
    UICanvasApp* app = UICanvasApp::Instance();
    if (app && app->View() && app->View()->FullScreen) app->View()->FullScreen->Owner()->SetActive(shown);
}

// Leaves the screen and returns the editor to the property state. As in Activate, the state and
// the flag are set before UpdateResolution, here so that the size is the editing one again. The
// restoring is done at once; hiding the screen and resetting the layout wait for the slide, if
// there is one.
void UIExportEditor::Deactivate(bool doAnim) {
    auto& project = OpenProject::Current();
    // Taken off first, so that Escape can no longer reach a screen on its way out.
    ModalStack::Remove(this);
    ResetOutputTargets(false);
    UICanvasApp* app = UICanvasApp::Instance();
    if (app && app->ToolBar) app->ToolBar->SetExport(false);
    if (app && app->Status) {
        if (app->Status->UndoIcon) app->Status->UndoIcon->Owner()->SetActive(true);
        if (app->Status->RedoIcon) app->Status->RedoIcon->Owner()->SetActive(true);
    }
    AppServices::Get().LockDeviceRotation(PlayerConfig::LockScreenOrientation());
    if (project.Root) ProjectConfig::WatchProjectSettings(*project.Root);
    if (project.Context) {
        project.Context->SetUIState(EUIState::Prop);
        project.Context->ForceHighResolution = false;
    }
    ProjectConfig::Instance().UpdateResolution(false);
    if (UIPropContainer* props = UIPropContainer::Instance()) props->RefreshText();
    // Back to the layer the property panel shows: the clip chosen in the clip editor, if any.
    if (app && app->Status && project.Context) {
        const auto shown = project.Context->SubNode();
        app->Status->Activate(UIStatus::EType::Node, shown ? shown : project.Root);
    }
    // Leaving the screen cancels an export in progress or paused; its file is dropped.
    if (!ExporterStopped()) OnStop();
    // Switched on before the slide starts, so that the panel is already there as the screen
    // uncovers it.
    if (UIPropContainer* props = UIPropContainer::Instance()) props->Owner()->SetActive(true);
    // With the slide this runs SlideSeconds later, when the screen, the app or the project may
    // have changed, so each is looked up again and tested instead of captured.
    auto done = [self = Engine::Handle<UIExportEditor>(this)] {
        if (UIExportEditor* e = self.Get()) e->Owner()->SetActive(false);
        if (UICanvasApp* a = UICanvasApp::Instance()) {
            a->SetExportLayout(0.0f);
            showFullScreenButton(true);
            if (OpenProject::Current().Context) a->ResetUI(OpenProject::Current().Context, true);
        }
    };
    // slide() does this too, but the way without animation does not pass through it: an opening
    // slide still under way would go on moving the screen and at its end hide the property panel
    // again.
    Engine::Tweens::KillTarget(Owner());
    const float layout = app ? app->ExportLayout() : 0.0f;
    // Starts from where the screen and the layout stand now, not from the open position. Closed
    // halfway through opening at a width of 400, it goes from -200 to -400 and the layout from 0.5
    // to 0, without a jump.
    if (doAnim && Shown()) slide(Rect()->AnchoredPosition().x, -Rect()->Rect().width, layout, 0.0f, done);
    else done();
}

// One tween drives both the position and the layout, so they can't drift apart. Opening at a width
// of 400 with p = 0.25, x is -400 + 400 * 0.25 = -300 and the layout is 0.25. The tween's target
// is the owner object, which is how KillTarget finds it; a second slide thus replaces the first.
void UIExportEditor::slide(float from, float to, float layoutFrom, float layoutTo, std::function<void()> done) {
    Engine::Tweens::KillTarget(Owner());
    Engine::Handle<UIExportEditor> self(this);
    // Set at once, so that no frame shows the screen at its old place before the tween's first
    // step.
    Rect()->SetAnchoredPosition(glm::vec2(from, 0.0f));
    Engine::Tweens::To(0.0f, 1.0f, SlideSeconds,
                       [self, from, to, layoutFrom, layoutTo](float p) {
                           UIExportEditor* e = self.Get();
                           if (!e) return;
                           e->Rect()->SetAnchoredPosition(glm::vec2(from + (to - from) * p, 0.0f));
                           if (UICanvasApp* app = UICanvasApp::Instance())
                               app->SetExportLayout(layoutFrom + (layoutTo - layoutFrom) * p);
                           Engine::UI::Canvas::MarkDirty();
                       })
        ->SetTarget(Owner())
        ->OnComplete(std::move(done));
}

void UIExportEditor::OnExport() {
    if (Env::IsPC() && PlayerConfig::ExportLocation().empty()) {
        Engine::Handle<UIExportEditor> self(this);
        UIFileChooser::OpenFolder(ChooserParent(), Extension::LocString("_choose_export_location"),
                                  PlayerConfig::ExportLocation(), [self](std::vector<std::string> paths) {
                                      // Anything but exactly one non-empty path counts as no
                                      // choice, and the export is not started.
                                      if (paths.size() != 1 || paths[0].empty()) return;
                                      // Stored before the screen is looked up, so the choice is
                                      // kept even if the screen has gone meanwhile.
                                      PlayerConfig::SetExportLocation(paths[0]);
                                      UIExportEditor* e = self.Get();
                                      if (!e) return;
                                      e->Params->RefreshExportPath();
                                      // Runs the same method again: the folder is set now, so it
                                      // gets past the question to the checks below.
                                      e->OnExport();
                                  });
        return;
    }
    if (!ExporterStopped()) {
        _OnExport(); // pause or continue
        return;
    }
    Engine::Handle<UIExportEditor> self(this);
    // The callback may come after the user has left the screen, hence the second look at Shown():
    // an export must not start behind the editor.
    ExportStartChecks::ConfirmReplace([self] {
        if (UIExportEditor* e = self.Get(); e && e->Shown()) e->_OnExport();
    });
}

// Acts on the exporter's state: paused continues, stopped starts a new export, anything else
// pauses. The targets are made anew at high resolution before all three.
void UIExportEditor::_OnExport() {
    auto& project = OpenProject::Current();
    ResetOutputTargets(true);
    if (project.Context) project.Context->SetUIState(EUIState::Export);
    const auto& exporter = Shared();
    if (!ExporterStopped()) {
        // A pause or a continue made the targets anew: the viewport follows the export's new
        // picture, or it would keep the frame of the moment it paused.
        exporter->ShowExportView();
    }
    if (exporter && exporter->Paused()) {
        exporter->Continue();
    } else if (ExporterStopped()) {
        // Asked for before Start, so that a failure names the file as it was planned.
        const std::string planned = ExportStartChecks::PlannedOutput();
        const auto start = Project::ExportStart::Start({});
        // Flushed before the result is looked at, so the log of a failed start is written out as
        // well.
        Logger::Flush();
        if (!start.started) {
            // The list stays open so that another export location can be chosen.
            ExportStartChecks::ShowStartFailed(planned);
            RefreshIcon();
            return;
        }
        // A project that could not be saved does not hold back the export; the user is only told.
        if (start.saveFailed) UICanvasApp::ShowSaveFailed();
    } else {
        // The exporter can't be null here, because ExporterStopped() is true without one.
        exporter->Pause();
    }
    // Goes up for a start, a pause and a continue alike, so the settings stay covered while an
    // export is paused. A failed start has returned before this.
    Blocker->Owner()->SetActive(true);
    RefreshIcon();
}

// Does not lift the cover itself; Update does so once the exporter reports that it has stopped.
void UIExportEditor::OnStop() {
    if (Shared()) Shared()->Stop(false);
    RefreshIcon();
}

// Goes through the status bar's own back handling instead of calling Deactivate, so the button
// there and Escape take one path.
void UIExportEditor::OnBack() {
    if (UICanvasApp* app = UICanvasApp::Instance(); app && app->Status) app->Status->OnBack();
}

void UIExportEditor::RefreshText() {
    if (Shown()) Params->RefreshText();
}

void UIExportEditor::RefreshIcon() {
    const bool running = ExporterRunning();
    const bool stopped = ExporterStopped();
    const UIStyle& style = UIStyle::Instance();
    const glm::vec4 exportColor = running ? glm::vec4(1.0f) : style.PaletteColor(7);
    // The factor applies to alpha as well: (1, 0, 0, 1) becomes (0.5, 0, 0, 0.5), darker and half
    // transparent.
    const glm::vec4 stopColor = stopped ? style.PaletteColor(3) * 0.5f : style.PaletteColor(3);
    // Called every frame: the window is redrawn only when something changed.
    if (iconRunning_ == static_cast<int>(running) && ExportIcon->color == exportColor && StopIcon->color == stopColor &&
        ProgressBar->Owner()->ActiveSelf() == !stopped)
        return;
    iconRunning_ = static_cast<int>(running);
    ExportIcon->SetIcon(running ? "SVG/pause" : "SVG/play");
    ExportIcon->color = exportColor;
    StopIcon->color = stopColor;
    ProgressBar->Owner()->SetActive(!stopped);
    Engine::UI::Canvas::MarkDirty();
}

void UIExportEditor::Update() {
    if (!Shown()) return;
    // The bar is visible just while an export is not stopped (RefreshIcon sees to that), so it
    // serves as the test for having progress to show.
    if (const auto& exporter = Shared(); ProgressBar->Owner()->ActiveSelf() && exporter) {
        if (const float p = exporter->Process(); p != ProgressBar->Value()) {
            ProgressBar->SetValueWithoutNotify(p);
            Engine::UI::Canvas::MarkDirty();
        }
        elapsedTime_ += Engine::Time::DeltaTime();
        if (elapsedTime_ > 1.0f) {
            // The rest is dropped, not carried over: with frames of 0.4 s the labels change at 1.2
            // s and the count restarts from 0.
            elapsedTime_ = 0.0f;
            TimeUsed->SetText(Extension::LocString("_time_used") + ": " + Time2Str(exporter->TimeUsed()));
            // Without a positive estimate the label keeps its last text.
            if (exporter->TimeLeft() > 0.0)
                TimeLeft->SetText(Extension::LocString("_time_left") + ": " + Time2Str(exporter->TimeLeft()));
            Engine::UI::Canvas::MarkDirty();
        }
    }
    // A finished or stopped export lifts the cover from the list (a stop is often for another
    // setting), and the preview shows the frame at the play head again (the export left its own
    // frames in the output targets, then cleared them).
    if (ExporterStopped() && Blocker->Owner()->ActiveSelf()) {
        Blocker->Owner()->SetActive(false);
        if (const auto& fetch = OpenProject::Current().FetchMgr) fetch->ShowCurrentFrame(nullptr);
        if (Shared() && Shared()->Failed()) ExportStartChecks::ShowFinishFailed(Shared()->OutputPath());
        else if (Shared() && Shared()->Succeeded()) ExportStartChecks::ShowFinished(Shared()->OutputPath());
    }
    RefreshIcon();
}

} // namespace Quorvel::UI
