// What every opening of the editor resets, and the mark an automatic save (or Ctrl+S) shows meanwhile.
#include "editor/EditorFixture.h"

#include "core/PlayerConfig.h"
#include "engine/input/Input.h"
#include "engine/ui/Label.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "model/params/ConstParams.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "project/ProjectFiles.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIDlg.h"
#include "core/Extension.h"
#include "ui/kit/UIStyle.h"

#include <filesystem>
#include <fstream>

namespace {

class EditorOpening : public QvTest::EditorTestBase {};

TEST_F(EditorOpening, TheTimeLineZoomStartsAtOneOnEveryOpening) {
    ASSERT_NE(Open(), nullptr);
    Quorvel::UI::UIStyle::Instance().TimeLineZoom = 4.0f;
    Editor()->Activate(true);
    ui->Step(5);
    EXPECT_FLOAT_EQ(Quorvel::UI::UIStyle::Instance().TimeLineZoom, 1.0f);
}

TEST_F(EditorOpening, AnAutomaticSaveShowsItsMarkUntilTheProjectIsSaved) {
    ASSERT_NE(Open(), nullptr);
    Quorvel::UI::UIOverlay* overlay = Quorvel::UI::UIOverlay::Existing();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->AutoSaving, nullptr);
    EXPECT_FALSE(overlay->AutoSaving->ActiveSelf());
    const auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_NE(settings, nullptr);
    Quorvel::PlayerConfig::SetUIAutoSave(1); // every 900 s
    // Frames of 20 s: the interval passes within a minute of steps.
    ui.reset();
    ui = std::make_unique<Engine::UI::UiHarness>(1280, 800, 20.0f);
    bool shown = false;
    for (int i = 0; i < 60 && !shown; ++i) {
        ui->Step();
        shown = overlay->AutoSaving->ActiveSelf();
    }
    EXPECT_TRUE(shown) << "the mark shows when the save starts";
    for (int i = 0; i < 80 && overlay->AutoSaving->ActiveSelf(); ++i) ui->Step();
    EXPECT_FALSE(overlay->AutoSaving->ActiveSelf()) << "and goes once the project is saved";
    EXPECT_FALSE(Quorvel::Project::ProjectFiles::FindProjectFile(settings->ProjectPath()).empty());
    Quorvel::PlayerConfig::SetUIAutoSave(0);
}

TEST_F(EditorOpening, ControlSSavesTheProjectNowWithTheMark) {
    ASSERT_NE(Open(), nullptr);
    Quorvel::UI::UIOverlay* overlay = Quorvel::UI::UIOverlay::Existing();
    ASSERT_NE(overlay, nullptr);
    const auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Quorvel::Project::ProjectFiles::FindProjectFile(settings->ProjectPath()).empty());
    Quorvel::PlayerConfig::SetUIAutoSave(0); // no automatic save in between
    ui->Key(Engine::Key::S, true);
    ui->Step();
    EXPECT_TRUE(overlay->AutoSaving->ActiveSelf()) << "the mark shows while saving";
    auto* words = overlay->AutoSaving->GetComponentInChildren<Engine::UI::Label>();
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->Text(), "Saving…") << "not the automatic save's words";
    ui->Step(15);
    EXPECT_FALSE(overlay->AutoSaving->ActiveSelf());
    EXPECT_FALSE(Quorvel::Project::ProjectFiles::FindProjectFile(settings->ProjectPath()).empty());
}

// A save that cannot be written (a full disk, a folder that cannot be made) says so, by Ctrl+S
// and by the automatic save alike, and leaves the editor open.
TEST_F(EditorOpening, ASaveThatCannotBeWrittenSaysSo) {
    ASSERT_NE(Open(), nullptr);
    Quorvel::UI::UIOverlay* overlay = Quorvel::UI::UIOverlay::Existing();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->Dlg, nullptr);
    const auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_NE(settings, nullptr);
    // A plain file where the project's folder goes: nothing can be written into it.
    if (settings->ProjectGUID.empty()) settings->ProjectGUID = "3d1f6a52-7c1e-4b2a-9e57-5a1c0de0bad1";
    const std::filesystem::path folder = settings->ProjectPath();
    ASSERT_EQ(folder.filename(), settings->ProjectGUID);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder.parent_path());
    { std::ofstream(folder) << "in the way"; }
    Quorvel::PlayerConfig::SetUIAutoSave(0);
    auto expectTold = [&](const char* how) {
        ASSERT_TRUE(overlay->Dlg->Shown()) << how;
        EXPECT_EQ(overlay->Dlg->Title->Text(), Quorvel::Extension::LocString("_save_failed")) << how;
        EXPECT_NE(overlay->Dlg->Title->Text(), "_save_failed") << how;
        EXPECT_EQ(overlay->Dlg->Info->Text(), Quorvel::Extension::LocString("_save_failed_info")) << how;
        EXPECT_FALSE(overlay->AutoSaving->ActiveSelf()) << how;
        EXPECT_TRUE(Editor()->IsShown()) << how;
        ui->Tap(overlay->Dlg->BtnOK->Owner());
        ui->Step(2);
        EXPECT_FALSE(overlay->Dlg->Shown()) << how;
    };
    ui->Key(Engine::Key::S, true);
    ui->Step(15);
    expectTold("Ctrl+S");
    // The automatic save, with frames of 20 s.
    Quorvel::PlayerConfig::SetUIAutoSave(1);
    ui.reset();
    ui = std::make_unique<Engine::UI::UiHarness>(1280, 800, 20.0f);
    for (int i = 0; i < 200 && !overlay->Dlg->Shown(); ++i) ui->Step();
    Quorvel::PlayerConfig::SetUIAutoSave(0);
    expectTold("automatic save");
    std::filesystem::remove(folder);
}

// The model maps its normalised points onto the viewport as the user sees it: the viewport's
// size, at the project's aspect ratio, also after the project turns portrait.
TEST_F(EditorOpening, TheModelsViewportIsTheEditorsViewport) {
    ASSERT_NE(Open(), nullptr);
    auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    auto res = std::dynamic_pointer_cast<Quorvel::Data::PResConst>(settings->GetParam("_resolution"));
    ASSERT_NE(res, nullptr);
    res->SetWidth(720.0f);
    res->SetHeight(1280.0f);
    auto preset = std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(settings->GetParam("_resolution_preset"));
    ASSERT_NE(preset, nullptr);
    preset->Set(3.0f, false); // custom
    Editor()->View()->Viewport->Reset();
    ui->Step(3);
    const glm::vec2 model = Quorvel::Logic::NodeServices::Get().ViewportSize();
    const glm::vec2 shown = Editor()->View()->Viewport->ScreenSize();
    EXPECT_NEAR(model.x, shown.x, 0.5f);
    EXPECT_NEAR(model.y, shown.y, 0.5f);
    EXPECT_NEAR(model.x / model.y, 720.0f / 1280.0f, 0.01f);
}

} // namespace
