// The campaign banner of the home screen: hidden until the remote settings turn it on for the
// interface language, the library moving down to give it room and back when it goes, and a tap
// opening the campaign page.
#include "HomeScreenFixture.h"

#include "core/remote/RemoteSettingsHooks.h"
#include "engine/platform/Platform.h"
#include "ui/editor/panels/ShellPanels.h"
#include "ui/editor/panels/UICampaign.h"

using Quorvel::UI::UICampaign;

namespace QvTest {
namespace {

class CampaignBannerTest : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        Quorvel::UI::ShellPanels::Install();
        Engine::Platform::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        Engine::Platform::SetURLOpener(nullptr);
        Quorvel::RemoteSettingsHooks::Reset();
        HomeScreenTest::TearDown();
    }
    // What the remote settings do when "campaigns" arrives.
    void Remote(int campaigns) {
        Engine::Prefs::SetInt(UICampaign::CampaignsKey, campaigns);
        Quorvel::RemoteSettingsHooks::Get().RefreshCampaignBanner();
        ui->Step(2);
    }
    float LibraryTop() const { return Engine::UI::RectOf(home->ManagerRect)->WorldRect().Max().y; }
    float FrameTop() const { return Engine::UI::RectOf(home->Frame)->WorldRect().Max().y; }

    std::vector<std::string> opened;
};

} // namespace

TEST_F(CampaignBannerTest, TheRemoteSettingsShowAndHideItAndTheLibraryMakesRoom) {
    Open(Quorvel::EHomeMode::PRO);
    ASSERT_NE(home->Campaign, nullptr);
    EXPECT_FALSE(Shown("Campaign")) << "no campaign until the remote settings name one";
    const float libraryTop = LibraryTop();

    // Bit 1 is for a Chinese interface, bit 2 for every other one.
    const bool chinese = Quorvel::StringTable::Language() == Quorvel::ELanguage::Chinese;
    Remote(chinese ? 2 : 1); // the other language's bit only
    EXPECT_FALSE(Shown("Campaign"));
    Remote(chinese ? 1 : 2);
    ASSERT_TRUE(Shown("Campaign"));
    const Engine::UI::UiRect banner = Engine::UI::RectOf(home->Campaign->Owner())->WorldRect();
    EXPECT_LT(LibraryTop(), libraryTop - 40.0f) << "the library moves down below the banner";
    EXPECT_LE(LibraryTop(), banner.Min().y);
    EXPECT_LE(banner.Max().y, FrameTop() - 80.0f) << "below the mode row";
    ASSERT_TRUE(Library()->IsShown());

    ui->Tap(home->Campaign->Owner());
    ui->Step(2);
    EXPECT_EQ(opened, (std::vector<std::string>{chinese ? "https://www.quorvel.com/cn/campaign/"
                                                        : "https://www.quorvel.com/en/campaign/"}));

    Remote(0);
    EXPECT_FALSE(Shown("Campaign"));
    EXPECT_FLOAT_EQ(LibraryTop(), libraryTop) << "and takes its room back";
}

} // namespace QvTest
