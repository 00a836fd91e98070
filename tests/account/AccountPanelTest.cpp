// The account screens as a person meets them, through the UI harness against the local account
// server and object store: signing in and out, sharing a project by its code, and the tutorial
// catalogue. Each writes the picture of its panel.
#include "account/AccountFixture.h"
#include "account/SilentPeer.h"
#include "account/TestObjectStore.h"
#include "account/store/OSSManager.h"
#include "account/store/ShareQR.h"
#include "account/web/WebData.h"
#include "core/Extension.h"
#include "core/DeviceId.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/StringCipher.h"
#include "core/remote/RemoteBuildSettings.h"
#include "editor/EditorFixture.h"
#include "engine/platform/Platform.h"
#include "project/ProjectArchive.h"
#include "support/ScratchDataFolder.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFind.h"
#include "engine/ui/Label.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "ui/UiShots.h"
#include "ui/account/AccountScreens.h"
#include "ui/account/UIDevErrorDlg.h"
#include "ui/account/UIHome.h"
#include "ui/account/UILogin.h"
#include "ui/account/UIProjectShare.h"
#include "ui/account/UITutorialManager.h"
#include "ui/account/UIWeb.h"
#include "ui/export/UIFeedback.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIPopup.h"

#include <filesystem>
#include <thread>

namespace QvTest {
namespace {

using namespace Quorvel;
namespace fs = std::filesystem;

class AccountPanelTest : public EditorTestBase {
protected:
    void SetUp() override {
        EditorTestBase::SetUp();
        PlayerConfig::SetQVWebURL(account.Base());
        Web::WebClient::SetKIP(kAccountKey);
        Account::OSSManager::SetEndPoint(store.EndPoint());
        PlayerConfig::SetAccessKeyId(StringCipher::Encrypt(TestObjectStore::KeyId, PlayerConfig::CipherPassPhrase()));
        PlayerConfig::SetAccessKeySecret(
            StringCipher::Encrypt(TestObjectStore::Secret, PlayerConfig::CipherPassPhrase()));
        PlayerConfig::SetProjBucketName("proj-test");
        PlayerConfig::SetTutBucketName("tut-test");
        ASSERT_NE(Open(), nullptr);
        UI::InstallAccountScreens();
        ASSERT_EQ(Account::OSSManager::ConfigurationProblem(), "") << "the store's settings outlive the start";
        // The library's refresh is the one the downloads call.
        ASSERT_TRUE(Account::AccountHooks::Get().RefreshProjects);
    }
    // Frames until `done` holds (the transfers run on their own threads).
    bool StepUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < limit) {
            ui->Step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void TapPath(Engine::SceneObject* root, const std::string& path) {
        Engine::SceneObject* o = root->FindChild(path);
        ASSERT_NE(o, nullptr) << path;
        ui->Tap(o);
        ui->Step(2);
    }
    void TypeInto(Engine::UI::InputField* field, const std::string& text) {
        ASSERT_NE(field, nullptr);
        ui->Tap(field->Owner());
        ui->Type(text);
        ui->Step();
    }
    static UI::UIPopup* Popup() { return UI::UIPopup::Instance(); }
    static bool PopupShown() {
        return Popup() && Popup()->Owner()->ActiveSelf() && Popup()->Dlg->Owner()->ActiveSelf();
    }

    AccountServer account{kAccountKey};
    TestObjectStore store;
};

// Without a server that answers, or without its settings, the panel says so and closes instead
// of leaving its "connecting" spinner turning.
TEST_F(AccountPanelTest, AnUnreachableOrUnsetServerIsSaidAndThePanelCloses) {
    struct {
        const char* what;
        std::function<void()> setUp;
        std::string message;
    } cases[] = {
        {"no answer", [] { PlayerConfig::SetQVWebURL("http://127.0.0.1:1"); },
         Extension::LocString("_web_server_unreachable")},
        {"no signing key", [] { Web::WebClient::SetKIP(""); }, Extension::LocString("_web_cannot_sign_in")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        UI::OpenAccount();
        Web::UIWeb* web = Web::UIWeb::Instance();
        ASSERT_NE(web, nullptr);
        ASSERT_TRUE(StepUntil([&] { return PopupShown() && Popup()->Info->Text().rfind(c.message, 0) == 0; }))
            << (Popup() ? Popup()->Info->Text() : "");
        EXPECT_FALSE(web->Shown()) << "no panel left waiting";
        Popup()->OnClickConfirm();
        ui->Step(2);
    }
}

TEST_F(AccountPanelTest, SigningInWithACodeShowsTheAccountPageAndSigningOutClearsIt) {
    account.Reply("/web/query.php", {{"Result", "Login"}});
    UI::OpenAccount();
    Web::UIWeb* web = Web::UIWeb::Instance();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(StepUntil([&] { return web->Login->Shown(); }));
    EXPECT_EQ(web->HeaderText->Text(), "登录");
    EXPECT_FALSE(web->Loading->ActiveSelf());
    EXPECT_EQ(web->Login->Title->Text(), "嗨，欢迎使用Quorvel");
    EXPECT_TRUE(ui->SavePng(ShotPath("signin-panel.png")));
    ASSERT_EQ(account.Calls().size(), 1u);
    EXPECT_EQ(account.Calls()[0].data["DeviceID"], DeviceId::Get());
    EXPECT_TRUE(account.Calls()[0].data["Credential"].is_null()) << "nobody signed in yet";

    // A wrong number is refused before anything is sent.
    TypeInto(web->Login->PhoneInput, "12345");
    TypeInto(web->Login->VerificationCode, "2468");
    TapPath(web->Login->Owner(), "Submit");
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(Popup()->Title->Text(), "格式不正确");
    EXPECT_EQ(Popup()->Info->Text(), "请输入正确的手机号码");
    Popup()->OnClickConfirm();
    EXPECT_EQ(account.Calls().size(), 1u);

    web->Login->PhoneInput->SetText("");
    TypeInto(web->Login->PhoneInput, "13812345678");
    ui->Step(2);
    EXPECT_EQ(web->Login->LoginBkg->color, web->Login->Color2) << "ready to submit";
    account.Reply("/web/login.php", {{"Result", "Success"},
                                     {"UID", "U-1"},
                                     {"IssueTime", 1767225600},
                                     {"Phone", "13812345678"},
                                     {"RegisterMethod", "phone"},
                                     {"RegisterDate", 1700000000},
                                     {"QQID", "q-1"},
                                     {"QQNickName", "企鹅"}});
    TapPath(web->Login->Owner(), "Submit");
    ASSERT_TRUE(StepUntil([&] { return web->Home->Shown(); }));
    EXPECT_FALSE(web->Login->Shown());
    EXPECT_EQ(account.Calls().back().path, "/web/login.php");
    EXPECT_EQ(account.Calls().back().data["Address"], "13812345678");
    EXPECT_EQ(account.Calls().back().data["VerifyCode"], "2468");
    EXPECT_EQ(Engine::Prefs::GetString("Web_UID"), "U-1");
    EXPECT_EQ(web->HeaderText->Text(), Web::UIWeb::HomeTitle);
    EXPECT_EQ(web->Home->RegisterAccount->Text(), "138****5678");
    EXPECT_FALSE(web->Home->BindItems[0]->Owner()->Parent()->ActiveSelf()) << "registered by phone";
    EXPECT_EQ(web->Home->BindItems[3]->Text(), "已绑定:企鹅");
    EXPECT_EQ(web->Home->BindItems[1]->Text(), "未绑定");
    EXPECT_TRUE(ui->SavePng(ShotPath("account-page.png")));

    // The next opening sends the stored credential.
    account.Reply("/web/query.php", {{"Result", "Home"}});
    web->Deactivate();
    UI::OpenAccount();
    ASSERT_TRUE(StepUntil([&] { return web->Home->Shown(); }));
    EXPECT_EQ(account.Calls().back().data["Credential"]["UID"], "U-1");
    EXPECT_EQ(account.Calls().back().data["Credential"]["IssueTime"], Web::Protocol::LocalTimeText(1767225600));

    // Signing out: confirmed, this device is removed and the UID goes at once.
    account.Reply("/web/delete_device.php", {{"Result", "Success"}, {"Devices", nlohmann::json::array()}});
    TapPath(web->Home->Owner(), "LogOut");
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(Popup()->Title->Text(), "退出登录");
    Popup()->OnClickConfirm();
    EXPECT_EQ(WebData::UID(), "");
    EXPECT_EQ(WebData::Phone(), "13812345678") << "the other fields stay";
    ASSERT_TRUE(StepUntil([&] { return web->Login->Shown(); }));
    EXPECT_EQ(account.Calls().back().path, "/web/delete_device.php");
    EXPECT_EQ(account.Calls().back().data["DeviceID"], DeviceId::Get());
    EXPECT_EQ(account.Calls().back().data["UID"], "U-1");
}

// A call of the open pages that gets no usable answer (a failed status, a reply that is not the
// server's) says so in a toast, and the page stays as it was for another try.
TEST_F(AccountPanelTest, ACallWithoutAUsableAnswerSaysSoAndThePageStays) {
    account.Reply("/web/query.php", {{"Result", "Login"}});
    UI::OpenAccount();
    Web::UIWeb* web = Web::UIWeb::Instance();
    ASSERT_TRUE(StepUntil([&] { return web->Login->Shown(); }));
    TypeInto(web->Login->PhoneInput, "13812345678");
    TypeInto(web->Login->VerificationCode, "2468");
    struct Case {
        const char* what;
        const char* path;
        const char* button;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"code, failed status", "/web/send_verify_code.php", "Send", 500, R"({"Result":"Success"})"},
        {"code, not the server's reply", "/web/send_verify_code.php", "Send", 200, "<html>proxy</html>"},
        {"sign-in, failed status", "/web/login.php", "Submit", 502, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        account.ReplyRaw(c.path, c.body, c.status);
        if (Popup()) Popup()->Hide();
        TapPath(web->Login->Owner(), c.button);
        ASSERT_TRUE(StepUntil([&] { return Popup()->Owner()->ActiveSelf() && Popup()->Toast->Owner()->ActiveSelf(); }));
        EXPECT_EQ(Popup()->ToastInfo->Text(), Extension::LocString("_web_cannot_connect"));
        EXPECT_TRUE(web->Login->Shown());
        EXPECT_EQ(web->Login->PhoneInput->Text(), "13812345678") << "what was typed stays";
        EXPECT_EQ(account.Calls().back().path, c.path);
    }

    // The account page's device list.
    WebData::SetUID("U-5");
    account.Reply("/web/query.php", {{"Result", "Home"}});
    web->Deactivate();
    UI::OpenAccount();
    ASSERT_TRUE(StepUntil([&] { return web->Home->Shown(); }));
    account.ReplyRaw("/web/query_device.php", "", 500);
    Popup()->Hide();
    TapPath(web->Home->Owner(), "Devices");
    ASSERT_TRUE(StepUntil([&] { return Popup()->Owner()->ActiveSelf() && Popup()->Toast->Owner()->ActiveSelf(); }));
    EXPECT_EQ(Popup()->ToastInfo->Text(), Extension::LocString("_web_cannot_connect"));
    EXPECT_FALSE(web->Home->DevicesShown());
    EXPECT_TRUE(web->Home->Shown());
}

// Binding from the account page: the sign-in page covers the account page, so none of its rows
// or buttons shows through or takes a tap.
TEST_F(AccountPanelTest, TheBindingPageCoversTheAccountPage) {
    WebData::SetUID("U-6");
    WebData::SetRegisterMethod("phone");
    WebData::SetPhone("13812345678");
    account.Reply("/web/query.php", {{"Result", "Home"}});
    UI::OpenAccount();
    Web::UIWeb* web = Web::UIWeb::Instance();
    ASSERT_TRUE(StepUntil([&] { return web->Home->Shown(); }));
    TapPath(web->Home->Owner(), "BindEmail");
    ASSERT_TRUE(web->Login->Shown());
    ASSERT_TRUE(web->Home->Shown()) << "it lies over the account page";
    EXPECT_EQ(web->HeaderText->Text(), "绑定邮箱");
    EXPECT_TRUE(ui->SavePng(ShotPath("bind-email-page.png")));
    // Where the sign-out button lies under the page, a tap meets the page.
    TapPath(web->Home->Owner(), "LogOut");
    EXPECT_FALSE(PopupShown() && Popup()->Title->Text() == "退出登录") << "the account page's button is covered";
    EXPECT_EQ(WebData::UID(), "U-6");
    EXPECT_TRUE(web->Login->Shown());
}

// A version the server no longer serves: its message, and "立即前往" opens the maker's web site.
TEST_F(AccountPanelTest, ATooOldVersionLeadsToTheMakersWebSite) {
    std::vector<std::string> opened;
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    RemoteBuildSettings::SetMakerWebSiteURL("https://www.quorvel.example/download");
    account.Reply("/web/query.php", {{"Result", "LowVersion:请更新到最新版本"}});
    UI::OpenAccount();
    ASSERT_TRUE(StepUntil([&] { return PopupShown() && Popup()->Info->Text() == "请更新到最新版本"; }));
    Popup()->OnClickConfirm();
    Engine::Platform::SetURLOpener(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.quorvel.example/download"});
}

TEST_F(AccountPanelTest, DeletingTheAccountVerifiesTheCodeAndClearsTheSignIn) {
    WebData::SetUID("U-9");
    WebData::SetRegisterMethod("email");
    WebData::SetEmail("me@example.org");
    account.Reply("/web/query.php", {{"Result", "Home"}});
    UI::OpenAccount();
    Web::UIWeb* web = Web::UIWeb::Instance();
    ASSERT_TRUE(StepUntil([&] { return web->Home->Shown(); }));
    TapPath(web->Home->Owner(), "Delete");
    ASSERT_TRUE(PopupShown());
    Popup()->OnClickConfirm(); // "查看风险"
    ASSERT_TRUE(web->Home->DeleteShown());
    EXPECT_TRUE(web->InDelete);
    EXPECT_EQ(web->HeaderText->Text(), "风险告知");
    TapPath(web->Home->Owner(), "DeleteAccount/Confirm");
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(Popup()->Info->Text(), "你当前账号通过邮箱注册，如果要注销，须先验证邮箱授权，才可以进行注销");
    Popup()->OnClickConfirm();
    ASSERT_TRUE(web->Login->Shown());
    EXPECT_EQ(web->Login->Mode(), Web::UILogin::EMode::Email);
    EXPECT_EQ(web->Login->Type(), Web::UILogin::EType::Delete);
    EXPECT_EQ(web->HeaderText->Text(), "验证邮箱");

    account.Reply("/web/delete_account.php", {{"Result", "Success"}});
    TypeInto(web->Login->EmailInput, "me@example.org");
    TypeInto(web->Login->VerificationCode, "777");
    TapPath(web->Login->Owner(), "Submit");
    ASSERT_TRUE(StepUntil([&] { return !web->Shown(); }));
    EXPECT_EQ(account.Calls().back().path, "/web/delete_account.php");
    EXPECT_EQ(account.Calls().back().data["UID"], "U-9");
    EXPECT_EQ(account.Calls().back().data["Address"], "me@example.org");
    EXPECT_EQ(account.Calls().back().data["VerifyCode"], "777");
    EXPECT_EQ(WebData::UID(), "");
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(Popup()->Info->Text(), "已成功注销账号");
}

TEST_F(AccountPanelTest, SharingAProjectShowsItsCodeAndTheCodeLoadsAsANewProject) {
    UI::ShareOpenProject();
    UI::UIProjectShare* share = UI::UIProjectShare::Instance();
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(StepUntil([&] { return share->Owner()->ActiveSelf() && share->UploadObj->ActiveSelf(); }));
    EXPECT_EQ(share->ShareText->Text(), Extension::LocString("_share_start_upload"));
    const std::string key = share->Guid() + ".zip";
    ASSERT_TRUE(Account::OSSManager::IsShareKey(key)) << key;
    ui->Tap(share->ShareBkg->Owner());
    ASSERT_TRUE(StepUntil([&] { return !share->Uploading() && share->QRCode->Owner()->ActiveSelf(); }));
    EXPECT_TRUE(store.Has("proj-test", key));
    EXPECT_EQ(share->ExpirationText->Text(), Extension::LocString("_share_days_left") + "30");
    EXPECT_TRUE(share->SaveObj->ActiveSelf());
    EXPECT_FALSE(share->UploadObj->ActiveSelf());
    const fs::path qr = fs::path(share->Folder()) / Env::ProjQRFile;
    ASSERT_TRUE(fs::exists(qr));
    EXPECT_EQ(Account::ShareQR::DecodeFile(qr.string()), key);
    EXPECT_EQ(Account::ShareQR::LastLevel(), "H");
    ui->Step(3);
    const std::string picture = ShotPath("share-panel.png");
    ASSERT_TRUE(ui->SavePng(picture));
    EXPECT_EQ(Account::ShareQR::DecodeFile(picture), key) << "the code on screen reads back";

    // Opened again, the panel asks the store for the days left and shows them once it answers;
    // a store that does not answer leaves the panel working, with the code and no days.
    share->Deactivate();
    const std::string folderShared = share->Folder();
    UI::OpenProjectShare(folderShared, "Shared");
    // 30 days less the seconds since the upload.
    ASSERT_TRUE(
        StepUntil([&] { return share->ExpirationText->Text() == Extension::LocString("_share_days_left") + "29"; }));
    EXPECT_TRUE(share->ExpirationText->Owner()->ActiveSelf());
    share->Deactivate();
    {
        SilentPeer silent;
        Account::OSSManager::SetEndPoint(silent.Base());
        UI::OpenProjectShare(folderShared, "Shared");
        // Asked, and still waiting: the frames go on meanwhile.
        ASSERT_TRUE(StepUntil([&] { return silent.Connections() >= 1; }));
        ui->Step(5);
        EXPECT_TRUE(share->Owner()->ActiveSelf());
        EXPECT_TRUE(share->QRCode->Owner()->ActiveSelf());
        EXPECT_TRUE(share->SaveObj->ActiveSelf());
        EXPECT_FALSE(share->ExpirationText->Owner()->ActiveSelf());
        share->Deactivate();
    }
    Account::OSSManager::SetEndPoint(store.EndPoint());

    // Closing deletes the temporary archive; the code's picture loads the project as a new one.
    share->Deactivate();
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / key));
    std::string folder = "unset";
    UI::LoadSharePicture(qr.string(), [&](const std::string& f) { folder = f; });
    ASSERT_TRUE(StepUntil([&] { return folder != "unset"; }));
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(fs::path(folder).filename().string(), share->Guid());
    EXPECT_FALSE(fs::exists(fs::path(folder) / Env::ProjQRFile)) << "a copy is shared under its own key";
    EXPECT_EQ(Engine::Prefs::GetInt(Account::OSSManager::DownloadedMarker(key)), 1);
    // Said in words of the interface language, as the rest of the editor's menus.
    UI::UIDlg* dlg = UI::UIOverlay::Instance()->Dlg;
    ASSERT_TRUE(dlg->Shown());
    EXPECT_EQ(dlg->Title->Text(), "Shared project downloaded");
    EXPECT_EQ(dlg->Info->Text(), "You will find it among your projects.");
    EXPECT_EQ(dlg->TextOK->Text(), "OK");
    dlg->OnOK();
}

TEST_F(AccountPanelTest, TheTutorialCatalogueShowsTabsCardsAndThumbnailsAndImportsAProject) {
    const std::string thumb = [] {
        const fs::path p = ScratchFile("tut/thumb.png");
        std::vector<unsigned char> px(64 * 36 * 4, 200);
        Account::ShareQR::WritePng(p.string(), 64, 36, px);
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    nlohmann::json index = {
        {"Name", "Quorvel 教程"},
        {"Subs",
         {{{"Name", "进阶"}, {"Info", ""}, {"Subs", {{{"Type", 0}, {"Title", "三维文字"}, {"Simplize", true}}}}},
          {{"Name", "最新"},
           {"Info", "当前版本"},
           {"Subs",
            {{{"Type", 0},
              {"Title", "文字动画入门"},
              {"Author", "小王"},
              {"Difficulty", 3},
              {"Thumb", "t1.png"},
              {"Proj", "p1.zip"},
              {"Desc", "十分钟学会关键帧"},
              {"Link", "https://example.org/t1"}},
             {{"Type", 0}, {"Title", "路径外"}, {"Thumb", "../escape.png"}, {"Link", "file:///etc/passwd"}},
             {{"Type", 2}, {"Title", "新版本"}, {"Date", "2026-12-20"}, {"Link", "javascript:alert(1)"}},
             {{"Type", 1}, {"Title", "没有声音？"}, {"Desc", "检查音频层"}}}}}}}};
    store.Put("tut-test", "index.json", index.dump());
    store.Put("tut-test", "Thumb/t1.png", thumb);
    // A tutorial project: the open project's folder, zipped.
    UI::ShareOpenProject();
    UI::UIProjectShare* share = UI::UIProjectShare::Instance();
    ASSERT_TRUE(StepUntil([&] { return share->Owner()->ActiveSelf(); }));
    const fs::path zip = ScratchFile("tut/p1.zip");
    ASSERT_TRUE(Project::ProjectArchive::Pack(share->Folder(), zip.string()));
    share->Deactivate();
    {
        std::ifstream in(zip, std::ios::binary);
        store.Put("tut-test", "Proj/p1.zip", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    Engine::Prefs::SetInt("TUT_VERSION", 5);

    UI::OpenTutorials();
    UI::UITutorialManager* tut = UI::UITutorialManager::Instance();
    ASSERT_NE(tut, nullptr);
    ASSERT_TRUE(StepUntil([&] { return tut->Index() != nullptr; }));
    EXPECT_EQ(tut->SelectedTab(), "最新");
    EXPECT_EQ(tut->Title->Text(), "Quorvel 教程");
    EXPECT_EQ(tut->InfoBox->Text(), Extension::LocString("_tut_current_version") + Env::AppVersion.ToString());
    EXPECT_EQ(tut->Cards().size(), 4u);
    EXPECT_EQ(Engine::Prefs::GetInt("MY_TUT_VERSION"), 5);
    ASSERT_TRUE(StepUntil([&] {
        auto* img = Engine::UI::FindComponent<Engine::UI::RawImage>(tut->Cards()[0], "Preview", false);
        return img && img->texture;
    }));
    EXPECT_FALSE(fs::exists(fs::path(Env::TutorialCacheDir()).parent_path() / "escape.png"));
    EXPECT_TRUE(ui->SavePng(ShotPath("tutorial-catalogue.png")));

    // A link that is not a web address is not opened.
    std::vector<std::string> opened;
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ui->Tap(tut->Cards()[2]);
    ui->Step(2);
    EXPECT_EQ(tut->Cards()[1]->FindChild("VideoLink"), nullptr) << "no button for a link that cannot open";
    EXPECT_EQ(tut->Cards()[2]->GetComponent<Engine::UI::Button>(), nullptr);
    TapPath(tut->Cards()[0], "VideoLink");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/t1"});
    Engine::Platform::SetURLOpener(nullptr);

    // An archive that does not import is not marked: the tutorial can be downloaded again.
    const std::string good = store.Get("tut-test", "Proj/p1.zip").body;
    store.Put("tut-test", "Proj/p1.zip", "not a zip archive");
    UI::UIDlg* dlg = UI::UIOverlay::Instance()->Dlg;
    TapPath(tut->Cards()[0], "DownloadBtn");
    ASSERT_TRUE(StepUntil([&] { return dlg->Shown(); }));
    EXPECT_EQ(dlg->Title->Text(), Extension::LocString("_info_load_file_failed_title"));
    EXPECT_FALSE(Engine::Prefs::HasKey("Tut_Proj_p1.zip"));
    dlg->OnOK();
    ui->Step(30);
    store.Put("tut-test", "Proj/p1.zip", good);

    // The project downloads into the library once.
    const size_t before = std::distance(fs::directory_iterator(Env::ProjectBaseDir()), fs::directory_iterator());
    TapPath(tut->Cards()[0], "DownloadBtn");
    ASSERT_TRUE(StepUntil([&] { return dlg->Shown(); }));
    EXPECT_EQ(dlg->Title->Text(), Extension::LocString("_tut_downloaded"));
    EXPECT_EQ(static_cast<size_t>(
                  std::distance(fs::directory_iterator(Env::ProjectBaseDir()), fs::directory_iterator())),
              before + 1);
    EXPECT_EQ(Engine::Prefs::GetInt("Tut_Proj_p1.zip"), 1);
    dlg->OnOK();
    ui->Step(30);
    TapPath(tut->Cards()[0], "DownloadBtn");
    EXPECT_TRUE(StepUntil([&] { return dlg->Shown(); }));
    EXPECT_EQ(dlg->Title->Text(), Extension::LocString("_tut_already_downloaded"));

    // Another tab.
    tut->SelectTab("进阶");
    EXPECT_EQ(tut->Cards().size(), 1u);
    EXPECT_FALSE(tut->InfoBox->Owner()->ActiveSelf());
}

// The row of the registration method is hidden and the rows and buttons below close up over it.
TEST_F(AccountPanelTest, TheAccountPageClosesUpOverTheHiddenBindRow) {
    WebData::SetUID("U-4");
    WebData::SetRegisterMethod("unknown");
    account.Reply("/web/query.php", {{"Result", "Home"}});
    UI::OpenAccount();
    Web::UIWeb* web = Web::UIWeb::Instance();
    ASSERT_TRUE(StepUntil([&] { return web->Home->Shown(); }));
    Engine::SceneObject* page = web->Home->Owner();
    const std::vector<std::string> rows = {"BindPhone", "BindEmail", "BindWX", "BindQQ"};
    auto yOf = [&](const std::string& name) {
        Engine::SceneObject* o = page->FindChild(name);
        return o ? Engine::UI::RectOf(o)->AnchoredPosition().y : 1e6f;
    };
    // With every row shown: the slots of the four rows, and where the devices button stands.
    std::vector<float> slots;
    for (const auto& r : rows) slots.push_back(yOf(r));
    const float step = slots[0] - slots[1];
    ASSERT_GT(step, 0.0f);
    const float devices = yOf("Devices");
    const float logOut = yOf("LogOut");

    const struct {
        const char* method;
        size_t hidden;
    } cases[] = {{"phone", 0}, {"email", 1}, {"wxid", 2}, {"qqid", 3}};
    for (const auto& c : cases) {
        WebData::SetRegisterMethod(c.method);
        web->Home->Activate();
        ui->Step(2);
        size_t slot = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const bool shown = page->FindChild(rows[i])->ActiveSelf();
            EXPECT_EQ(shown, i != c.hidden) << c.method << " " << rows[i];
            if (shown) EXPECT_FLOAT_EQ(yOf(rows[i]), slots[slot++]) << c.method << " " << rows[i];
        }
        EXPECT_FLOAT_EQ(yOf("Devices"), devices + step) << c.method << ": no empty slot above the buttons";
        EXPECT_FLOAT_EQ(yOf("LogOut"), logOut + step) << c.method;
    }

    // Back to a method of no row: all four in their own slots again.
    WebData::SetRegisterMethod("");
    web->Home->Activate();
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_FLOAT_EQ(yOf(rows[i]), slots[i]) << rows[i];
    EXPECT_FLOAT_EQ(yOf("Devices"), devices);
}

TEST_F(AccountPanelTest, UnbindingAndTheDevicePageFollowTheReplies) {
    WebData::SetUID("U-3");
    WebData::SetRegisterMethod("wxid");
    WebData::SetWXNickName("微信名");
    WebData::SetEmail("me@example.org");
    account.Reply("/web/query.php", {{"Result", "Home"}});
    UI::OpenAccount();
    Web::UIWeb* web = Web::UIWeb::Instance();
    ASSERT_TRUE(StepUntil([&] { return web->Home->Shown(); }));
    EXPECT_EQ(web->Home->RegisterAccount->Text(), "微信:微信名");
    EXPECT_FALSE(web->Home->BindItems[2]->Owner()->Parent()->ActiveSelf()) << "registered by WeChat";
    EXPECT_EQ(web->Home->BindItems[1]->Text(), "me@example.org");

    // Unbinding the e-mail: asked first, then the field is emptied on success.
    account.Reply("/web/debind.php", {{"Result", "Success"}});
    TapPath(web->Home->Owner(), "BindEmail");
    ASSERT_TRUE(PopupShown());
    Popup()->OnClickConfirm();
    ASSERT_TRUE(StepUntil([&] { return WebData::Email().empty(); }));
    EXPECT_EQ(account.Calls().back().data["Method"], "email");
    ui->Step(2);
    EXPECT_EQ(web->Home->BindItems[1]->Text(), "未绑定");

    // A failed unbinding shows the server's message as a toast and keeps the field.
    WebData::SetPhone("13812345678");
    web->Home->Refresh();
    account.Reply("/web/debind.php", {{"Result", "Failed:不能解除唯一的登录方式"}});
    TapPath(web->Home->Owner(), "BindPhone");
    Popup()->OnClickConfirm();
    ASSERT_TRUE(StepUntil([&] { return Popup()->Toast->Owner()->ActiveSelf(); }));
    EXPECT_EQ(Popup()->ToastInfo->Text(), "不能解除唯一的登录方式");
    EXPECT_EQ(WebData::Phone(), "13812345678");

    // The device page: this device's row says so and its button does nothing.
    account.Reply("/web/query_device.php",
                  {{"Result", "Success"},
                   {"Devices",
                    {{{"ID", DeviceId::Get()}, {"Model", "This PC"}}, {{"ID", "other"}, {"Model", "Phone"}}}}});
    TapPath(web->Home->Owner(), "Devices");
    ASSERT_TRUE(StepUntil([&] { return web->Home->DevicesShown(); }));
    EXPECT_EQ(web->HeaderText->Text(), "登录设备管理");
    ASSERT_EQ(web->Home->Devices().size(), 2u);
    auto label = [&](int row, const std::string& path) {
        Engine::SceneObject* o = web->Home->DeviceContainer->FindChild("Device" + std::to_string(row) + "/" + path);
        return o ? o->GetComponent<Engine::UI::Label>()->Text() : std::string("<none>");
    };
    EXPECT_EQ(label(0, "Btn/Label"), "当前设备");
    EXPECT_EQ(label(1, "Btn/Label"), "删除设备");
    const size_t calls = account.Calls().size();
    web->Home->OnClickDevice(0);
    ui->Step(2);
    EXPECT_FALSE(PopupShown()) << "this device's button does nothing";
    EXPECT_EQ(account.Calls().size(), calls);
    web->OnClickHeader();
    EXPECT_FALSE(web->Home->DevicesShown());
    EXPECT_TRUE(web->Home->Shown()) << "the header closes the device page first";
    EXPECT_EQ(web->HeaderText->Text(), Web::UIWeb::HomeTitle);
}

TEST_F(AccountPanelTest, TheCatalogueFallsBackToItsFirstTabAndRefusesTwoTabsOfOneName) {
    struct Case {
        nlohmann::json groups;
        bool fails;
        std::string tab;
    };
    const std::vector<Case> cases = {
        {{{{"Name", "进阶"}, {"Subs", nlohmann::json::array()}}, {{"Name", "问答"}, {"Subs", nlohmann::json::array()}}},
         false,
         "进阶"},
        {{{{"Name", "最新"}, {"Subs", nlohmann::json::array()}}, {{"Name", "最新"}, {"Subs", nlohmann::json::array()}}},
         true,
         ""},
    };
    UI::UIDlg* dlg = UI::UIOverlay::Instance()->Dlg;
    for (const Case& c : cases) {
        store.Put("tut-test", "index.json", nlohmann::json{{"Name", "T"}, {"Subs", c.groups}}.dump());
        UI::OpenTutorials();
        UI::UITutorialManager* tut = UI::UITutorialManager::Instance();
        if (c.fails) {
            ASSERT_TRUE(StepUntil([&] { return dlg->Shown(); }));
            EXPECT_EQ(dlg->Title->Text(), Extension::LocString("_tut_no_news_title"));
            EXPECT_EQ(tut->Index(), nullptr);
            dlg->OnOK();
        } else {
            ASSERT_TRUE(StepUntil([&] { return tut->Index() != nullptr; }));
            EXPECT_EQ(tut->SelectedTab(), c.tab) << "no tab named 最新: the first one";
        }
        tut->Deactivate();
        ui->Step(20);
    }
}

TEST_F(AccountPanelTest, TheDeviceErrorDialogHandsItsMessageToTheFeedbackPage) {
    account.Reply("/web/query.php", {{"Result", "Login"}});
    UI::OpenAccount();
    Web::UIWeb* web = Web::UIWeb::Instance();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(StepUntil([&] { return web->Login->Shown(); }));
    ASSERT_NE(web->DevErrorDlg, nullptr);
    EXPECT_FALSE(web->DevErrorDlg->Shown()) << "nothing opens it";
    web->DevErrorDlg->Activate("设备异常", "device 42 refused");
    EXPECT_TRUE(web->DevErrorDlg->Shown());
    EXPECT_EQ(web->DevErrorDlg->Title->Text(), "设备异常");
    EXPECT_EQ(web->DevErrorDlg->Message->Text(), "device 42 refused");
    ui->Step(3);
    EXPECT_TRUE(ui->SavePng(ShotPath("device-error.png")));
    // The panel hides it whenever it opens.
    UI::OpenAccount();
    EXPECT_FALSE(web->DevErrorDlg->Shown());
    ASSERT_TRUE(StepUntil([&] { return web->Login->Shown(); }));

    web->DevErrorDlg->Activate("设备异常", "device 42 refused");
    ui->Step(3);
    ui->Tap(web->DevErrorDlg->Owner()->FindChild("Box")->FindChild("Feedback"));
    ui->Step(3);
    EXPECT_FALSE(web->DevErrorDlg->Shown());
    EXPECT_FALSE(web->Shown()) << "the panel closes";
    UI::UIFeedback* page = UI::UIFeedback::Existing();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->Shown());
    EXPECT_EQ(page->DescriptionInput->Text(), "请将下面的错误信息提交给我们：\ndevice 42 refused");
}

TEST(AccountChecks, PhoneAndEmailRules) {
    const std::vector<std::pair<std::string, bool>> phones = {{"13812345678", true},
                                                              {"19912345678", true},
                                                              {"12812345678", false},
                                                              {"+8613812345678", false},
                                                              {"138 1234 5678", false},
                                                              {"1381234567", false},
                                                              {"", false}};
    for (const auto& [p, ok] : phones) EXPECT_EQ(Web::UILogin::IsValidPhoneNumber(p), ok) << p;
    const std::vector<std::pair<std::string, bool>> mails = {
        {"me@example.org", true},   {"@example.org", true},
        {".me@example.org", false}, {"a..b@example.org", false},
        {"a.@example.org", false},  {"me@b.org", false},
        {"me@bb.org", true},        {"\"x y\"@mail.example.com", true},
        {"me@example", false},      {"me@例子.com", false},
        {"me@a例子b.com", true},    {"ME@EXAMPLE.ORG", true}};
    for (const auto& [m, ok] : mails) EXPECT_EQ(Web::UILogin::IsValidEmail(m), ok) << m;
    EXPECT_EQ(Web::UIHome::MaskPhone("13812345678"), "138****5678");
}

} // namespace
} // namespace QvTest
