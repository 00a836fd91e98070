/*
 * Runs the account panel: it asks the server which page this device should see and shows the
 * sign-in page, the account page or a notice of an outdated version. Activate resets the pages,
 * subscribes to data changes and posts the query; the answer picks the page, and a failure closes
 * the panel. OnClickHeader steps back one layer at a time. Answers from messengers go to the
 * sign-in page while it is shown and otherwise to the account page, which binds them.
 */
#include "ui/account/UIWeb.h"

#include "account/web/Protocol.h"
#include "account/web/WebClient.h"
#include "account/web/WebData.h"
#include "core/Extension.h"
#include "core/DeviceId.h"
#include "core/PlayerConfig.h"
#include "core/remote/RemoteBuildSettings.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiFind.h"
#include "ui/account/UIDevErrorDlg.h"
#include "ui/account/UIHome.h"
#include "ui/account/UILogin.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIPopup.h"

namespace Quorvel::Web {
namespace {

using namespace Protocol;
Engine::Handle<UIWeb> s_web;

void toast(const std::string& text) {
    if (UI::UIPopup* p = UI::UIPopup::Instance()) p->ShowToast(text, 2);
}

} // namespace

// Returns the living panel or makes a hidden one, placed first among the overlay's children;
// Activate moves it to the front. Null means no overlay or no template.
UIWeb* UIWeb::Instance() {
    if (UIWeb* w = s_web.Get()) return w;
    UI::UIOverlay* overlay = UI::UIOverlay::Instance();
    if (!overlay) return nullptr;
    Engine::SceneObject* o = Engine::Templates::Instantiate(Template, overlay->Owner());
    if (!o) return nullptr;
    o->SetName("UIWeb");
    Engine::UI::RectOf(o)->SetSiblingIndex(0);
    o->SetActive(false);
    s_web = Engine::Handle<UIWeb>(o->GetComponent<UIWeb>());
    return s_web.Get();
}

void UIWeb::OnCreated() {
    Widget::OnCreated();
    Engine::SceneObject* root = Owner();
    Login = Engine::UI::FindComponent<UILogin>(root, "Login");
    Home = Engine::UI::FindComponent<UIHome>(root, "Home");
    // The extra false sets this lookup apart from the others, and the pointer is tested before
    // use.
    DevErrorDlg = Engine::UI::FindComponent<UIDevErrorDlg>(root, "DevErrorDlg", false);
    Loading = root->FindChild("Loading");
    HeaderText = Engine::UI::FindComponent<Engine::UI::Label>(root, "Header/Label");
}

bool UIWeb::Shown() const { return Owner()->ActiveSelf(); }

void UIWeb::OnCallFailed(const std::string&) { toast(Extension::LocString("_web_cannot_connect")); }

void UIWeb::SetHeader(const std::string& text) {
    if (HeaderText) HeaderText->SetText(text);
}

// Can be called again on an open panel: the sub-pages are closed and an earlier data subscription
// is replaced, so the account page is not refreshed twice for one change.
void UIWeb::Activate() {
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling();
    // The stack calls OnClickHeader rather than Deactivate, so closing from there also goes back
    // one layer instead of leaving the whole panel.
    UI::ModalStack::Push(this, [h = Engine::Handle<UIWeb>(this)] {
        if (UIWeb* w = h.Get()) w->OnClickHeader();
    });
    InDelete = false;
    if (DevErrorDlg) DevErrorDlg->Deactivate();
    if (Login) Login->Deactivate();
    if (Home) {
        Home->DeactivateDevices();
        Home->DeactivateDelete();
        Home->Deactivate();
    }
    if (Loading) Loading->SetActive(true);
    SetHeader(Extension::LocString("_web_connecting"));
    if (dataChanged_) WebData::RemoveDataChanged(dataChanged_);
    dataChanged_ = WebData::AddDataChanged([h = Engine::Handle<UIWeb>(this)] {
        if (UIWeb* w = h.Get(); w && w->Home) w->Home->Refresh();
    });
    // Without a server address or its signing key nothing can be asked: say so at once.
    // The panel closes under the message: waiting on it would show a spinner that never ends.
    if (const std::string problem = WebClient::ConfigurationProblem(); !problem.empty()) {
        if (UI::UIPopup* p = UI::UIPopup::Instance())
            p->ShowDlg(Extension::LocString("_web_notice_title"),
                       Extension::LocString("_web_cannot_sign_in") + problem);
        Deactivate();
        return;
    }
    QueryReq req;
    req.DeviceID = DeviceId::Get();
    // The credential goes along only when a user ID is stored; otherwise the server has just the
    // device ID to judge by.
    if (!WebData::UID().empty()) req.Credential_ = Credential{WebData::UID(), LocalTimeText(WebData::IssueTime())};
    Engine::Handle<UIWeb> h(this);
    WebClient::Post<QueryRes>(
        req,
        [h](QueryRes& res) {
            // The panel may have gone while the request was under way. The three answers exclude
            // one another here, and the loading mark goes away after whichever came.
            UIWeb* w = h.Get();
            if (!w) return;
            if (res.IsLogin()) {
                if (w->Login) w->Login->Activate(UILogin::EMode::Login, UILogin::EType::Login);
            } else if (res.IsHome()) {
                if (w->Home) w->Home->Activate();
            } else if (res.IsLowVersion()) {
                if (UI::UIPopup* p = UI::UIPopup::Instance())
                    // The maker's web site offers the new version; the account server's address is no page.
                    p->ShowDlg(
                        Extension::LocString("_web_notice_title"), res.Msg(),
                        [] {
                            const std::string site = RemoteBuildSettings::MakerWebSiteURL();
                            if (site.empty()) Engine::Log::Warning("no maker web site address is configured");
                            else Engine::Platform::OpenWebURL(site);
                        },
                        "_cancel", "_web_go_now");
            }
            if (w->Loading) w->Loading->SetActive(false);
        },
        [h](const std::string&) {
            // The message appears even if the panel no longer exists; only the closing needs it.
            if (UI::UIPopup* p = UI::UIPopup::Instance())
                p->ShowDlg(Extension::LocString("_web_notice_title"), Extension::LocString("_web_server_unreachable"));
            if (UIWeb* w = h.Get()) w->Deactivate();
        });
}

void UIWeb::Deactivate() {
    if (dataChanged_) WebData::RemoveDataChanged(dataChanged_);
    // 0 stands for no subscription, so a second call, or the next Activate, does not remove the
    // same one twice.
    dataChanged_ = 0;
    UI::ModalStack::Remove(this);
    Owner()->SetActive(false);
}

// Goes back by one layer, topmost first: the sign-in page, then the device list or the delete
// page, then the account page and with it the panel. When the sign-in page lay over the account
// page, only the header has to be set back, to "注销账号" (delete account) or the home title.
void UIWeb::OnClickHeader() {
    if (Login && Login->Shown()) {
        Login->Deactivate();
        if (Home && Home->Shown()) {
            SetHeader(Home->DeleteShown() ? "注销账号" : HomeTitle);
            return;
        }
        Deactivate();
        return;
    }
    if (Home && Home->Shown()) {
        if (Home->DevicesShown()) return Home->DeactivateDevices();
        if (Home->DeleteShown()) return Home->DeactivateDelete();
        Deactivate();
        return;
    }
    // Neither page is up, for example while the first query is still running.
    if (Shown()) Deactivate();
}

void UIWeb::OnQQContact() {
    const std::string number = PlayerConfig::QQSupport();
    // The number is also written out in the text, so the user can add the contact by hand if the
    // link does not open.
    const std::string text = "如果未能正常打开QQ，请手动添加：" + number;
    const std::string link = "mqqwpa://im/chat?chat_type=wpa&uin=" + number;
    if (UI::UIPopup* p = UI::UIPopup::Instance())
        p->ShowDlg(
            "QQ咨询", text, [link] { Engine::Platform::OpenURL(link); }, "取消", "启动QQ");
}

// One messenger answer serves two purposes: with the sign-in page up it signs in, otherwise it is
// bound to the account.
void UIWeb::OnWXLoginResp(const std::string& code) {
    if (Login && Login->Shown()) Login->LoginWX(code);
    else if (Home) Home->BindWX(code);
}

// Expects the open ID, then "】", then the nickname. A result without that mark is taken as an
// error text and shown as it is.
void UIWeb::OnQQLoginResp(const std::string& result) {
    const size_t cut = result.find("】");
    if (cut == std::string::npos) {
        toast("登录QQ出错:" + result);
        return;
    }
    // The mark takes several bytes, so its own size is skipped rather than 1. In UTF-8 it has 3:
    // "abc】Li" is cut at 3 and the nickname starts at 6.
    const std::string openid = result.substr(0, cut), nickname = result.substr(cut + std::string("】").size());
    if (Login && Login->Shown()) Login->LoginQQ(openid, nickname);
    else if (Home) Home->BindQQ(openid, nickname);
}

} // namespace Quorvel::Web
