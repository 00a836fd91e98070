// The media import progress panel and the campaign banner, reached through the hooks the
// application object, the import operation and the remote settings call.
#include "ShellFixture.h"
#include "support/Gpu.h"

#include "core/remote/RemoteSettingsHooks.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/kit/ShellWidgets.h"
#include "engine/ui/Label.h"
#include "ui/editor/panels/ShellPanels.h"
#include "ui/editor/panels/UICampaign.h"
#include "ui/editor/panels/UIVideoImporting.h"

namespace {

using Quorvel::ELanguage;
using Quorvel::UI::UICampaign;
using Quorvel::UI::UIVideoImporting;

// Installs the shell panels' hooks for each test and undoes the global state the tests change,
// since the URL opener, the preferences and the remote settings hooks all outlive a single test.
class ShellPanelsTest : public QvTest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Quorvel::UI::ShellPanels::Install();
    }
    void TearDown() override {
        // The opener a test sets captures that test's local list by reference, so it has to be
        // gone before another test could call it.
        Engine::Platform::SetURLOpener(nullptr);
        Engine::Prefs::DeleteKey(UICampaign::CampaignsKey);
        Quorvel::RemoteSettingsHooks::Reset();
        ShellTest::TearDown();
    }
    static float FillWidth(const UIVideoImporting* p) {
        return Engine::UI::RectOf(p->ProgressFill->Owner())->Rect().width;
    }
    static float BarWidth(const UIVideoImporting* p) {
        return Engine::UI::RectOf(p->ProgressBkg->Owner())->Rect().width;
    }
};

TEST_F(ShellPanelsTest, ImportProgressShowsTheTextAndFillsTheBarThenEveryHideCloses) {
    auto& app = Quorvel::UI::AppHooks::Get();
    EXPECT_FALSE(app.VideoImportingShown()) << "nothing shown before the first message";
    app.ShowVideoImporting("This is an HDR video.", 0.5f);
    ui->Step();
    UIVideoImporting* p = UIVideoImporting::Existing();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(app.VideoImportingShown());
    EXPECT_EQ(p->Info->Text(), "This is an HDR video.");
    // The fill is measured against the bar's own laid-out width, so the check does not depend on
    // the size of the panel.
    EXPECT_NEAR(FillWidth(p), BarWidth(p) * 0.5f, 0.01f);
    EXPECT_NEAR(Engine::UI::RectOf(p->ProgressFill->Owner())->Rect().height,
                Engine::UI::RectOf(p->ProgressBkg->Owner())->Rect().height, 0.01f)
        << "the height is kept";
    if (QvTest::SharedGfx()) {
        EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("import-progress.png"), glm::vec4(0.3f, 0.3f, 0.35f, 1.0f)));
    }

    // Out-of-range and unreadable fractions never overfill or underflow the bar.
    for (float bad : {-3.0f, std::nanf("")}) {
        app.ShowVideoImporting("x", bad);
        EXPECT_EQ(FillWidth(p), 0.0f) << bad;
    }
    // 7 is cut to 1, which makes the fill exactly as wide as the bar.
    app.ShowVideoImporting("x", 7.0f);
    EXPECT_NEAR(FillWidth(p), BarWidth(p), 0.01f);

    app.CloseVideoImporting();
    EXPECT_FALSE(app.VideoImportingShown());
    app.ShowVideoImporting("again", 0.2f);
    EXPECT_TRUE(app.VideoImportingShown());
    // The panel was opened through the application hooks but is closed here through the editor
    // hooks, so both sets have to act on the same panel.
    Quorvel::Ops::EditorHooks::Get().HideImportProgress(); // the media import operation's end
    EXPECT_FALSE(app.VideoImportingShown());
    EXPECT_EQ(UIVideoImporting::Instance(), p) << "one panel, reused";
}

TEST_F(ShellPanelsTest, ImportProgressBlocksTapsOnWhatLiesUnderIt) {
    int taps = 0;
    Engine::UI::Button* under = Quorvel::UI::ShellWidgets::TextButton(editor, "Under", "under", [&] { ++taps; });
    // The button fills its parent, so the later tap near the corner would raise the count to 2 if
    // the panel let it through.
    Engine::UI::RectOf(under->Owner())->StretchToParent();
    ui->Step();
    ui->Tap(glm::vec2(400, 300));
    EXPECT_EQ(taps, 1);
    Quorvel::UI::AppHooks::Get().ShowVideoImporting("busy", 0.1f);
    ui->Step();
    ui->Tap(glm::vec2(40, 40));
    EXPECT_EQ(taps, 1) << "the panel takes the tap";
}

// The values are not a bit mask, though 1, 2 and 3 look like one: 5 has the bit of 1 and 6 the bit
// of 2, and -1 has every bit set, yet all of them show nothing. Only 1 (Chinese), 2 (other
// languages) and 3 (both) count.
TEST(CampaignRule, EachValueShowsForItsLanguagesOnly) {
    struct {
        int campaigns;
        bool chinese, other;
    } cases[] = {{0, false, false}, {1, true, false},  {2, false, true},  {3, true, true},
                 {4, false, false}, {5, false, false}, {6, false, false}, {-1, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(UICampaign::Shows(c.campaigns, ELanguage::Chinese), c.chinese) << c.campaigns;
        EXPECT_EQ(UICampaign::Shows(c.campaigns, ELanguage::English), c.other) << c.campaigns;
    }
}

// Without an application object the interface language is Chinese (StringTable::Language).
TEST_F(ShellPanelsTest, BannerFollowsTheRemoteValueAndOpensThePageOnlyWhileItIsSet) {
    // The rest of the test rests on this language: 2 must hide the banner, and the page opened is
    // the one under /cn/.
    ASSERT_EQ(Quorvel::StringTable::Language(), ELanguage::Chinese);
    std::vector<std::string> opened;
    // Records the address in place of opening a browser, so the test can count the openings.
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Engine::Prefs::SetInt(UICampaign::CampaignsKey, 2);
    UICampaign* banner = UICampaign::Create(editor);
    EXPECT_FALSE(banner->Owner()->ActiveSelf()) << "2 is for the other languages";

    Engine::Prefs::SetInt(UICampaign::CampaignsKey, 3); // what the remote settings store, then refresh
    Quorvel::RemoteSettingsHooks::Get().RefreshCampaignBanner();
    EXPECT_TRUE(banner->Owner()->ActiveSelf());
    Engine::UI::RectOf(banner->Owner())->SetSizeDelta(glm::vec2(360, 56));
    ui->Step();
    ui->Tap(banner->Owner());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.quorvel.com/cn/campaign/");

    Engine::Prefs::SetInt(UICampaign::CampaignsKey, 0); // turned off while it shows
    // No refresh has run since the value changed, so the banner is still on screen. The tap has to
    // read the preference again at that moment rather than trust that a visible banner is a valid
    // one.
    ui->Tap(banner->Owner());
    EXPECT_EQ(opened.size(), 1u) << "nothing opens with campaigns 0";
    Quorvel::RemoteSettingsHooks::Get().RefreshCampaignBanner();
    EXPECT_FALSE(banner->Owner()->ActiveSelf());
}

} // namespace
