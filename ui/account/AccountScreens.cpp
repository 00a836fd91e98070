/*
 * Connects the rest of the program to the account screens and to the store behind shared projects.
 * InstallAccountScreens registers the templates the screens are built from and fills the account
 * hooks, so it comes before the other entries. Screens, dialogs and the overlay are looked up at
 * the moment of use and skipped when absent. Sharing goes through GatherMedia to the share panel;
 * importing goes from a picture through the store to a new project folder.
 */
#include "ui/account/AccountScreens.h"

#include "account/AccountHooks.h"
#include "account/store/OSSManager.h"
#include "core/Extension.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/DataProjectSetting.h"
#include "project/FileManager.h"
#include "ui/account/AccountTemplates.h"
#include "ui/account/UIProjectShare.h"
#include "ui/account/UITutorialManager.h"
#include "ui/account/UIWeb.h"
#include "ui/account/ui2/FeedbackView.h"
#include "ui/account/ui2/UIManager.h"
#include "ui/editor/newnode/GatherMedia.h"
#include "ui/home/UIProjectManager.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIPopup.h"

namespace Quorvel::UI {
namespace {

// Null when there is no overlay or it holds no dialog, so callers test the result.
UIDlg* dlg() {
    UIOverlay* o = UIOverlay::Instance();
    return o ? o->Dlg : nullptr;
}
UILoading* loading() {
    UIOverlay* o = UIOverlay::Existing();
    return o ? o->Loading : nullptr;
}

} // namespace

void InstallAccountScreens() {
    RegisterAccountTemplates();
    auto& hooks = Account::AccountHooks::Get();
    hooks.ShowDlg = [](const std::string& title, const std::string& text) {
        if (UIPopup* p = UIPopup::Instance()) p->ShowDlg(title, text);
    };
    hooks.ShowToast = [](const std::string& text, float seconds) {
        if (UIPopup* p = UIPopup::Instance()) p->ShowToast(text, seconds);
    };
    hooks.ShowError = [](const std::string& title, const std::string& text, const std::string& button) {
        if (UIDlg* d = dlg()) d->ActivateError(title, text, button, nullptr);
    };
    // A project downloaded through a QR code or from the tutorials shows in the library at once.
    hooks.RefreshProjects = [] {
        if (UIProjectManager* library = UIProjectManager::Instance(); library && library->Explorer())
            library->RefreshItems(false);
    };
}

// The shared archive carries only what the project folder holds: media linked from outside are
// offered to be copied in first, as before an archive or a save.
void OpenProjectShare(const std::string& projectFolder, const std::string& projectName) {
    // The strings are captured by value, because the panel opens only when the gathering calls
    // back, and the caller's references may be gone by then.
    GatherMedia::BeforeArchive({projectFolder}, [projectFolder, projectName] {
        if (UIProjectShare* share = UIProjectShare::Instance()) share->Activate(projectFolder, projectName);
    });
}

void ShareOpenProject() {
    const auto& root = OpenProject::Current().Root;
    // Tested before the question about linked media, so that nothing is asked when there is no
    // project to share.
    if (!root || !root->GetProp<Data::DataProjectSetting>()) return;
    GatherMedia::BeforeSave([] {
        // Looked up again rather than captured: the open project may have been closed or replaced
        // before this callback runs.
        const auto& open = OpenProject::Current().Root;
        auto setting = open ? open->GetProp<Data::DataProjectSetting>() : nullptr;
        if (!setting) return;
        // A failed save ends here with an error, so the panel never opens on a folder that lacks
        // the latest changes.
        if (!Project::FileManager::Main().SaveProject(false, false)) {
            if (UIDlg* d = dlg()) d->ActivateError("_error", "_info_save_failed", "_ok", nullptr);
            return;
        }
        if (UIProjectShare* share = UIProjectShare::Instance())
            share->Activate(setting->ProjectPath(), setting->ProjectName);
    });
}

// The load may outlast this call: the first callback gets the outcome, the second the progress.
// The overlay is faded in only if the store is still busy after the call, because a load that has
// already ended has had its fade-out, and nothing would take the overlay away again.
void LoadSharePicture(const std::string& picture, std::function<void(const std::string&)> done) {
    Account::OSSManager::Instance().LoadQRPicture(
        picture,
        [done](Account::OSSResult result, const std::string& folder) {
            // The overlay goes on every outcome, before any dialog comes up.
            if (UILoading* l = loading()) l->FadeOut(0.25f);
            // A refusal (CheckFailed) has said why already.
            if (result == Account::OSSResult::Failed) {
                if (UIDlg* d = dlg()) d->ActivateError("_error", "_info_load_file_failed_title", "_ok", nullptr);
            } else if (result == Account::OSSResult::Succeed && !folder.empty()) {
                if (UIDlg* d = dlg())
                    d->ActivatInfo("_info_share_downloaded_title", "_info_share_downloaded", "_ok", nullptr);
            }
            // A refusal and a failure both reach the caller as an empty string; the dialogs above
            // are what tell them apart.
            if (done) done(result == Account::OSSResult::Succeed ? folder : "");
        },
        [](float p) {
            if (UILoading* l = loading()) l->ShowProgress("_downloading", 1, 1, p);
        });
    // The picture is read, the store asked and the project downloaded behind the overlay.
    if (Account::OSSManager::Instance().Busy())
        if (UILoading* l = loading()) l->FadeIn(0.6f, ELoadAnim::Circle, false, 0.25f);
}

void PickSharePicture(std::function<void(const std::string&)> done) {
    Native::QVUI::PickMedia(
        Logic::EMedia::Image,
        [done = std::move(done)](const std::vector<std::string>& files) {
            // Only the first file is used. An empty choice starts nothing, and `done` is then not
            // called.
            if (!files.empty()) LoadSharePicture(files.front(), done);
        },
        false, false);
}

void OpenTutorials() {
    if (UITutorialManager* t = UITutorialManager::Instance()) t->Activate();
}

void OpenAccount() {
    if (Web::UIWeb* w = Web::UIWeb::Instance()) w->Activate();
}

void OpenFeedbackView() {
    if (UI2::UIManager* m = UI2::UIManager::Instance(); m && m->Feedback) m->Feedback->Open();
}

} // namespace Quorvel::UI
