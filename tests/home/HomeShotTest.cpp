// Pictures of the home screen for a person to look at (build folder's shell-shots/).
#include "HomeScreenFixture.h"
#include "gpu/GpuTestContext.h"

namespace QvTest {

TEST_F(HomeScreenTest, PicturesOfTheLibraryAndTheSettingsPage) {
    if (!SharedGfx()) GTEST_SKIP() << "no headless GL context";
    Open(Quorvel::EHomeMode::NotDetermined);
    EXPECT_TRUE(ui->SavePng(ShotPath("home-first-run.png")));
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

} // namespace QvTest
