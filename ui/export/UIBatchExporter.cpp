/*
 * Runs an export panel as a small state machine that is polled from Update. Activate hides the
 * controls and has the engine component read a project folder; Update sees the loaded state and
 * shows the settings list, then waits for a start. OnExport settles the folder and the replacing
 * of an old video, startExport hands over to the engine, and Update switches to the progress view
 * once the shared exporter runs. Closing goes through Deactivate, which saves changed settings,
 * cancels the engine and puts the context state back. The flags loading_, waiting_ and
 * inExporting_ say which stage holds.
 */
#include "ui/export/UIBatchExporter.h"

#include "ui/export/ExportStartChecks.h"

#include "project/BatchExporter.h"
#include "project/FileManager.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "media/export/Exporter.h"
#include "core/AppServices.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "ui/export/UIExportParams.h"
#include "ui/hooks/AppHooks.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"

#include <cmath>
#include <filesystem>

namespace Quorvel::UI {
namespace {

using Engine::SceneObject;
using Engine::UI::RectOf;
using namespace ShellWidgets;
using Engine::UI::Image;

// The one panel in use. OnCreated and Build set it, OnDestroy clears it, and Instance builds a new
// panel when it reads null.
Engine::Handle<UIBatchExporter> g_panel;

// Heights of the header and the start control. In the 560 high panel they leave the list 560 - 64
// - 64 - 16 = 416 and the preview 400.
constexpr float kHeader = 64.0f, kStart = 64.0f;

void FadeLoading() {
    if (UIOverlay* o = UIOverlay::Existing(); o && o->Loading) o->Loading->FadeOut(0.25f);
}

// May hold null, so callers test it before asking the exporter anything.
const std::shared_ptr<Logic::Exporter>& Shared() { return AppServices::Get().Exporter(); }

// Every value of a project's settings, to tell whether the list changed any.
std::string SettingsFingerprint(const Logic::NodeGroup* root) {
    auto settings = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    if (!settings) return "";
    std::string text;
    for (const auto& p : settings->GetAllParams())
        if (p) text += p->Name + "=" + std::to_string(p->Value) + ";";
    return text;
}
bool ExporterRunning() { return Shared() && Shared()->Exporting(); }

// Builds the widget tree once and returns it inactive; Activate turns it on and sets the theme
// colours over the ones given here.
UIBatchExporter* Build(SceneObject* parent) {
    SceneObject* root = Engine::UI::CreateUiObject("BatchExporter", parent);
    RectOf(root)->StretchToParent();
    RectOf(root)->SetAsFirstSibling(); // under the dialogs and the loading overlay
    auto* p = root->AddComponent<UIBatchExporter>();
    g_panel = p;
    Image* dim = Img(root, "Dim", glm::vec4(0.0f, 0.0f, 0.0f, 0.6f), true);
    RectOf(dim->Owner())->StretchToParent();
    SceneObject* panel = Child(root, "Panel");
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 560});
    Image* bkg = Img(panel, "Bkg", ShellColors::Bkg(), true);
    RectOf(bkg->Owner())->StretchToParent();
    p->Bkgs.push_back(bkg);
    p->Header = Img(panel, "Header", ShellColors::Bar(), true);
    Place(p->Header->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kHeader});
    p->Title = Caption(p->Header->Owner(), "Title", kText);
    Place(p->Title->Owner(), {0, 0}, {1, 1}, {0, 0.5f}, {24, 0}, {-100, 0});
    p->Fronts.push_back(p->Title);
    UIBatchExporter* self = p;
    // Closing during an export stops it and drops its file, as the export screen's stop does.
    IconAt(p->Header->Owner(), "CloseBtn", "SVG/close", {1, 0.5f}, {-36, 0}, 40, [self] { self->Deactivate(false); });

    SceneObject* list = Child(panel, "List");
    Place(list, {0, 0}, {1, 1}, {0.5f, 1}, {0, -kHeader}, {0, -kHeader - kStart - 16});
    p->ExportParams = UIExportParams::Create(list);

    SceneObject* view = Child(panel, "DummyView");
    p->DummyView = Place(view, {0, 0}, {1, 1}, {0.5f, 1}, {0, -kHeader - 8}, {-32, -kHeader - kStart - 32});
    p->Preview = view->AddComponent<Engine::UI::RawImage>();
    // The preview is a picture only and must not catch pointer events.
    p->Preview->raycastTarget = false;

    SceneObject* start = Child(panel, "StartExport");
    // Hangs from the panel's top edge, so a negative y moves it down; Update sets that position
    // anew as the list height or the stage changes.
    p->StartExport = Place(start, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-32, kStart});
    p->ProgressBkg = RectOf(Img(start, "ProgressBkg", ShellColors::Bar(), true)->Owner());
    p->ProgressBkg->StretchToParent();
    Image* fill = Img(start, "ProgressFill", ShellColors::Accent(), false);
    // Tied to the left edge with no width of its own, so the width ShowProgress sets grows to the
    // right.
    p->ProgressFill = Place(fill->Owner(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    p->ProgressText = Caption(start, "ProgressText", kText, Engine::UI::HAlign::Center);
    RectOf(p->ProgressText->Owner())->StretchToParent();
    p->Fronts.push_back(p->ProgressText);
    auto* button = start->AddComponent<Engine::UI::Button>();
    button->onClick.AddListener([self] { self->OnExport(); });
    root->SetActive(false);
    return p;
}

} // namespace

UIBatchExporter* UIBatchExporter::Existing() { return g_panel.Get(); }

// Returns null when there is no overlay to build on, so callers must check the result.
UIBatchExporter* UIBatchExporter::Instance() {
    if (UIBatchExporter* p = g_panel.Get()) return p;
    UIOverlay* overlay = UIOverlay::Instance();
    return overlay ? Build(overlay->Owner()) : nullptr;
}

void UIBatchExporter::OnCreated() {
    Widget::OnCreated();
    g_panel = this;
}

void UIBatchExporter::OnDestroy() {
    // Clears the handle only if it still names this panel, so destroying an old one does not
    // unregister its successor.
    if (g_panel.Get() == this) g_panel = nullptr;
}

bool UIBatchExporter::Shown() const { return Owner()->ActiveSelf(); }

void UIBatchExporter::Activate(const std::string& projectDir, bool retry) {
    auto& project = OpenProject::Current();
    hadProject_ = project.Root != nullptr;
    // Must be read before the next line overwrites it with Export; Deactivate returns to this
    // value when it goes back to the editor.
    previousState_ = project.Context ? static_cast<int>(project.Context->UIState()) : 0;
    if (project.Context) project.Context->SetUIState(EUIState::Export);
    inExporting_ = false;
    waiting_ = false;
    showProgressIn_ = -1;
    Retrying = retry;
    Owner()->SetActive(true);
    // Everything but the dimmed background stays hidden until loaded() calls _Activate, as there
    // are no settings to show yet.
    ExportParams->Owner()->SetActive(false);
    DummyView->Owner()->SetActive(false);
    StartExport->Owner()->SetActive(false);
    Header->Owner()->SetActive(false);
    const UIStyle& style = UIStyle::Instance();
    for (Image* bkg : Bkgs) bkg->color = style.Bkg(0);
    Header->color = style.Bkg(2);
    for (Engine::UI::Graphic* front : Fronts) front->color = style.Front(0);
    if (auto* fill = ProgressFill->Owner()->GetComponent<Image>()) fill->color = style.FrameColor1();
    Title->SetText("");
    // The engine component is made on the first use and kept for later ones.
    if (!engine_) engine_ = Owner()->AddComponent<BatchExporter>();
    // Blocks OnExport and makes Update poll the engine until it reports loaded or error.
    loading_ = true;
    // The project is read behind the loading overlay, which goes once its settings show.
    if (UIOverlay* o = UIOverlay::Instance(); o && o->Loading)
        o->Loading->FadeIn(0.8f, ELoadAnim::Circle, false, 0.25f);
    engine_->ExportByDir(projectDir, true);
    // Escape leaves the panel as its close control does, but never cuts a running export short:
    // then it keeps the panel and waits for the next Escape.
    ModalStack::PushDeclinable(this, [h = Engine::Handle<UIBatchExporter>(this)] {
        UIBatchExporter* p = h.Get();
        if (!p) return true;
        // InExporting is still false while media load after a start, so Escape in that phase
        // closes the panel and cancels the pending export.
        if (p->InExporting()) return false;
        p->Deactivate(false);
        return true;
    });
    Engine::UI::Canvas::MarkDirty();
}

void UIBatchExporter::loaded() {
    loading_ = false;
    const auto& root = engine_->Root();
    auto settings = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    Title->SetText(settings ? Extension::LocString(settings->ProjectName) : "");
    // Taken before the list is shown, so that later edits are compared with the values as they
    // were read.
    settingsSeen_ = SettingsFingerprint(root.get());
    if (auto& context = OpenProject::Current().Context) {
        // Reset comes first; the state, node and resolution flag set below have to outlast it.
        context->Reset();
        context->SetUIState(EUIState::Export);
        context->Node = root;
        context->ForceHighResolution = true;
    }
    _Activate();
    FadeLoading();
}

void UIBatchExporter::failed() {
    loading_ = false;
    // The engine's error details are read before Deactivate cancels it. A failed migration gets a
    // dialog, other causes go to the log.
    const bool migration = engine_->MigrationFailed();
    Engine::Log::Error(migration ? "can't migrate project:" + engine_->ProjectDir()
                                 : "can't load project:" + engine_->ProjectDir() + " " + engine_->ErrorMsg());
    if (migration)
        if (UIOverlay* o = UIOverlay::Existing(); o && o->Dlg)
            o->Dlg->ActivateError("_patach_failed", "_info_patach_failed", "_ok", nullptr);
    FadeLoading();
    Deactivate(false);
}

void UIBatchExporter::_Activate() {
    if (Retrying) {
        ExportParams->ActivateExportRetry();
    } else {
        ExportParams->Activate();
        ExportParams->RefreshText();
    }
    Header->Owner()->SetActive(true);
    StartExport->Owner()->SetActive(true);
}

void UIBatchExporter::OnExport() {
    // Ignores taps while the project loads, while a start is pending or while the shared exporter
    // is busy, possibly with an export begun elsewhere.
    if (!engine_ || ExporterRunning() || waiting_ || loading_) return;
    if (Env::IsPC() && PlayerConfig::ExportLocation().empty()) {
        Engine::Handle<UIBatchExporter> self(this);
        UIFileChooser::OpenFolder(Owner(), Extension::LocString("_choose_export_location"),
                                  PlayerConfig::ExportLocation(), [self](std::vector<std::string> paths) {
                                      // A dismissed chooser leaves the panel as it was, and the
                                      // next tap asks again.
                                      if (paths.size() != 1 || paths[0].empty()) return;
                                      // Stored before the panel is looked up, so the choice is
                                      // kept even if the panel has gone meanwhile.
                                      PlayerConfig::SetExportLocation(paths[0]);
                                      UIBatchExporter* p = self.Get();
                                      if (!p) return;
                                      if (!p->Retrying) p->ExportParams->RefreshExportPath();
                                      // Goes through the whole check again, since the state may
                                      // have changed while the chooser was open.
                                      p->OnExport();
                                  });
        return;
    }
    Engine::Handle<UIBatchExporter> self(this);
    ExportStartChecks::ConfirmReplace([self] {
        // The answer may come after the panel was closed or destroyed; then nothing starts.
        if (UIBatchExporter* p = self.Get(); p && p->Shown()) p->startExport();
    });
}

void UIBatchExporter::startExport() {
    // The same test as in OnExport, repeated because time may have passed in the confirmation
    // dialog.
    if (!engine_ || ExporterRunning() || waiting_ || loading_) return;
    StartExport->Owner()->SetActive(false);
    // Stays true through the export itself; a failed start or Deactivate clears it.
    waiting_ = true;
    plannedOutput_ = ExportStartChecks::PlannedOutput(); // the read project stands in until a failure
    keepSettings();
    // The output group may still hold the preview-sized targets of a project the editor showed
    // before; the export reads the output's target, so the whole tree takes the export size.
    if (const auto& output = OpenProject::Current().Output) output->ResetRTRecursive(true);
    engine_->StartExport(); // media load, then the export once nothing is loading
}

void UIBatchExporter::_OnExport() {
    inExporting_ = true;
    showProgressIn_ = 1;
    DummyView->Owner()->SetActive(true);
    ExportParams->Owner()->SetActive(false);
    const auto& root = OpenProject::Current().Root;
    Preview->texture = root ? root->RT : nullptr;
    FadeLoading();
}

void UIBatchExporter::keepSettings() {
    const auto& root = engine_ ? engine_->Root() : nullptr;
    // SaveProject takes no project argument and works on the open one, so the read project has to
    // be that one.
    if (!root || OpenProject::Current().Root != root) return;
    const std::string now = SettingsFingerprint(root.get());
    if (now == settingsSeen_) return;
    // Only a project of the projects folder is written back: a folder elsewhere would be saved
    // as a new copy there instead.
    auto settings = root->GetProp<Data::DataProjectSetting>();
    std::error_code ec;
    const auto folder = Project::FileManager::ResolveProjectDir(engine_->ProjectDir());
    // With an error code passed, equivalent returns false instead of throwing, so a missing folder
    // means no save.
    if (!settings || !std::filesystem::equivalent(settings->ProjectPath(), folder, ec)) return;
    // The fingerprint moves on only after a successful save; after a failed one the next call, at
    // the latest in Deactivate, tries again.
    if (Project::FileManager::Main().SaveProject(true, true)) settingsSeen_ = now;
}

// Sets text and bar width together. On a bar 688 wide, p = 0.25 gives "25%" and a fill of 172. A
// non-empty info replaces the percentage, and the clamp keeps the fill inside the bar.
void UIBatchExporter::ShowProgress(float p, const std::string& info) {
    p = std::clamp(p, 0.0f, 1.0f);
    ProgressText->SetText(info.empty() ? std::to_string(static_cast<int>(std::lround(p * 100.0f))) + "%" : info);
    const glm::vec2 size = ProgressBkg->Rect().Size();
    ProgressFill->SetSizeDelta(glm::vec2(size.x * p, 0.0f));
}

void UIBatchExporter::Deactivate(bool save) {
    // Has to run before Cancel, while the read project still stands in as the open one.
    keepSettings();
    auto& context = OpenProject::Current().Context;
    if (engine_) engine_->Cancel(save && ExporterRunning());
    if (context) {
        // Back to the screen the panel opened over: the home screen whenever it shows (a tile's
        // export, the recovery at start), else the editor of the open project.
        const bool home = !hadProject_ || AppHooks::Get().HomeActive();
        context->SetUIState(home ? EUIState::Home : static_cast<EUIState>(previousState_));
        // Update sets this flag while the panel is up, so it is taken back here for the screens
        // that follow.
        context->ForceHighResolution = false;
    }
    // Lets go of the project's render target, which the preview would otherwise keep alive.
    Preview->texture.reset();
    DummyView->Owner()->SetActive(false);
    ExportParams->Owner()->SetActive(false);
    Owner()->SetActive(false);
    loading_ = waiting_ = inExporting_ = false;
    Retrying = false;
    ModalStack::Remove(this);
    Engine::Prefs::SetInt("ExportCheck", 0);
    Engine::UI::Canvas::MarkDirty();
}

void UIBatchExporter::Update() {
    // The editor opening behind the panel resets the shared context; the export is sized by the
    // export state.
    if (auto& context = OpenProject::Current().Context; context && !loading_) {
        if (context->UIState() != EUIState::Export) context->SetUIState(EUIState::Export);
        context->ForceHighResolution = true;
    }
    if (loading_) {
        const std::string& state = engine_->State();
        if (state == BatchExporter::kLoaded) loaded();
        else if (state == BatchExporter::kError) failed();
        return;
    }
    if (waiting_ && !inExporting_) {
        const std::string& state = engine_->State();
        // Both must hold: the engine has left its media loading and the shared exporter really
        // runs.
        if (state == BatchExporter::kExporting && ExporterRunning()) {
            _OnExport();
        } else if (state == BatchExporter::kError) {
            // The encoder did not open (most often a folder that cannot be written): the user is
            // told where, and the start control comes back for another export location.
            Engine::Log::Error("can't init encoder, please check error log.");
            waiting_ = false;
            FadeLoading();
            ExportStartChecks::ShowStartFailed(plannedOutput_);
            // Reads the project again; loaded() then shows the list and the start control that
            // startExport had hidden.
            engine_->ExportByDir(engine_->ProjectDir(), true);
            loading_ = true;
        }
    }
    const float panel = RectOf(StartExport->Owner()->Parent())->Rect().height;
    if (inExporting_) {
        // From 1, the pass that began the export counts down to 0 and the next one shows the
        // control and leaves -1, which ends the count. By then it has already been moved to the
        // bottom.
        if (showProgressIn_ >= 0 && showProgressIn_-- == 0) StartExport->Owner()->SetActive(true);
        StartExport->SetAnchoredPosition(glm::vec2(0.0f, -(panel - kStart - 16)));
        ShowProgress(Shared() ? Shared()->Process() : 0.0f, "");
        Engine::UI::Canvas::MarkDirty();
        if (!Shared() || Shared()->Stopped()) {
            // The panel closes before a message opens. An export that neither failed nor succeeded
            // ends without one.
            Deactivate(true);
            if (Shared() && Shared()->Failed()) ExportStartChecks::ShowFinishFailed(Shared()->OutputPath());
            else if (Shared() && Shared()->Succeeded()) ExportStartChecks::ShowFinished(Shared()->OutputPath());
        }
        // Returning here keeps the idle position and label below from overwriting the progress.
        return;
    }
    const float listHeight = ExportParams->Group ? RectOf(ExportParams->Group->Owner())->Rect().height : 0.0f;
    // Sits 8 below the list but never lower than 16 above the panel's bottom edge. In a panel 560
    // high, a list of 200 gives -272, while one of 600 would give -672 and is held at -480.
    StartExport->SetAnchoredPosition(glm::vec2(0.0f, -std::min(listHeight + kHeader + 8, panel - kStart - 16)));
    // When idle, the full bar serves as the button's face, with the label in place of a
    // percentage.
    ShowProgress(1.0f, Extension::LocString(Retrying ? "_retry_exporting" : "_start_exporting"));
}

} // namespace Quorvel::UI
