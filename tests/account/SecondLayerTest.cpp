// The second UI layer: its document layer (named elements, clicks that bubble or are captured,
// style classes with transitions, scheduled callbacks), the message dialog, the busy indicator,
// the remote notice with its platform and version rules, the permission explanation and the
// layer's scale.
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/LogCapture.h"
#include "core/PlayerConfig.h"
#include "core/remote/RemoteSettingsHooks.h"
#include "editor/EditorFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFind.h"
#include "ui/UiShots.h"
#include "engine/scene/Templates.h"
#include "ui/account/ui2/CustomerSupportView.h"
#include "ui/account/ui2/UIDocument.h"
#include "ui/account/ui2/UIManager.h"

namespace QvTest {
namespace {

using namespace Quorvel;
using namespace Quorvel::UI2;

// Opens an editor, installs the second layer in it and hands the tests its UIManager. The order
// matters, as the manager is fetched after the layer is installed. A failed ASSERT in SetUp keeps
// the test body from running, so the bodies use `manager` without a null check.
class SecondLayerTest : public EditorTestBase {
protected:
    void SetUp() override {
        EditorTestBase::SetUp();
        ASSERT_NE(Open(), nullptr);
        InstallSecondLayer();
        manager = UIManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    // The platform is global and the notice rules leave it at their last case, Iphone.
    void TearDown() override {
        Env::SetPlatform(EPlatform::Linux);
        EditorTestBase::TearDown();
    }
    std::string LabelText(View* v, const std::string& name) {
        Engine::SceneObject* o = v->Document()->Q(name);
        auto* l = o ? o->GetComponent<Engine::UI::Label>() : nullptr;
        return l ? l->Text() : "<none>";
    }
    UIManager* manager = nullptr;
};

TEST_F(SecondLayerTest, NoticePlatformAndVersionRules) {
    struct Case {
        EPlatform platform;
        std::string text;
        bool shown;
    };
    // Fields are platform, version, title and content. Upper case matches too, and "ios" also
    // shows on Linux and Android. For versions, 7.7.0 is hidden while 7.7.1 and 7.8 show; "soon"
    // is hidden although its platform matches, so there the version decides.
    const std::vector<Case> cases = {
        {EPlatform::Mac, "mac|all|T|C", true},
        {EPlatform::Windows, "mac|all|T|C", false},
        {EPlatform::Linux, "ios|all|T|C", true},
        {EPlatform::Android, "ios|all|T|C", true},
        {EPlatform::Windows, "windows|7.7.0|T|C", false},
        {EPlatform::Windows, "WINDOWS|ALL|T|C", true},
        {EPlatform::Android, "android|7.7.1|T|C", true},
        {EPlatform::Android, "android|7.8|T|C", true},
        {EPlatform::Linux, "linux|soon|T|C", false},
        {EPlatform::Iphone, "iphone|all|T|C", true},
    };
    // At a count of 1 the notice stays hidden whatever its text, so the hidden cases would pass
    // for the wrong reason.
    PlayerConfig::SetAppStartedCount(2);
    for (const Case& c : cases) {
        Env::SetPlatform(c.platform);
        // Clears the previous case's notice. The first case shows one and the second expects none,
        // so a notice still open would spoil the result.
        manager->Notice->Close();
        manager->Notice->Open(c.text);
        EXPECT_EQ(manager->Notice->Shown(), c.shown) << c.text << " on platform " << static_cast<int>(c.platform);
    }
}

TEST_F(SecondLayerTest, TheNoticeNeedsTheSecondStartAndFourFieldsAndClosesFromItsButtonOrTheKeys) {
    LogCapture log;
    // The text is well formed and meant for every platform and version, so the start count alone
    // can hold it back.
    PlayerConfig::SetAppStartedCount(1);
    manager->Notice->Open("all|all|Title|Content");
    EXPECT_FALSE(manager->Notice->Shown()) << "not at the first start";
    PlayerConfig::SetAppStartedCount(2);
    // Three fields instead of four: the notice stays hidden and the reason goes to the log.
    manager->Notice->Open("a|b|c");
    EXPECT_FALSE(manager->Notice->Shown());
    EXPECT_TRUE(log.Contains("Wrong notice format, should contains title and content and split by '|'"));

    // Through the remote settings' hook, as a notice arrives.
    RemoteSettingsHooks::Get().OpenNotice("all|all|新功能|二维码分享上线了");
    ASSERT_TRUE(manager->Notice->Shown());
    EXPECT_EQ(LabelText(manager->Notice, "Title"), "新功能");
    EXPECT_EQ(LabelText(manager->Notice, "NoticeText"), "二维码分享上线了");
    ui->Step(2);
    EXPECT_TRUE(ui->SavePng(ShotPath("notice-view.png")));
    // Click names the element in the document directly, while the Tap below goes through the
    // interface's input at the close area.
    manager->Notice->Document()->Click("Background");
    manager->Notice->Document()->Click("Body");
    EXPECT_TRUE(manager->Notice->Shown()) << "a tap beside or on the notice does not close it";
    ui->Tap(manager->Notice->Document()->Q("CloseBtnExpand"));
    ui->Step(2);
    EXPECT_FALSE(manager->Notice->Shown()) << "its close area closes it";

    // Escape and Enter close it too, as they do every dialog.
    for (Engine::Key key : {Engine::Key::Escape, Engine::Key::Return}) {
        // This Open takes title and content apart, so no platform or version field is read. Each
        // key gets a freshly opened notice.
        manager->Notice->Open("Title", "Content");
        ASSERT_TRUE(manager->Notice->Shown());
        ui->Key(key);
        ui->Step(2);
        EXPECT_FALSE(manager->Notice->Shown()) << (key == Engine::Key::Escape ? "Escape" : "Enter");
    }
    ui->Key(Engine::Key::Escape); // nothing left to close
    EXPECT_FALSE(manager->Notice->Shown());
}

TEST_F(SecondLayerTest, TheDialogClosesFromBesideItButNotFromItsBody) {
    // Counts clicks that reach the background, not closings: the tap on the body raises it to 1
    // while the dialog stays open.
    int closes = 0;
    manager->Dialog->Open("标题", "内容");
    manager->Dialog->Open("标题2", "内容2"); // reopening does not double the handlers
    ASSERT_TRUE(manager->Dialog->Shown());
    EXPECT_EQ(LabelText(manager->Dialog, "Title"), "标题2");
    EXPECT_EQ(LabelText(manager->Dialog, "Content"), "内容2");
    // Added beside the dialog's own handling to prove that the click really bubbled. Without it, a
    // tap that hit nothing would also leave the dialog open and pass.
    manager->Dialog->Document()->RegisterClick("Background", [&](const UIDocument::ClickEvent&) { ++closes; });
    ui->Step(2);
    ui->Tap(manager->Dialog->Document()->Q("Body"));
    ui->Step(2);
    EXPECT_TRUE(manager->Dialog->Shown()) << "a tap on the dialog's body bubbles to the background but does not close";
    EXPECT_EQ(closes, 1);
    ui->Tap(glm::vec2(20, 20)); // beside the dialog
    ui->Step(2);
    EXPECT_FALSE(manager->Dialog->Shown());
}

TEST_F(SecondLayerTest, TheLoadingCircleRunsItsTransitionAgainUntilClosed) {
    UIDocument* doc = manager->Loading->Document();
    manager->Loading->Open();
    EXPECT_FALSE(doc->ClassListContains("LoadingCircle", "loading_animation")) << "added 100 ms later";
    // 0.2 seconds is past the 100 ms delay, and the steps let the scheduled callback run.
    ui->Advance(0.2);
    ui->Step(2);
    EXPECT_TRUE(doc->ClassListContains("LoadingCircle", "loading_animation"));
    int ends = 0;
    doc->RegisterTransitionEnd("LoadingCircle", [&] { ++ends; });
    // One end could come from a transition that ran a single time, so a second is needed to show
    // the restart. The limit of 150 steps turns a stuck transition into a failure instead of an
    // endless loop.
    for (int i = 0; i < 150 && ends < 2; ++i) ui->Step();
    EXPECT_GE(ends, 2) << "the transition ran again after its end";
    EXPECT_TRUE(doc->ClassListContains("LoadingCircle", "loading_animation"));
    manager->Loading->Close();
    EXPECT_FALSE(manager->Loading->Shown());
    // Closing also takes the class off, so a later Open can start from the state checked at the
    // top.
    EXPECT_FALSE(doc->ClassListContains("LoadingCircle", "loading_animation"));
}

TEST_F(SecondLayerTest, ThePermissionExplanationShowsBeforeItsCallbackRuns) {
    int called = 0;
    // The explanation is up as soon as Activate returns, while the callback is held back: not yet
    // run after 2 steps, run exactly once after 7.
    manager->PermissionPurpose->Activate(0, [&] { ++called; });
    EXPECT_TRUE(manager->PermissionPurpose->Shown());
    ui->Step(2);
    EXPECT_EQ(called, 0);
    ui->Step(5);
    EXPECT_EQ(called, 1);
    manager->PermissionPurpose->Close();
    EXPECT_FALSE(manager->PermissionPurpose->Shown());
}

TEST_F(SecondLayerTest, TheLayerScalesWithTheUISize) {
    PlayerConfig::SetUISize(0); // "_original": scales with the screen against 850 x 1000
    manager->AdjustUISize();
    // The smaller ratio wins, so the layout fits both ways: a 1700 x 1000 screen gives min(2.0,
    // 1.0) = 1.0, and 425 x 1000 gives min(0.5, 1.0) = 0.5.
    EXPECT_NEAR(manager->PanelSettings->scaleFactor,
                std::min(Engine::Application::ScreenWidth() / 850.0f, Engine::Application::ScreenHeight() / 1000.0f),
                1e-4);
    // With this size the factor comes from PlayerConfig::UIScale() instead of the screen ratio.
    // AdjustUISize is called after each change to apply it.
    PlayerConfig::SetUISize(3);
    manager->AdjustUISize();
    EXPECT_NEAR(manager->PanelSettings->scaleFactor, PlayerConfig::UIScale(), 1e-4);
    // The comparison above would also hold if both values were zero, which this rules out.
    EXPECT_GT(PlayerConfig::UIScale(), 0.0f);
}

} // namespace
} // namespace QvTest

namespace QvTest {
namespace {

TEST_F(SecondLayerTest, TheSupportChatPrototypeBuildsItsSampleListAndHeader) {
    Engine::SceneObject* o = Engine::Templates::Instantiate(CustomerSupportView::Template, manager->Owner());
    ASSERT_NE(o, nullptr);
    ui->Step(2);
    auto* view = o->GetComponent<CustomerSupportView>();
    // Fatal on purpose, because the loop below indexes 15 entries.
    ASSERT_EQ(view->Entries().size(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        // Rows 2 and 5 are the supporter's, with five attachments, a visible Attachment part and
        // an opaque grey box. The other thirteen have no attachments, and their Attachment child
        // exists but is inactive.
        const bool supporter = i == 2 || i == 5;
        EXPECT_EQ(view->Entries()[i].Chater == ChatData::EChater::Supporter, supporter) << i;
        EXPECT_EQ(view->Entries()[i].AttachmentList.size(), supporter ? 5u : 0u) << i;
        Engine::SceneObject* row = o->FindChild("ChatList/ChatEntry" + std::to_string(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->FindChild("Attachment")->ActiveSelf(), supporter);
        const glm::vec4 c = row->FindChild("ChatEntryContainer")->GetComponent<Engine::UI::Image>()->color;
        EXPECT_EQ(c, supporter ? glm::vec4(0.5f, 0.5f, 0.5f, 1) : glm::vec4(0.15f, 0.15f, 0.15f, 0.3f));
    }
    EXPECT_EQ(view->Entries()[0].Content.rfind("test", 0), 0u);
    LogCapture log;
    o->GetComponent<UIDocument>()->Click("Header");
    EXPECT_TRUE(log.Contains("1222"));
    // The class is looked for after a wait of 0.2 seconds, as in the loading circle's test.
    ui->Advance(0.2);
    ui->Step(2);
    EXPECT_TRUE(o->GetComponent<UIDocument>()->ClassListContains("Loading", "loading_animation"));
}

} // namespace
} // namespace QvTest
