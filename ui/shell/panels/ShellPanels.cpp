/*
 * Connects the application, operations and remote settings hooks to the small panels, and opens
 * addresses by key. Each hook looks its panel up when called and does nothing, or answers false,
 * when there is none.
 */
#include "ui/shell/panels/ShellPanels.h"

#include "app/App.h"
#include "app/AppHooks.h"
#include "core/URLManager.h"
#include "core/remote/RemoteSettingsHooks.h"
#include "ops/EditorHooks.h"
#include "ui/shell/panels/UICampaign.h"
#include "ui/shell/panels/UIVideoImporting.h"

namespace Quorvel::UI {

void ShellPanels::OpenURL(const std::string& key) {
    if (URLManager* url = App::URL()) {
        url->Open(key);
        return;
    }
    // Without a shared manager, a local one is loaded for this single call.
    URLManager own;
    own.Load();
    own.Open(key);
}

void ShellPanels::Install() {
    auto& app = AppHooks::Get();
    app.VideoImportingShown = [] {
        UIVideoImporting* p = UIVideoImporting::Existing();
        return p && p->Shown();
    };
    app.ShowVideoImporting = [](const std::string& text, float progress) {
        if (UIVideoImporting* p = UIVideoImporting::Instance()) p->Show(text, progress);
    };
    // One lambda serves both close hooks, so they cannot drift apart.
    auto hide = [] {
        if (UIVideoImporting* p = UIVideoImporting::Existing()) p->Deactivate();
    };
    app.CloseVideoImporting = hide;
    Ops::EditorHooks::Get().HideImportProgress = hide;
    RemoteSettingsHooks::Get().RefreshCampaignBanner = [] {
        if (UICampaign* c = UICampaign::Current()) c->Refresh();
    };
}

} // namespace Quorvel::UI
