/*
 * Connects the hooks of the lower layers to the shell's dialog, loading overlay, theme and
 * screens. Requests for a dialog or the overlay go through two small lookups that fetch the widget
 * from UIOverlay at the time of the call and drop the request when it is not there. The project
 * files and the config code drive the same loading overlay, so a fade-out from either hides what
 * the other has shown.
 */
#include "app/ShellServices.h"
#include "core/remote/RemoteSettingsHooks.h"

#include "ui/hooks/AppHooks.h"
#include "core/Config.h"
#include "model/playback/PlaybackServices.h"
#include "project/ProjectHooks.h"
#include "props/text/TextViewServices.h"
#include "app/App.h"
#include "core/URLManager.h"
#include "ui/account/AccountScreens.h"
#include "ui/account/ui2/UIManager.h"
#include "ui/curves/CurveServices.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/export/UIFeedback.h"
#include "ui/home/UICanvasHome.h"
#include "ui/home/UIExplorerItemProject.h"
#include "ui/mini/UITP.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {
namespace {

Data::Color ToColor(glm::vec4 c) { return Data::Color(c.r, c.g, c.b, c.a); }

// Looked up anew for each request instead of being kept, so no hook holds a pointer to a dialog
// that may have gone; callers must handle null.
UIDlg* Dlg() {
    UIOverlay* o = UIOverlay::Instance();
    return o ? o->Dlg : nullptr;
}

UILoading* Loading() {
    UIOverlay* o = UIOverlay::Instance();
    return o ? o->Loading : nullptr;
}

void Ask(bool warning, const std::string& title, const std::string& text, const std::string& ok,
         const std::string& cancel, std::function<void()> onOk) {
    // When there is no dialog the question is dropped and onOk does not run, so an unanswered
    // question acts like a refusal.
    if (UIDlg* d = Dlg()) d->ActivateAsk(warning, title, text, ok, cancel, std::move(onOk), nullptr);
}

void Info(const std::string& title, const std::string& text, const std::string& button) {
    if (UIDlg* d = Dlg()) d->ActivatInfo(title, text, button, nullptr);
}

void ShowLoading() {
    // The first argument is the cover's alpha, fixed at 0.9 here, while the config hook below lets
    // its caller choose it; the other arguments match, so both covers look alike.
    if (UILoading* l = Loading()) l->FadeIn(0.9f, ELoadAnim::Circle, false, 0.25f);
}

void HideLoading(float duration) {
    if (UILoading* l = Loading()) l->FadeOut(duration);
}

} // namespace

bool ShellServices::LoadingHasTitle() {
    const UIOverlay* o = UIOverlay::Existing();
    // False when there is no overlay, no loading widget, or a widget without a title, so a caller
    // may ask at any time.
    return o && o->Loading && o->Loading->HasTitle();
}

void ShellServices::Install() {
    RegisterShellTemplates();
    // The home screen's entries into the sharing, tutorial and feedback screens.
    // A shared project read from its QR picture opens in the template player.
    UICanvasHome::QRCodeLoader() = [] {
        PickSharePicture([](const std::string& folder) {
            // An empty folder means no project came out of the picture, and the player stays
            // closed.
            if (!folder.empty()) UITP::OpenProject(folder);
        });
    };
    UICanvasHome::TutorialOpener() = [] { OpenTutorials(); };
    UICanvasHome::FeedbackOpener() = [] { UIFeedback::Open(); };
    UICanvasHome::BetaFeedbackOpener() = [] { OpenFeedbackView(); };
    UIExplorerItemProject::ShareOpener() = [](const Project::ProjetFileInfo& info) {
        OpenProjectShare(info.Dir, info.Name);
    };
    UIExplorerItemProject::TemplatePlayerOpener() = [](const Project::ProjetFileInfo& info) {
        UITP::OpenProject(info.Dir);
    };
    CurveServices::Get().OpenURL = [](const std::string& key) {
        if (URLManager* url = App::URL()) url->Open(key);
    };

    auto& app = AppHooks::Get();
    app.Bkg = [](int level) { return ToColor(UIStyle::Instance().Bkg(static_cast<float>(level))); };
    app.Ask = Ask;
    // This hook's signature has no warning flag, so it needs a wrapper that asks as a plain
    // question; the AppHooks one takes Ask directly.
    RemoteSettingsHooks::Get().Ask = [](const std::string& title, const std::string& text, const std::string& ok,
                                        const std::string& cancel, std::function<void()> onOk) {
        Ask(false, title, text, ok, cancel, std::move(onOk));
    };
    app.Info = Info;
    app.LoadingShown = [] {
        UILoading* l = Loading();
        // Reports false rather than failing when the overlay is missing, so code that polls this
        // to wait for loading to end is not held up.
        return l && l->Shown();
    };

    auto& project = Project::ProjectHooks::Get();
    // The project hook passes no button text, so the "_ok" key is filled in here.
    project.ShowInfo = [](const std::string& title, const std::string& text) { Info(title, text, "_ok"); };
    project.ShowLoading = ShowLoading;
    project.LoadingProgress = [](float progress, const std::string&) {
        // The project files report a fraction only: the title is fixed, their message is ignored,
        // and the count is passed as 0 of 0. The config hook below passes a real title and count.
        if (UILoading* l = Loading()) l->ShowProgress("_loading", 0, 0, progress);
    };
    project.HideLoading = HideLoading;

    auto& playback = Logic::PlaybackServices::Get();
    playback.Palette = [](int index) { return ToColor(UIStyle::Instance().PaletteColor(index)); };
    playback.ErrorDialog = [](const std::string& title, const std::string& text, const std::string& button) {
        if (UIDlg* d = Dlg()) d->ActivateError(title, text, button, nullptr);
    };

    Text::TextViewServices::Get().ShowInfo = Info;

    auto& config = Config::Hooks();
    config.LoadingFadeIn = [](float alpha) {
        if (UILoading* l = Loading()) l->FadeIn(alpha, ELoadAnim::Circle, false, 0.25f);
    };
    config.LoadingFadeOut = HideLoading;
    config.LoadingProgress = [](const std::string& title, int cur, int total, float progress) {
        if (UILoading* l = Loading()) l->ShowProgress(title, cur, total, progress);
    };
}

} // namespace Quorvel::UI
