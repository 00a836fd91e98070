/*
 * Gives a settings row its action from one string: a known action name runs that action, other
 * non-empty text opens as a web address, and an empty string does nothing. The actions that
 * delete, export or import ask first through a popup. Export then goes from the media gathering to
 * the choice of a folder and to WriteBackup; import goes from the file picker to RestoreBackup,
 * whose report RestoreText puts into words. The slow steps run behind the loading overlay when
 * there is one.
 */
#include "ui/home/UISettingLink.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "media/QVUI.h"
#include "project/BackupArchive.h"
#include "project/FileManager.h"
#include "ui/home/UICanvasHome.h"
#include "ui/home/UIPermissionPurpose.h"
#include "ui/editor/newnode/GatherMedia.h"
#include "ui/home/UIProjectManager.h"
#include "ui/home/UISetting.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIPopup.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/files/UIFileChooser.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Quorvel::UI {

namespace {

// Without a popup the action is dropped, not run, so nothing is deleted unasked.
void Ask(const std::string& title, const std::string& text, std::function<void()> action) {
    if (UIPopup* popup = UIPopup::Instance())
        popup->ShowDlg(Extension::LocString(title), Extension::LocString(text), std::move(action));
}

// Without a loading overlay the work runs directly, before this returns. With one it is handed
// over and may outlive the caller, so the work must own what it uses; the callers capture their
// paths by value.
void Behind(float alpha, std::function<void()> work) {
    UIOverlay* overlay = UIOverlay::Instance();
    if (overlay && overlay->Loading) overlay->Loading->Load(std::move(work), alpha, true, ELoadAnim::Circle, 0.25f);
    else work();
}

} // namespace

// Stores the target that OnClickLink interprets and repaints the row, so it is called again after
// a theme change.
void UISettingLink::Activate(const std::string& url) {
    url_ = url;
    const UIStyle& style = UIStyle::Instance();
    if (Bkg) Bkg->color = style.Bkg(1);
    for (Engine::UI::Graphic* g : Fronts)
        if (g) g->color = style.Front(0);
    Engine::UI::Canvas::MarkDirty();
}

void UISettingLink::OnClickLink() {
    // The action names are tested before the address branch at the end. A new action needs its own
    // test above that branch, or its name would be opened as a web address.
    if (url_ == "_delete_settings") {
        Ask("_delete_settings",
            Env::Store() == EStore::Coolapk ? "_info_delete_settings_coolapk" : "_info_delete_settings", [] {
                Engine::Prefs::DeleteAll();
                Engine::Prefs::Save();
                // The page and the program would otherwise go on showing the old values.
                if (UICanvasHome* home = UICanvasHome::Instance(); home && home->Setting && home->Setting->IsShown())
                    home->Setting->OnSettingsCleared();
            });
    } else if (url_ == "_delete_custom_fonts") {
        Ask("_delete_custom_fonts", "_info_delete_custom_fonts", [] {
            // With an error code remove_all does not throw, so a missing folder or a file in use
            // cannot raise an exception out of the popup's callback.
            std::error_code ec;
            fs::remove_all(Env::CustomFontDir(), ec);
        });
    } else if (url_ == "_manage_privacy") {
        // A phone's system page for the app's permissions; a desktop has none to open, which the
        // question says ("you can go there by hand").
        Ask("_manage_privacy_title", "_manage_privacy_info",
            [] { Engine::Log::Info("this system has no privacy settings page for the app to open"); });
    } else if (url_ == "_export_backup") {
        // ChooseBackupFolder is passed on as the step to follow the gathering, not called here.
        Ask("_export_backup", "_tip_export_backup",
            [] { GatherMedia::BeforeArchive(GatherMedia::LibraryFolders(), ChooseBackupFolder); });
    } else if (url_ == "_import_backup") {
        Ask("_import_backup", "_tip_import_backup", [] {
            if (PlayerConfig::PermissionRequested()) {
                OnLoadBackupZip();
                return;
            }
            // Set before the panel opens, so a user who leaves the explanation is not shown it
            // again at the next import.
            PlayerConfig::SetPermissionRequested(true);
            if (UIPermissionPurpose* panel = UIPermissionPurpose::Instance()) panel->Activate(0, OnLoadBackupZip);
            else OnLoadBackupZip();
        });
    } else if (url_ == "_feedback") {
        if (UICanvasHome* home = UICanvasHome::Instance()) home->OnFeedback();
    } else if (!url_.empty()) {
        Engine::Platform::OpenWebURL(url_);
    }
}

// Asks for a folder only on a PC with an object to host the chooser; otherwise the backup is
// written with no folder given. Host is tested before it is called, since it may be unset.
void UISettingLink::ChooseBackupFolder() {
    Engine::SceneObject* parent = UIFileChooser::Host() ? UIFileChooser::Host()() : nullptr;
    if (!Env::IsPC() || !parent) {
        Behind(0.95f, [] { WriteBackup(); });
        return;
    }
    UIFileChooser::OpenFolder(parent, Extension::LocString("_choose_backup_location"), PlayerConfig::ExportLocation(),
                              [](std::vector<std::string> paths) {
                                  // Anything but exactly one non-empty path ends the export with
                                  // nothing written.
                                  if (paths.size() != 1 || paths[0].empty()) return;
                                  const std::string folder = paths[0];
                                  Behind(0.95f, [folder] { WriteBackup(folder); });
                              });
}

// An empty `folder` leaves the place to BackupArchive::Write, and then the archive's folder is
// opened at the end, as the user did not choose it. An empty result from Write means failure and
// shows the error dialog.
void UISettingLink::WriteBackup(const std::string& folder) {
    const std::string archive = Project::BackupArchive::Write(folder);
    if (archive.empty()) {
        if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg)
            o->Dlg->ActivateError("_error", "_tip_export_backup_error", "_ok", nullptr);
        return;
    }
    Engine::Log::Info("backup written: " + archive);
    // Said in words: a file manager may not open, and the archive's place is the point.
    if (UIPopup* popup = UIPopup::Instance())
        popup->ShowDlg(Extension::LocString("_export_backup"),
                       Extension::LocString("_tip_export_backup_done") + "\n" + archive, nullptr);
    // This build's share of a file is the desktop's: its folder opens in the file manager. The
    // archive stays there (a phone's share sheet would copy it, and it would go at quit).
    if (folder.empty()) Project::FileManager::Main().OpenInFileBrowser(fs::path(archive).parent_path().string());
}

void UISettingLink::OnLoadBackupZip() {
    Native::QVUI::PickZipFile([](std::vector<std::string> paths) {
        // Closed before the paths are checked, so a pick that returns nothing also takes the
        // explanation away.
        if (UIPermissionPurpose* panel = UIPermissionPurpose::Existing()) panel->Deactivate();
        if (paths.empty() || paths.front().empty()) return;
        const std::string zip = paths.front();
        Behind(0.9f, [zip] { RestoreBackup(zip); });
    });
}

// Lists the names under up to three headings, each name on its own line. With nothing restored and
// one existing project, the text is the "nothing new" line, a blank line, the "existing" heading
// and that project's name.
std::string UISettingLink::RestoreText(const Project::BackupArchive::Report& report) {
    auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& n : names) text += "\n" + Extension::LocString(n);
        return text;
    };
    std::string text = report.restored.empty()
                           ? Extension::LocString("_tip_import_backup_nothing_new")
                           : Extension::LocString("_tip_import_backup_done") + list(report.restored);
    if (!report.existing.empty())
        text += "\n\n" + Extension::LocString("_tip_import_backup_existing") + list(report.existing);
    if (!report.unsafe.empty())
        text += "\n\n" + Extension::LocString("_tip_import_backup_unsafe") + list(report.unsafe);
    return text;
}

void UISettingLink::RestoreBackup(const std::string& zip) {
    using Project::BackupArchive;
    BackupArchive::Report report;
    const BackupArchive::ERestore result = BackupArchive::Restore(zip, &report);
    // A damaged archive may still have brought part of its content back, so the library is
    // refreshed for it too. This comes before the popup check, so the list is updated even when no
    // message can be shown.
    if (result == BackupArchive::ERestore::Restored || result == BackupArchive::ERestore::Damaged)
        if (UIProjectManager* library = UIProjectManager::Instance(); library && library->Explorer())
            library->RefreshItems(false);
    UIPopup* popup = UIPopup::Instance();
    if (!popup) return;
    if (result == BackupArchive::ERestore::Restored) {
        popup->ShowDlg(Extension::LocString("_import_backup"), RestoreText(report), nullptr);
        return;
    }
    // A file that is a zip of something else is not a backup; one that cannot be read in full
    // is damaged or cut short, which the user must hear even when part of it came back.
    std::string text = Extension::LocString(
        result == BackupArchive::ERestore::NotABackup ? "_tip_import_backup_error" : "_tip_import_backup_damaged");
    // The report is added only for a damaged archive, to tell what came back from it; a file that
    // is not a backup gets the error text alone.
    if (result == BackupArchive::ERestore::Damaged) text += "\n\n" + RestoreText(report);
    popup->ShowDlg(Extension::LocString("_error"), text, nullptr);
}

} // namespace Quorvel::UI
