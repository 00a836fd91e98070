/*
 * Fills the hook tables of the application, the operations and the remote settings with small
 * functions that find their panel at the moment of the call. No panel pointer is kept, so a hook
 * may be called before its panel exists: it then does nothing, or answers false.
 */
#include "ui/editor/panels/ShellPanels.h"

#include "core/AppServices.h"
#include "ui/hooks/AppHooks.h"
#include "core/URLManager.h"
#include "core/remote/RemoteSettingsHooks.h"
#include "ops/EditorHooks.h"
#include "engine/scene/SceneObject.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/editor/panels/UICampaign.h"
#include "ui/editor/panels/UIVideoImporting.h"
#include "ui/editor/panels/UIWebview.h"

namespace Quorvel::UI {
namespace {

// The help panel, when the editor has made it.
UIWebview* Webview() {
    // Looked up by child name on each call, so the name must stay the same as the panel object's.
    UICanvasApp* app = UICanvasApp::Instance();
    Engine::SceneObject* o = app && app->Helper ? app->Helper->Owner()->FindChild("Webview") : nullptr;
    return o ? o->GetComponent<UIWebview>() : nullptr;
}

} // namespace

bool ShellPanels::OpenURL(const std::string& key) {
    if (URLManager* url = AppServices::Get().URL()) return url->Open(key);
    // This map lives for one call only and is loaded anew each time.
    URLManager own;
    own.Load();
    return own.Open(key);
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
    // Shared by the application's close hook and the operations' hide hook, so a change here
    // affects both.
    auto hide = [] {
        if (UIVideoImporting* p = UIVideoImporting::Existing()) p->Deactivate();
    };
    app.CloseVideoImporting = hide;
    app.WebViewOpen = [] {
        UIWebview* w = Webview();
        return w && w->IsActive();
    };
    app.CloseWebView = [] {
        if (UIWebview* w = Webview()) w->Close();
    };
    Ops::EditorHooks::Get().HideImportProgress = hide;
    RemoteSettingsHooks::Get().RefreshCampaignBanner = [] {
        if (UICampaign* c = UICampaign::Current()) c->Refresh();
    };
}

} // namespace Quorvel::UI
