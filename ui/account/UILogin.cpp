/*
 * Drives one form that serves sign-in, binding a phone or e-mail, and verification before account
 * deletion. Activate sets the mode and purpose, and usesPhone turns the mode and the selected tab
 * into the one choice that validation, code requests and the displayed colours follow. The user
 * first has a code sent and then submits it with the address. After a successful sign-in or
 * binding the home page replaces the form, while a deletion is handed to UIHome, which sends that
 * request itself.
 */
#include "ui/account/UILogin.h"

#include "account/web/Protocol.h"
#include "account/web/WebClient.h"
#include "account/web/WebData.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/Logger.h"
#include "engine/app/Time.h"
#include "engine/ui/UiFind.h"
#include "ui/account/UIHome.h"
#include "ui/account/UIWeb.h"
#include "ui/kit/UIPopup.h"

#include <cmath>
#include <regex>

namespace Quorvel::Web {
namespace {

using namespace Protocol;

void dlg(const std::string& title, const std::string& text) {
    if (UI::UIPopup* p = UI::UIPopup::Instance()) p->ShowDlg(title, text);
}
void toast(const std::string& text) {
    if (UI::UIPopup* p = UI::UIPopup::Instance()) p->ShowToast(text, 2);
}
void show(Engine::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}

// The parameter is unsigned because isalnum is undefined for negative values, which bytes of
// non-ASCII text would give as plain char.
bool localChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    static const std::string extra = "-!#$%&'*+/=?^_`{|}~";
    return extra.find(static_cast<char>(c)) != std::string::npos;
}

} // namespace

// Eleven digits, the first 1 and the second 3 to 9: 13812345678 passes, 12812345678 does not.
// Spaces or a country prefix also fail, as the whole text must match.
bool UILogin::IsValidPhoneNumber(const std::string& text) {
    static const std::regex phone("^1[3-9][0-9]{9}$");
    return std::regex_match(text, phone);
}

// Walks over the local part with i, which must end on the @ sign, and then checks the rest as the
// domain. Empty text fails at the @ test.
bool UILogin::IsValidEmail(const std::string& text) {
    if (!text.empty() && text[0] == '.') return false;
    size_t i = 0;
    if (!text.empty() && text[0] == '"') {
        // A quoted local part: any character but a quote, CR or backslash, or one of them escaped.
        for (i = 1; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\') {
                // A backslash must be followed by a quote, CR or another backslash. The pair is
                // skipped together, so an escaped quote does not end the local part.
                if (i + 1 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\r' && text[i + 1] != '\\'))
                    return false;
                ++i;
            } else if (text[i] == '\r') {
                return false;
            }
        }
        // The text ran out before a closing quote.
        if (i >= text.size()) return false;
        ++i; // the closing quote
    } else {
        for (; i < text.size() && text[i] != '@'; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '.') {
                // Together with the tests for a dot at the start and at the end, this allows
                // single dots between other characters: a.b is accepted, a..b is not.
                if (i > 0 && text[i - 1] == '.') return false;
            } else if (!localChar(c)) {
                return false;
            }
        }
        if (i > 0 && text[i - 1] == '.') return false;
    }
    if (i >= text.size() || text[i] != '@') return false;
    // Letters of other scripts count as word characters of the domain (never as its ASCII ends).
    std::string domain = text.substr(i + 1);
    // Each byte of a multi-byte character becomes an underscore, which the rule below allows
    // inside the domain but not at its start or in its last part.
    for (char& c : domain)
        if (static_cast<unsigned char>(c) >= 0x80) c = '_';
    // At least two characters must stand before the final part, and that part needs two letters:
    // ab.cn passes, a.cn and ab.c do not. A second @ fails here as well.
    static const std::regex rule("^[a-z0-9][a-z0-9_.\\-]*[a-z0-9]\\.[a-z][a-z.]*[a-z]$", std::regex::icase);
    return std::regex_match(domain, rule);
}

void UILogin::OnCreated() {
    Widget::OnCreated();
    Engine::SceneObject* root = Owner();
    PhoneInput = Engine::UI::FindComponent<Engine::UI::InputField>(root, "PhoneInput");
    EmailInput = Engine::UI::FindComponent<Engine::UI::InputField>(root, "EmailInput");
    VerificationCode = Engine::UI::FindComponent<Engine::UI::InputField>(root, "VerificationCode");
    Tags = root->FindChild("Tags");
    TagPhone = Engine::UI::FindComponent<Engine::UI::Image>(root, "Tags/_phone");
    TagEmail = Engine::UI::FindComponent<Engine::UI::Image>(root, "Tags/_email");
    SendBkg = Engine::UI::FindComponent<Engine::UI::Image>(root, "Send");
    VerifyWait = Engine::UI::FindComponent<Engine::UI::Label>(root, "Send/Label");
    LoginBkg = Engine::UI::FindComponent<Engine::UI::Image>(root, "Submit");
    BtnText = Engine::UI::FindComponent<Engine::UI::Label>(root, "Submit/Label");
    Title = Engine::UI::FindComponent<Engine::UI::Label>(root, "Title");
    OtherLoginMethod = root->FindChild("OtherLoginMethod");
    Engine::UI::BindButton(root, "Tags/_phone", [this] { OnSelectTag("_phone"); });
    Engine::UI::BindButton(root, "Tags/_email", [this] { OnSelectTag("_email"); });
    Engine::UI::BindButton(root, "Send", [this] { OnSendVerifyCode(); });
    Engine::UI::BindButton(root, "Submit", [this] { OnLogin(); });
    Engine::UI::BindButton(root, "OtherLoginMethod/WX", [this] { OnWXLogin(); });
    Engine::UI::BindButton(root, "OtherLoginMethod/QQ", [this] { OnQQLogin(); });
}

bool UILogin::Shown() const { return Owner()->ActiveSelf(); }

void UILogin::Activate(EMode mode, EType type) {
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling(); // over the account page when binding or verifying from there
    mode_ = mode;
    type_ = type;
    if (mode == EMode::Login) {
        show(Tags, true);
        // Signing in starts on the phone tab each time, whichever tab was used last.
        OnSelectTag("_phone");
    } else {
        // With the tabs hidden the mode alone picks the input; lastTag_ keeps its old value, which
        // usesPhone ignores outside Login mode.
        show(Tags, false);
        show(PhoneInput ? PhoneInput->Owner() : nullptr, mode == EMode::Phone);
        show(EmailInput ? EmailInput->Owner() : nullptr, mode == EMode::Email);
    }
    struct Texts {
        const char *btn, *title, *header;
    };
    // The sign-in texts are the default; the phone and e-mail modes replace them according to
    // whether the purpose is deletion or binding.
    Texts t{"开始登录", "嗨，欢迎使用Quorvel", "登录"};
    if (mode == EMode::Phone)
        t = type == EType::Delete ? Texts{"开始验证", "验证您的手机号：", "验证手机"}
                                  : Texts{"开始绑定", "绑定您的手机号：", "绑定手机"};
    else if (mode == EMode::Email)
        t = type == EType::Delete ? Texts{"开始验证", "验证您的邮箱：", "验证邮箱"}
                                  : Texts{"开始绑定", "绑定您的邮箱：", "绑定邮箱"};
    if (BtnText) BtnText->SetText(t.btn);
    if (Title) Title->SetText(t.title);
    if (UIWeb* web = UIWeb::Instance()) web->SetHeader(t.header);
    show(OtherLoginMethod, mode == EMode::Login);
}

// The inputs are emptied so that no address or code is left for the next purpose. The wait time is
// not reset, so closing and reopening the form does not allow a new code early.
void UILogin::Deactivate() {
    Owner()->SetActive(false);
    for (Engine::UI::InputField* f : {PhoneInput, EmailInput, VerificationCode})
        if (f) f->SetTextWithoutNotify("");
}

void UILogin::OnSelectTag(const std::string& tag) {
    lastTag_ = tag;
    show(PhoneInput ? PhoneInput->Owner() : nullptr, tag == "_phone");
    show(EmailInput ? EmailInput->Owner() : nullptr, tag == "_email");
    const glm::vec4 on = Color1, off{0.3f, 0.3f, 0.3f, 1};
    if (TagPhone) TagPhone->color = tag == "_phone" ? on : off;
    if (TagEmail) TagEmail->color = tag == "_email" ? on : off;
}

// The tab counts only in Login mode; in the other modes the mode itself names the kind of address.
bool UILogin::usesPhone() const { return mode_ == EMode::Phone || (mode_ == EMode::Login && lastTag_ == "_phone"); }

std::string UILogin::address() const {
    const Engine::UI::InputField* f = usesPhone() ? PhoneInput : EmailInput;
    // A missing input gives an empty address, which fails both validity checks.
    return f ? f->Text() : "";
}

void UILogin::Update() {
    // The submit button's colour follows the address on every update, but it is only a hint:
    // OnLogin checks the address again.
    const bool valid = usesPhone() ? IsValidPhoneNumber(address()) : IsValidEmail(address());
    if (LoginBkg) LoginBkg->color = valid ? Color2 : glm::vec4(0.5f, 0.5f, 0.5f, 1);
    // A negative time means no wait is running, so the send button gets its normal text and colour
    // back.
    if (waitTime_ < 0) {
        if (VerifyWait) VerifyWait->SetText("发送验证码");
        if (SendBkg) SendBkg->color = Color1;
        return;
    }
    waitTime_ -= Engine::Time::DeltaTime();
    if (SendBkg) SendBkg->color = {0.5f, 0.5f, 0.5f, 1};
    // The clamp keeps a long frame from showing a negative count: with 0.3 s left, a frame of 0.9
    // s gives -0.6, which would round to -1 but is shown as 0.
    if (VerifyWait)
        VerifyWait->SetText(std::to_string(static_cast<int>(std::lround(std::max(0.0f, waitTime_)))) + "S 重新发送");
}

void UILogin::OnSendVerifyCode() {
    // Clicks during the countdown are ignored without a message, as the button already shows the
    // seconds left.
    if (waitTime_ > 0) return;
    if (const std::string problem = WebClient::ConfigurationProblem(); !problem.empty())
        return dlg(Extension::LocString("_web_notice_title"), problem);
    SendVerifyCodeReq req;
    if (usesPhone()) {
        if (!IsValidPhoneNumber(address())) return dlg("格式不正确", "请输入正确的手机号码");
        req.Type = "Phone";
        req.Phone = address();
    } else {
        if (!IsValidEmail(address())) return dlg("格式不正确", "请输入正确的邮箱地址");
        req.Type = "Mail";
        req.Mail = address();
    }
    Engine::Handle<UILogin> h(this);
    WebClient::Post<SendVerifyCodeRes>(
        req,
        [h](SendVerifyCodeRes& res) {
            if (!res.Success()) return res.ShowMessage(false);
            Logger::Log("验证码已发送");
            // The wait starts only once the server has accepted the request, so after a refusal
            // the user can correct the address and try again at once.
            if (UILogin* l = h.Get()) l->waitTime_ = 60;
        },
        UIWeb::OnCallFailed);
}

// The address is checked first, then the code, then the client configuration, and the first
// problem found ends the call with a dialog, before any request is sent.
void UILogin::OnLogin() {
    const std::string addr = address();
    if (mode_ == EMode::Phone && !IsValidPhoneNumber(addr))
        return dlg(Extension::LocString("_web_notice_title"), Extension::LocString("_web_invalid_phone"));
    if (mode_ == EMode::Email && !IsValidEmail(addr))
        return dlg(Extension::LocString("_web_notice_title"), Extension::LocString("_web_invalid_email"));
    if (mode_ == EMode::Login) {
        if (lastTag_ == "_phone" && !IsValidPhoneNumber(addr)) return dlg("格式不正确", "请输入正确的手机号码");
        if (lastTag_ == "_email" && !IsValidEmail(addr)) return dlg("格式不正确", "请输入正确的邮箱地址");
    }
    const std::string code = VerificationCode ? VerificationCode->Text() : "";
    if (code.empty()) return dlg(Extension::LocString("_web_notice_title"), Extension::LocString("_web_code_empty"));
    if (const std::string problem = WebClient::ConfigurationProblem(); !problem.empty())
        return dlg(Extension::LocString("_web_notice_title"), problem);
    // It captures nothing and finds the panel when the reply arrives, so it does not depend on
    // this form still existing.
    auto openHome = [] {
        if (UIWeb* web = UIWeb::Instance()) {
            if (web->Home) web->Home->Activate();
            if (web->Login) web->Login->Deactivate();
        }
    };
    if (mode_ == EMode::Login) {
        LoginReq req;
        req.Address = addr;
        req.VerifyCode = code;
        WebClient::Post<LoginRes>(
            req,
            [openHome](LoginRes& res) {
                if (res.Success()) openHome();
                else res.ShowMessage(true);
            },
            UIWeb::OnCallFailed);
        return;
    }
    if (type_ == EType::Bind) {
        BindReq req;
        req.UID = WebData::UID();
        req.Address = addr;
        req.VerifyCode = code;
        // Mode and address are copied for the reply, because the form may be cleared or reopened
        // for something else before it comes.
        const bool phone = mode_ == EMode::Phone;
        WebClient::Post<BindRes>(
            req,
            [openHome, phone, addr](BindRes& res) {
                if (!res.Success()) return res.ShowMessage(true);
                // Stored before openHome, so that the home page already shows the new binding.
                if (phone) WebData::SetPhone(addr);
                else WebData::SetEmail(addr);
                openHome();
            },
            UIWeb::OnCallFailed);
        return;
    }
    UIWeb* web = UIWeb::Instance();
    // Without an open deletion page the submit does nothing here; the code alone is not enough to
    // delete an account.
    if (type_ == EType::Delete && web && web->Home && web->Home->InDeleteState()) {
        if (mode_ == EMode::Phone) web->Home->DeleteByPhone(addr, code);
        else web->Home->DeleteByEmail(addr, code);
    }
}

// The messenger sign-ins exist on the phone builds only.
void UILogin::OnWXLogin() { toast("PC端暂时不支持微信登录"); }
void UILogin::OnQQLogin() { toast("PC端暂时不支持QQ登录"); }

void UILogin::LoginWX(const std::string& code) {
    // An ID of four characters or fewer is treated as unusable and ignored; LoginQQ applies the
    // same limit.
    if (code.size() <= 4) return;
    LoginReq req;
    req.WXCode = code;
    signIn(req);
}

void UILogin::LoginQQ(const std::string& openid, const std::string& nickname) {
    if (openid.size() <= 4) return;
    LoginReq req;
    req.QQID = openid;
    req.QQNickName = nickname;
    signIn(req);
}

void UILogin::signIn(const LoginReq& req) {
    WebClient::Post<LoginRes>(
        req,
        [](LoginRes& res) {
            // A refused sign-in leaves the form open as it was.
            if (!res.Success()) return;
            if (UIWeb* web = UIWeb::Instance()) {
                if (web->Home) web->Home->Activate();
                if (web->Login) web->Login->Deactivate();
            }
        },
        UIWeb::OnCallFailed);
}

} // namespace Quorvel::Web
