/*
 * Lays out the share, account and tutorial screens as trees of named widgets and registers a
 * builder for each. A builder makes the children first and adds the screen's own component last,
 * so the whole tree stands when the component is attached. Click handlers therefore fetch the
 * component from its object at the time of the tap, since it does not exist yet when they are
 * written. They hold the object by reference or pointer, which must outlive the buttons; it does,
 * as the buttons are its descendants. Buttons given a null handler get no listener here.
 */
#include "ui/account/AccountTemplates.h"

#include "core/Extension.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "ui/account/AccountBuild.h"
#include "ui/account/UIDevErrorDlg.h"
#include "ui/account/UIHome.h"
#include "ui/account/UILogin.h"
#include "ui/account/UIProjectShare.h"
#include "ui/account/UITutorialManager.h"
#include "ui/account/UIWeb.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {
namespace {

using Engine::SceneObject;
using namespace AccountBuild;
using Engine::UI::HAlign;

// The body starts 90 down, 26 below the 64-high header. Its parts are placed by hand from its top:
// the code picture covers 40 to 340, the expiry text 352 to 408, the upload or save slot starts at
// 420 and the note at 490. Changing one height means moving everything beneath it.
void BuildShare(SceneObject& root) {
    Panel(root);
    Header(&root, [&root] {
        if (auto* s = root.GetComponent<UIProjectShare>()) s->Deactivate();
    });
    SceneObject* body = Column(&root, "Body", 90, 520, 640);
    Text(body, "QRText", kTextSize, HAlign::Center, {0, 0}, {500, 30}, true);
    auto* qr = Engine::UI::CreateUiObject("QRCode", body);
    Place(qr, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {300, 300});
    qr->AddComponent<Engine::UI::RawImage>()->raycastTarget = false;
    Text(body, "ExpirationText", kTextSize, HAlign::Center, {0, -352}, {500, 56});
    // UploadObj and SaveObj both sit at -420, so they overlap whenever both are active.
    SceneObject* upload = Engine::UI::CreateUiObject("UploadObj", body);
    Place(upload, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -420}, {420, 56});
    auto* bkg = Engine::UI::UiControls::CreateButton(upload, "ShareBkg", "");
    Place(bkg->Owner(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    bkg->Owner()->GetComponent<Engine::UI::Image>()->color = {0.25f, 0.27f, 0.3f, 1};
    // The button's own label is switched off because ShareText, a sibling added after the button,
    // carries the caption instead.
    if (SceneObject* l = bkg->Owner()->FindChild("Label")) l->SetActive(false);
    auto* fill = Engine::UI::UiControls::CreateImage(bkg->Owner(), "ShareFill", Accent());
    // The fill covers the whole button, so it has to leave the taps to the button under it.
    fill->raycastTarget = false;
    Engine::UI::RectOf(fill->Owner())->StretchToParent();
    auto* shareText = Text(upload, "ShareText", kTextSize, HAlign::Center, {0, -14}, {400, 30}, true);
    shareText->color = glm::vec4(1.0f);
    bkg->onClick.AddListener([&root] {
        if (auto* s = root.GetComponent<UIProjectShare>()) s->Upload();
    });
    Btn(body, "SaveObj", Extension::LocString("_share_save_qr"), {0, -420}, {260, 52}, Accent(), [&root] {
        if (auto* s = root.GetComponent<UIProjectShare>()) s->Save();
    });
    auto* info = Text(body, "Info", kSmallSize, HAlign::Center, {0, -490}, {500, 80});
    info->SetText(Extension::LocString("_share_note"));
    root.AddComponent<UIProjectShare>();
}

void BuildLogin(SceneObject* parent) {
    SceneObject* page = Column(parent, "Login", 90, 560, 600);
    // Over the account page (binding, verifying) the page hides it and takes its taps, from
    // below the header down.
    auto* cover = Engine::UI::UiControls::CreateImage(page, "Cover", UIStyle::Instance().Bkg(0));
    cover->raycastTarget = true;
    // The cover reaches 2000 past the page to the left, right and bottom, but only 26 above it:
    // the page starts at 90, and 90 - 26 = 64 is the header's lower edge, so the back button stays
    // free.
    Engine::UI::RectOf(cover->Owner())->StretchToParent({-2000, -2000}, {2000, 26});
    Text(page, "Title", kTitleSize, HAlign::Center, {0, 0}, {540, 40}, true);
    SceneObject* tags = Column(page, "Tags", 56, 300, 44);
    // The tags are named by their text keys. The phone tag starts in the accent colour and the
    // email tag in grey, which matches a page that opens on the phone number.
    Btn(tags, "_phone", Extension::LocString("_phone"), {-76, 0}, {140, 44}, Accent(), nullptr);
    Btn(tags, "_email", Extension::LocString("_email"), {76, 0}, {140, 44}, Grey(), nullptr);
    // The phone and email fields share one slot, so one of them has to be inactive for the other
    // to be usable.
    Field(page, "PhoneInput", "手机号", {0, -116}, {460, 50});
    Field(page, "EmailInput", "邮箱地址", {0, -116}, {460, 50});
    // The code field spans -230 to 70 and the Send button 90 to 230, so together they line up with
    // the 460-wide fields above.
    Field(page, "VerificationCode", "验证码", {-80, -182}, {300, 50});
    Btn(page, "Send", "发送验证码", {160, -182}, {140, 50}, {0.2f, 0.56f, 1.0f, 1}, nullptr);
    Btn(page, "Submit", "开始登录", {0, -262}, {460, 56}, Grey(), nullptr);
    SceneObject* other = Column(page, "OtherLoginMethod", 350, 460, 90);
    auto* hint = Text(other, "Hint", kSmallSize, HAlign::Center, {0, 0}, {460, 24});
    hint->SetText("其他登录方式（手机版）");
    Btn(other, "WX", "微信", {-70, -34}, {120, 44}, {0.3f, 0.3f, 0.3f, 1}, nullptr);
    Btn(other, "QQ", "QQ", {70, -34}, {120, 44}, {0.3f, 0.3f, 0.3f, 1}, nullptr);
    page->AddComponent<Web::UILogin>();
}

void BuildHome(SceneObject* parent) {
    SceneObject* page = Column(parent, "Home", 80, 600, 720);
    Text(page, "RegisterDate", kTextSize, HAlign::Left, {0, 0}, {560, 30});
    Text(page, "RegisterAccount", kTitleSize, HAlign::Left, {0, -34}, {560, 36}, true);
    // Each pair is the object's name suffix and the caption shown: the first row becomes
    // "BindPhone". Renaming a suffix changes the name the row can be found by.
    const char* rows[4][2] = {{"Phone", "手机号"}, {"Email", "邮箱"}, {"WX", "微信"}, {"QQ", "QQ"}};
    for (int i = 0; i < 4; ++i) {
        // Rows are 54 high at steps of 62, leaving gaps of 8: they start at -90, -152, -214 and
        // -276. The last ends at -330, 20 above the Devices button, so a fifth row would run into
        // it.
        const float y = -90.0f - 62.0f * static_cast<float>(i);
        SceneObject* row = Engine::UI::CreateUiObject(std::string("Bind") + rows[i][0], page);
        Place(row, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, y}, {560, 54});
        auto* bg = row->AddComponent<Engine::UI::Image>();
        bg->color = UIStyle::Instance().Bkg(1.5f);
        // The row is made a button directly, without CreateButton, so it gets no label of its own;
        // the two texts below ignore taps and leave them to the row.
        row->AddComponent<Engine::UI::Button>();
        Text(row, "Name", kTextSize, HAlign::Left, {-140, -12}, {260, 30})->SetText(rows[i][1]);
        // The two boxes overlap by 20 in the middle, from -30 to -10, but their texts are aligned
        // to opposite edges, so only long ones can meet.
        Text(row, "State", kTextSize, HAlign::Right, {120, -12}, {300, 30});
    }
    Btn(page, "Devices", "登录设备管理", {0, -350}, {560, 50}, {0.25f, 0.27f, 0.3f, 1}, nullptr);
    Btn(page, "LogOut", "退出登录", {0, -412}, {560, 50}, {0.25f, 0.27f, 0.3f, 1}, nullptr);
    Btn(page, "Delete", "注销账号", {0, -474}, {560, 50}, {0.6f, 0.2f, 0.2f, 1}, nullptr);
    // The device page and the deletion page cover the account page.
    SceneObject* devices = Engine::UI::CreateUiObject("DeviceMgr", page);
    Engine::UI::RectOf(devices)->StretchToParent();
    devices->AddComponent<Engine::UI::Image>()->color = UIStyle::Instance().Bkg(0);
    Column(devices, "Container", 0, 600, 700);
    // Starts hidden, like the deletion page below, so the account page is what shows first.
    devices->SetActive(false);
    SceneObject* del = Engine::UI::CreateUiObject("DeleteAccount", page);
    Engine::UI::RectOf(del)->StretchToParent();
    del->AddComponent<Engine::UI::Image>()->color = UIStyle::Instance().Bkg(0);
    Text(del, "Risk", kTextSize, HAlign::Left, {0, 0}, {560, 300})
        ->SetText("注销后，账号的全部信息将被删除且无法恢复：绑定的手机号、邮箱和第三方账号将被解除，"
                  "所有登录设备将退出登录。");
    Btn(del, "Confirm", "确认注销", {0, -320}, {560, 52}, {0.6f, 0.2f, 0.2f, 1}, nullptr);
    del->SetActive(false);
    page->AddComponent<Web::UIHome>();
}

// The device error dialog: a dimmed cover with a box of title, message, feedback and close.
void BuildDevError(SceneObject* parent) {
    SceneObject* dlg = Engine::UI::CreateUiObject("DevErrorDlg", parent);
    Engine::UI::RectOf(dlg)->StretchToParent();
    auto* cover = dlg->AddComponent<Engine::UI::Image>();
    cover->color = {0, 0, 0, 0.55f};
    // While the dialog is up, the cover takes the taps that would otherwise reach the page behind
    // it.
    cover->raycastTarget = true;
    SceneObject* box = Engine::UI::CreateUiObject("Box", dlg);
    Place(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {520, 300});
    box->AddComponent<Engine::UI::Image>()->color = UIStyle::Instance().Bkg(1.5f);
    Text(box, "Title", kTitleSize, HAlign::Center, {0, -20}, {480, 36}, true);
    Text(box, "Message", kTextSize, HAlign::Left, {0, -70}, {480, 140});
    // The handlers capture the dialog rather than the screen's root, because the component they
    // call sits on the dialog object.
    Btn(box, "Feedback", "反馈问题", {-120, -228}, {220, 52}, Accent(), [dlg] {
        if (auto* d = dlg->GetComponent<Web::UIDevErrorDlg>()) d->OnFeedback();
    });
    Btn(box, "Close", "关闭", {120, -228}, {220, 52}, Grey(), [dlg] {
        if (auto* d = dlg->GetComponent<Web::UIDevErrorDlg>()) d->Deactivate();
    });
    dlg->AddComponent<Web::UIDevErrorDlg>();
    dlg->SetActive(false);
}

void BuildWeb(SceneObject& root) {
    Panel(root);
    // One header serves both the login and the account page, so a tap is passed to the component
    // to decide what going back means, where the other two screens simply deactivate.
    Header(&root, [&root] {
        if (auto* w = root.GetComponent<Web::UIWeb>()) w->OnClickHeader();
    });
    BuildLogin(&root);
    BuildHome(&root);
    auto* loading = Engine::UI::UiControls::CreateImage(&root, "Loading", glm::vec4(1.0f));
    loading->SetIcon("SVG/loading");
    loading->raycastTarget = false;
    Place(loading->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64});
    BuildDevError(&root);
    // Added after the page builders, so the login, account and error components are already
    // attached by now.
    root.AddComponent<Web::UIWeb>();
}

void BuildTutorials(SceneObject& root) {
    Panel(root);
    Header(&root, [&root] {
        if (auto* t = root.GetComponent<UITutorialManager>()) t->Deactivate();
    });
    Column(&root, "Tags", 72, 900, 48);
    Text(&root, "InfoBox", kTextSize, HAlign::Left, {0, -130}, {900, 50});
    auto* scroll = Engine::UI::UiControls::CreateScrollView(&root, "Items", true);
    // Anchored to the panel's top and bottom, so the list grows with the window: its height is the
    // panel's less 150, starting 145 down. In a panel 720 high it is 570 high and ends at 715, 5
    // above the bottom edge.
    Place(scroll->Owner(), {0.5f, 0}, {0.5f, 1}, {0.5f, 1}, {0, -145}, {900, -150});
    auto* loading = Engine::UI::UiControls::CreateImage(&root, "Loading", glm::vec4(1.0f));
    loading->SetIcon("SVG/loading");
    loading->raycastTarget = false;
    Place(loading->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64});
    root.AddComponent<UITutorialManager>();
}

} // namespace

// Only the three full screens get a template; the login page, account page and device error dialog
// are built as parts of the web screen.
void RegisterAccountTemplates() {
    Engine::Templates::Register(UIProjectShare::Template, BuildShare);
    Engine::Templates::Register(Web::UIWeb::Template, BuildWeb);
    Engine::Templates::Register(UITutorialManager::Template, BuildTutorials);
}

} // namespace Quorvel::UI
