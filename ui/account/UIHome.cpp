/*
 * Runs the account page and its two sub-pages, the device list and the deletion notice. Refresh
 * copies the account data in WebData to the labels; a binding change is sent through WebClient,
 * and a successful reply updates WebData before the page is redrawn. Reply handlers reach the page
 * through a Handle, because it may be gone by the time an answer arrives. Deletion spans several
 * widgets: ActivateDelete sets InDelete on the panel, OnConfirmDelete opens the login form for
 * verification, and that form calls back into DeleteByPhone or DeleteByEmail.
 */
#include "ui/account/UIHome.h"

#include "account/web/WebClient.h"
#include "account/web/WebData.h"
#include "core/DeviceId.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFind.h"
#include "ui/account/AccountBuild.h"
#include "ui/account/UILogin.h"
#include "ui/account/UIWeb.h"
#include "ui/kit/UIPopup.h"

#include <ctime>

namespace Quorvel::Web {
namespace {

using namespace Protocol;

// Without a popup instance the call does nothing and ok is dropped, so an action waiting for
// confirmation does not run.
void dlg(const std::string& title, const std::string& text, std::function<void()> ok = nullptr,
         const std::string& cancel = "_cancel", const std::string& confirm = "_confirm") {
    if (UI::UIPopup* p = UI::UIPopup::Instance()) p->ShowDlg(title, text, std::move(ok), cancel, confirm);
}
void toast(const std::string& text) {
    if (UI::UIPopup* p = UI::UIPopup::Instance()) p->ShowToast(text, 2);
}
UIWeb* web() { return UIWeb::Instance(); }

// Takes seconds since the epoch and gives the calendar day in the machine's time zone, so one
// value can read as different days on two machines: 0 is 1970-01-01 in UTC but 1969-12-31 to the
// west of it.
std::string localDate(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

} // namespace

// For example, 13812345678 becomes 138****5678, 12345 becomes 1**** and an empty string becomes
// ****.
std::string UIHome::MaskPhone(const std::string& phone) {
    // A number too short to keep three digits in front and four behind is masked whole.
    if (phone.size() < 7) return std::string(phone.substr(0, std::min<size_t>(phone.size(), 1))) + "****";
    return phone.substr(0, 3) + "****" + phone.substr(phone.size() - 4);
}

void UIHome::OnCreated() {
    Widget::OnCreated();
    Engine::SceneObject* root = Owner();
    RegisterDate = Engine::UI::FindComponent<Engine::UI::Label>(root, "RegisterDate");
    RegisterAccount = Engine::UI::FindComponent<Engine::UI::Label>(root, "RegisterAccount");
    // The order is shared with BindItems, rowSlots_ and the methods array in Activate; an index
    // must mean the same row in all of them.
    const char* rows[4] = {"Phone", "Email", "WX", "QQ"};
    for (int i = 0; i < 4; ++i)
        BindItems[i] = Engine::UI::FindComponent<Engine::UI::Label>(root, std::string("Bind") + rows[i] + "/State");
    // The label sits inside its row, so the row is the label's parent. Its height is recorded
    // here, before stackRows moves anything, and stays the reference for later layouts.
    for (int i = 0; i < 4; ++i)
        if (BindItems[i]) rowSlots_[i] = Engine::UI::RectOf(BindItems[i]->Owner()->Parent())->AnchoredPosition().y;
    // These buttons also keep their original height, so that stackRows can add an offset to it
    // each time instead of moving them further on every call.
    for (const char* name : {"Devices", "LogOut", "Delete"})
        if (Engine::SceneObject* o = root->FindChild(name))
            below_.emplace_back(o, Engine::UI::RectOf(o)->AnchoredPosition().y);
    DeviceMgr = root->FindChild("DeviceMgr");
    DeviceContainer = root->FindChild("DeviceMgr/Container");
    DeleteAccount = root->FindChild("DeleteAccount");
    Engine::UI::BindButton(root, "BindPhone", [this] { OnClickBindPhone(); });
    Engine::UI::BindButton(root, "BindEmail", [this] { OnClickBindEmail(); });
    Engine::UI::BindButton(root, "BindWX", [this] { OnClickBindWX(); });
    Engine::UI::BindButton(root, "BindQQ", [this] { OnClickBindQQ(); });
    Engine::UI::BindButton(root, "Devices", [this] { OnClickDeviceManage(); });
    Engine::UI::BindButton(root, "LogOut", [this] { OnClickLogOut(); });
    Engine::UI::BindButton(root, "Delete", [this] { OnClickDeleteAccount(); });
    Engine::UI::BindButton(root, "DeleteAccount/Confirm", [this] { OnConfirmDelete(); });
}

bool UIHome::Shown() const { return Owner()->ActiveSelf(); }
bool UIHome::DevicesShown() const { return DeviceMgr && DeviceMgr->ActiveSelf(); }
bool UIHome::DeleteShown() const { return DeleteAccount && DeleteAccount->ActiveSelf(); }
// Both conditions are needed: the notice must be visible and the panel must still carry the flag.
// The login form and deleteWith each test this before an account is deleted.
bool UIHome::InDeleteState() const { return DeleteShown() && web() && web()->InDelete; }

void UIHome::Activate() {
    Owner()->SetActive(true);
    // Closing the sub-pages also clears InDelete, so an abandoned deletion does not stay armed
    // when the page is shown again.
    DeactivateDevices();
    DeactivateDelete();
    Refresh();
    if (UIWeb* w = web()) w->SetHeader(UIWeb::HomeTitle);
    const std::string method = WebData::RegisterMethod();
    const char* methods[4] = {"phone", "email", "wxid", "qqid"};
    // The row of the method the account was registered with is hidden, so that method cannot be
    // unbound from here. An unrecognised method leaves all four rows visible.
    for (int i = 0; i < 4; ++i)
        if (BindItems[i]) BindItems[i]->Owner()->Parent()->SetActive(method != methods[i]);
    stackRows();
}

// With slots at 0, -60, -120 and -180 and the phone row hidden, the other three rows take 0, -60
// and -120, and the buttons below rise by 60. It relies on evenly spaced rows, since the step is
// taken from the first two slots only. Running it again gives the same layout, as the positions
// come from the recorded heights.
void UIHome::stackRows() {
    size_t shown = 0;
    for (Engine::UI::Label* item : BindItems) {
        // A skipped row does not use up a slot, which is what closes the gap.
        if (!item || !item->Owner()->Parent()->ActiveSelf()) continue;
        Engine::UI::RectTransform* r = Engine::UI::RectOf(item->Owner()->Parent());
        r->SetAnchoredPosition(glm::vec2(r->AnchoredPosition().x, rowSlots_[shown++]));
    }
    const float step = rowSlots_[0] - rowSlots_[1];
    const float rise = step * static_cast<float>(rowSlots_.size() - shown);
    for (const auto& [o, y] : below_) {
        Engine::UI::RectTransform* r = Engine::UI::RectOf(o);
        r->SetAnchoredPosition(glm::vec2(r->AnchoredPosition().x, y + rise));
    }
}

void UIHome::Deactivate() { Owner()->SetActive(false); }

void UIHome::Refresh() {
    if (RegisterDate) RegisterDate->SetText("注册日期：" + localDate(WebData::RegisterDate()));
    const std::string method = WebData::RegisterMethod();
    if (RegisterAccount) {
        // The length test matches the limit in MaskPhone. A shorter number leaves the label with
        // the text it already had, as does an unknown method.
        if (method == "phone" && WebData::Phone().size() > 6) RegisterAccount->SetText(MaskPhone(WebData::Phone()));
        else if (method == "email") RegisterAccount->SetText(WebData::Email());
        else if (method == "wxid") RegisterAccount->SetText("微信:" + WebData::WXNickName());
        else if (method == "qqid") RegisterAccount->SetText("QQ:" + WebData::QQNickName());
    }
    // The emptiness test comes first because MaskPhone would turn a missing number into asterisks.
    if (BindItems[0]) BindItems[0]->SetText(WebData::Phone().empty() ? "未绑定" : MaskPhone(WebData::Phone()));
    if (BindItems[1]) BindItems[1]->SetText(WebData::Email().empty() ? "未绑定" : WebData::Email());
    if (BindItems[2]) BindItems[2]->SetText(WebData::WXID().empty() ? "未绑定" : "已绑定:" + WebData::WXNickName());
    if (BindItems[3]) BindItems[3]->SetText(WebData::QQID().empty() ? "未绑定" : "已绑定:" + WebData::QQNickName());
}

// The method must be one of the keys phone, email, wxid or qqid, the same ones that RegisterMethod
// is compared with. The local value is cleared only after the server has agreed.
void UIHome::unbind(const std::string& method) {
    DeBindReq req;
    req.UID = WebData::UID();
    req.Method = method;
    Engine::Handle<UIHome> h(this);
    WebClient::Post<DeBindRes>(
        req,
        [h, method](DeBindRes& res) {
            if (!res.Success()) return res.ShowMessage(false);
            if (method == "phone") WebData::SetPhone("");
            else if (method == "email") WebData::SetEmail("");
            else if (method == "wxid") WebData::SetWXID("");
            else if (method == "qqid") WebData::SetQQID("");
            // Refresh is enough here, because which rows are visible depends on the registration
            // method and not on what is bound.
            if (UIHome* home = h.Get()) home->Refresh();
            toast("已解除绑定");
        },
        UIWeb::OnCallFailed);
}

// One button does both jobs: with no number stored it opens the login form to bind one, otherwise
// it asks before unbinding.
void UIHome::OnClickBindPhone() {
    if (WebData::Phone().empty()) {
        if (UIWeb* w = web(); w && w->Login) w->Login->Activate(UILogin::EMode::Phone, UILogin::EType::Bind);
        return;
    }
    dlg("提示", "确定要解除绑定手机号吗？解除后无法通过该手机号登录此账户", [this] { unbind("phone"); });
}

void UIHome::OnClickBindEmail() {
    if (WebData::Email().empty()) {
        if (UIWeb* w = web(); w && w->Login) w->Login->Activate(UILogin::EMode::Email, UILogin::EType::Bind);
        return;
    }
    dlg("提示", "确定要解除绑定邮箱吗？解除后无法通过邮箱登录此账户", [this] { unbind("email"); });
}

// The messenger bindings exist on the phone builds only.
void UIHome::OnClickBindWX() { toast(WebData::WXID().empty() ? "PC端暂时不支持微信登录" : "PC端暂时不支持该功能"); }
void UIHome::OnClickBindQQ() { toast(WebData::QQID().empty() ? "PC端暂时不支持QQ登录" : "PC端暂时不支持该功能"); }

void UIHome::BindWX(const std::string& code) {
    BindReq req;
    req.WXCode = code;
    // The stored ID and nickname come from the reply; the code is only sent with the request.
    bind(req, "已绑定微信", [](const BindRes& res) {
        WebData::SetWXID(res.ID);
        WebData::SetWXNickName(res.NickName);
    });
}

void UIHome::BindQQ(const std::string& openid, const std::string& nickname) {
    BindReq req;
    req.QQID = openid;
    req.QQNickName = nickname;
    // Here too the reply decides what is stored, even though the request already carries an ID and
    // a nickname.
    bind(req, "已绑定QQ", [](const BindRes& res) {
        WebData::SetQQID(res.ID);
        WebData::SetQQNickName(res.NickName);
    });
}

void UIHome::bind(Protocol::BindReq req, const std::string& bound, std::function<void(const Protocol::BindRes&)> keep) {
    // The UID is filled in here, so callers set only the fields of their own method.
    req.UID = WebData::UID();
    Engine::Handle<UIHome> h(this);
    WebClient::Post<BindRes>(
        req,
        [h, bound, keep = std::move(keep)](BindRes& res) {
            if (!res.Success()) return res.ShowMessage(true);
            // This must come before Activate, whose Refresh reads the new values from WebData. It
            // also runs when the page is gone, so the binding is still recorded.
            keep(res);
            if (UIHome* home = h.Get()) home->Activate();
            toast(bound);
        },
        UIWeb::OnCallFailed);
}

// The device page opens only when the reply arrives, since its rows are built from the list in it.
void UIHome::OnClickDeviceManage() {
    QueryDeviceReq req;
    req.UID = WebData::UID();
    Engine::Handle<UIHome> h(this);
    WebClient::Post<QueryDeviceRes>(
        req,
        [h](QueryDeviceRes& res) {
            if (UIHome* home = h.Get()) home->ActivateDevices(res.Devices);
        },
        UIWeb::OnCallFailed);
}

void UIHome::ActivateDevices(const std::vector<DeviceItem>& devices) {
    // The row buttons hold just an index, which OnClickDevice resolves against this copy, so list
    // and rows have to be replaced together.
    devices_ = devices;
    if (!DeviceMgr || !DeviceContainer) return;
    DeviceMgr->SetActive(true);
    // The page is filled again after a device is deleted, so rows of the previous list have to go
    // first.
    for (Engine::SceneObject* child : DeviceContainer->Children()) Engine::SceneObject::Destroy(child);
    const std::string self = DeviceId::Get();
    for (size_t i = 0; i < devices.size(); ++i) {
        Engine::SceneObject* row = Engine::UI::CreateUiObject("Device" + std::to_string(i), DeviceContainer);
        // Rows are 64 high and 70 apart, leaving a gap of 6; the third one, with i = 2, sits at
        // -140.
        UI::AccountBuild::Place(row, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -70.0f * static_cast<float>(i)}, {560, 64});
        auto* name = UI::AccountBuild::Text(row, "DeviceName", UI::AccountBuild::kTextSize, Engine::UI::HAlign::Left,
                                            {-90, -6}, {360, 28});
        name->SetText(devices[i].Model);
        auto* date = UI::AccountBuild::Text(row, "LastLoginDate", UI::AccountBuild::kSmallSize,
                                            Engine::UI::HAlign::Left, {-90, -36}, {360, 24});
        date->SetText(devices[i].LastLoginDate);
        // The device in use gets a grey button that only labels it; OnClickDevice ignores a click
        // on it.
        const bool mine = devices[i].ID == self;
        UI::AccountBuild::Btn(row, "Btn", mine ? "当前设备" : "删除设备", {210, -10}, {130, 44},
                              mine ? UI::AccountBuild::Grey() : glm::vec4(0.85f, 0.25f, 0.25f, 1),
                              [this, i] { OnClickDevice(i); });
    }
    if (UIWeb* w = web()) w->SetHeader("登录设备管理");
}

void UIHome::DeactivateDevices() {
    // The header is reset only if the device page was open, so closing it twice does not overwrite
    // another title.
    if (DeviceMgr && DeviceMgr->ActiveSelf()) {
        DeviceMgr->SetActive(false);
        if (UIWeb* w = web()) w->SetHeader(UIWeb::HomeTitle);
    }
}

void UIHome::OnClickDevice(size_t index) {
    if (index >= devices_.size() || devices_[index].ID == DeviceId::Get()) return;
    // The ID is copied because devices_ may be replaced while the question is open, and the index
    // could then point at another device.
    const std::string id = devices_[index].ID;
    dlg("提示", "确定要删除设备吗？删除后该设备需要重新登录才可以继续使用", [this, id] {
        DeleteDeviceReq req;
        req.UID = WebData::UID();
        req.DeviceID = id;
        Engine::Handle<UIHome> h(this);
        WebClient::Post<QueryDeviceRes>(
            req,
            [h](QueryDeviceRes& res) {
                // The reply brings a device list of its own, from which the page is rebuilt.
                if (UIHome* home = h.Get()) home->ActivateDevices(res.Devices);
            },
            UIWeb::OnCallFailed);
    });
}

void UIHome::OnClickLogOut() {
    dlg("退出登录", "确定要退出登录吗？", [this] {
        // Signing out is the device deletion request with this device's own ID.
        DeleteDeviceReq req;
        req.UID = WebData::UID();
        req.DeviceID = DeviceId::Get();
        // The request has to take the UID before this line; the other way round it would be sent
        // with an empty one.
        WebData::SetUID("");
        Engine::Handle<UIHome> h(this);
        WebClient::Post<QueryDeviceRes>(
            req,
            [h](QueryDeviceRes&) {
                if (UIHome* home = h.Get()) home->Deactivate();
                if (UIWeb* w = web(); w && w->Login) w->Login->Activate(UILogin::EMode::Login, UILogin::EType::Login);
            },
            UIWeb::OnCallFailed);
    });
}

// Confirming here deletes nothing yet; it only opens the risk notice, whose own button leads on to
// verification.
void UIHome::OnClickDeleteAccount() {
    dlg(
        "注销账号", "确定要注销账号吗？注销是极其危险的行为，请务必谨慎操作！", [this] { ActivateDelete(); }, "取消",
        "查看风险");
}

void UIHome::ActivateDelete() {
    if (!DeleteAccount) return;
    DeleteAccount->SetActive(true);
    if (UIWeb* w = web()) {
        w->SetHeader("风险告知");
        w->InDelete = true;
    }
}

// Unlike DeactivateDevices, this sets the home title even when the notice was not open.
void UIHome::DeactivateDelete() {
    if (DeleteAccount) DeleteAccount->SetActive(false);
    if (UIWeb* w = web()) {
        w->SetHeader(UIWeb::HomeTitle);
        w->InDelete = false;
    }
}

void UIHome::OnConfirmDelete() {
    if (WebData::UID().empty()) return toast("登录已过期，请重新登录");
    const std::string method = WebData::RegisterMethod();
    std::string word;
    if (method == "phone") word = "手机";
    else if (method == "email") word = "邮箱";
    else if (method == "wxid") word = "微信";
    else if (method == "qqid") word = "QQ";
    else return toast("未知账号类型");
    dlg(
        "注销账号", "你当前账号通过" + word + "注册，如果要注销，须先验证" + word + "授权，才可以进行注销",
        [method] {
            // The panel is looked up when the user confirms, not when the question is put. Only
            // phone and e-mail lead to the login form; the other two methods end with a toast.
            UIWeb* w = web();
            if (method == "phone" && w && w->Login) w->Login->Activate(UILogin::EMode::Phone, UILogin::EType::Delete);
            else if (method == "email" && w && w->Login)
                w->Login->Activate(UILogin::EMode::Email, UILogin::EType::Delete);
            else if (method == "wxid") toast("PC端暂时不支持微信登录，请使用手机登录后再注销");
            else if (method == "qqid") toast("PC端暂时不支持QQ登录，请使用手机登录后再注销");
        },
        "取消", "开始授权并注销");
}

void UIHome::DeleteByPhone(const std::string& phone, const std::string& code) {
    DeleteAccountReq req;
    req.Address = phone;
    req.VerifyCode = code;
    deleteWith(std::move(req));
}

// Phone numbers and e-mail addresses travel in the same Address field, so one request serves both.
void UIHome::DeleteByEmail(const std::string& email, const std::string& code) { DeleteByPhone(email, code); }

void UIHome::deleteWith(DeleteAccountReq req) {
    // Tested again at the moment of sending, so a verification that arrives after the user has
    // left the deletion page sends nothing.
    if (!InDeleteState()) return;
    req.UID = WebData::UID();
    Engine::Handle<UIHome> h(this);
    WebClient::Post<DeleteAccountRes>(
        req,
        [h](DeleteAccountRes& res) {
            if (!res.Success()) return res.ShowMessage(true);
            if (UI::UIPopup* p = UI::UIPopup::Instance()) p->ShowDlg("提示", "已成功注销账号");
            if (UIHome* home = h.Get()) {
                // This also clears InDelete, so a repeated submit no longer passes InDeleteState.
                home->DeactivateDelete();
                home->Deactivate();
            }
            if (UIWeb* w = web()) {
                if (w->Login) w->Login->Deactivate();
                w->Deactivate();
            }
            // The local sign-in is dropped only after the server has reported success; a refused
            // deletion leaves the user signed in.
            WebData::SetUID("");
        },
        UIWeb::OnCallFailed);
}

} // namespace Quorvel::Web
