// Pictures of the home screen for a person to look at (build folder's shell-shots/).
#include "HomeScreenFixture.h"
#include "gpu/GpuTestContext.h"

#include "core/remote/RemoteSettingsHooks.h"
#include "project/FileManager.h"
#include "ui/editor/panels/ShellPanels.h"
#include "ui/editor/panels/UICampaign.h"
#include "ui/home/UIReleaseNotes.h"

#include <cstdlib>

namespace QvTest {

// Brings the home screen into one state after another and saves a picture of each; the checks
// cover reaching the state and writing the file, while the look is left to a person. Both tests
// skip without a GL context. Each picture follows the same order: change the state, let the UI run
// on so the change is laid out, then save. The second test also changes state shared by the whole
// process, and ends by putting the read-only data folder back and resetting the remote settings
// hooks.
TEST_F(HomeScreenTest, PicturesOfTheLibraryAndTheSettingsPage) {
    if (!SharedGfx()) GTEST_SKIP() << "no headless GL context";
    Open(Quorvel::EHomeMode::NotDetermined);
    EXPECT_TRUE(ui->SavePng(ShotPath("home-first-run.png")));
    // The first-run screen goes, owner and all, before the projects are added, so the library
    // picture comes from a newly opened screen.
    Engine::SceneObject::DestroyImmediate(home->Owner());
    ui->Step(2);
    AddProject("aaaaaaaa-0000-4000-8000-000000000001", "Beach", 300, "Travel");
    AddProject("bbbbbbbb-0000-4000-8000-000000000002", "City", 100);
    Open(Quorvel::EHomeMode::PRO);
    ui->Step(3);
    EXPECT_TRUE(ui->SavePng(ShotPath("home-library.png")));
    home->OnSetting();
    ui->Step(3);
    EXPECT_TRUE(ui->SavePng(ShotPath("home-settings.png")));
}

TEST_F(HomeScreenTest, PicturesOfTheHelpPagesTheCampaignAndTheReleaseNotesClip) {
    if (!SharedGfx()) GTEST_SKIP() << "no headless GL context";
    AddProject("aaaaaaaa-0000-4000-8000-000000000001", "Beach", 300, "Travel");
    Quorvel::UI::ShellPanels::Install();
    Open(Quorvel::EHomeMode::PRO);
    // Stored before the refresh, so the banner is refreshed with the value already in place.
    Engine::Prefs::SetInt(Quorvel::UI::UICampaign::CampaignsKey, 3);
    Quorvel::RemoteSettingsHooks::Get().RefreshCampaignBanner();
    ui->Step(3);
    EXPECT_TRUE(ui->SavePng(ShotPath("home-campaign.png")));

    home->OnClickModeBtn(3);
    ui->Step(3);
    EXPECT_TRUE(ui->SavePng(ShotPath("home-help.png")));
    for (Engine::UI::Label* l : home->ManagerRect->GetComponentsInChildren<Engine::UI::Label>())
        if (l->Text() == "Editing") {
            // The tap can change the page, so the loop stops here rather than walk on over labels
            // gathered before it.
            ui->Tap(l->Owner());
            break;
        }
    ui->Step(3);
    EXPECT_TRUE(ui->SavePng(ShotPath("home-help-article.png")));

    // The file name "x" is only there to get a scratch folder from its parent path; no such file
    // is written here.
    const fs::path shipped = ScratchFile("shipped/x").parent_path();
    const std::string readOnly = Quorvel::Project::FileManager::ReadOnlyDataDir();
    Quorvel::Project::FileManager::SetReadOnlyDataDir(shipped.string());
    WriteText(shipped / "release_notes_cn.txt", "2|# 7.7\n\n* 更快的导出");
    WriteText(shipped / "release_notes_en.txt", "2|# 7.7\n\n* Faster export\n* Help pages on the home screen");
    // Notes and clip exist in both languages, so the view finds a pair whichever of the two the UI
    // runs in. Each clip is a generated test pattern of 10 frames; -nostdin and -y keep ffmpeg
    // from waiting for an answer.
    for (const char* clip : {"video_cn.mp4", "video_en.mp4"}) {
        const std::string cmd =
            "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=size=320x180:rate=10:duration=1 "
            "-pix_fmt yuv420p '" +
            (shipped / clip).string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    Quorvel::UI::UIReleaseNotes::Create(home->Owner());
    ASSERT_TRUE(Quorvel::UI::UIReleaseNotes::ShowReleaseNotes());
    ui->Advance(0.4);
    EXPECT_TRUE(ui->SavePng(ShotPath("home-release-notes.png")));
    Quorvel::UI::UIReleaseNotes::Instance()->OnClose();
    Quorvel::Project::FileManager::SetReadOnlyDataDir(readOnly);
    Quorvel::RemoteSettingsHooks::Reset();
}

} // namespace QvTest
