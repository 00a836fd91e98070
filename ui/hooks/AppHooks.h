#pragma once
// The editor's canvases, panels and dialogs, as the application object and the panels call them
// across the editor. The panels install each hook (app/ShellServices, ui/ installers); without
// them the stand-in does nothing or gives a plain answer, so the application runs headless.
#include "model/params/Color.h"

#include <functional>
#include <string>

namespace Quorvel::UI {

struct AppHooks {
    // UICanvasHome is the active canvas (start-up then opens no project).
    std::function<bool()> HomeActive;
    // UICanvasApp.Activate(init): lays the editor out for Context.Node. The stand-in, on init,
    // points the preview at the selected layer (its old frames dropped).
    std::function<void(bool init)> ActivateEditor;
    // UICanvasApp: hides the export editor and the time bar.
    std::function<void()> HideExportEditorAndTimeBar;
    // A dialog or menu open over the editor, or a text field with the focus: the undo and redo
    // keys leave the project alone.
    std::function<bool()> EditKeysHeld;
    // UIStyle.Bkg(level): the output group's colour.
    std::function<Data::Color(int level)> Bkg;
    // UIDlg.Ask (question or warning form) and UIDlg.Info.
    std::function<void(bool warning, const std::string& title, const std::string& text, const std::string& ok,
                       const std::string& cancel, std::function<void()> onOk)>
        Ask;
    std::function<void(const std::string& title, const std::string& text, const std::string& button)> Info;
    // UIBatchExporter: opened on a project folder (retry: after a cut-off export), and shown.
    std::function<void(const std::string& projectDir, bool retry)> BatchExporterActivate;
    std::function<bool()> BatchExportShown;
    std::function<void()> CloseBatchExporter;
    // Re-layouts after an orientation change: the home canvas; the MINI screen or the template
    // player, whichever shows.
    std::function<void()> ActivateHome;
    std::function<void()> RelayoutMINI;
    // UIWebview.
    std::function<bool()> WebViewOpen;
    std::function<void()> CloseWebView;
    // UIPermissionPurpose of both UI layers.
    std::function<void()> ClosePermissionPanels;
    // The home screen's NewVersion badge.
    std::function<void(bool shown)> SetNewVersionBadge;
    // Back key on phones: UIToolBar.OnHome, and the home screen's feedback and settings panels.
    std::function<void()> GoHome;
    std::function<bool()> FeedbackOpen;
    std::function<void()> CloseFeedback;
    std::function<bool()> SettingsOpen;
    std::function<void()> CloseSettings;
    // The loading overlay is shown (the iOS picking watchdog, --shot's settled picture).
    std::function<bool()> LoadingShown;
    std::function<bool()> VideoImportingShown;
    std::function<void(const std::string& text, float progress)> ShowVideoImporting;
    std::function<void()> CloseVideoImporting;

    static AppHooks& Get();
    // Back to the stand-ins (tests).
    static void Reset();
};

} // namespace Quorvel::UI
