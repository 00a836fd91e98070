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
#include "ui/editor/viewport/UIViewContainer.h"
#include "ui/editor/viewport/UIViewport.h"
#include "project/ProjectFiles.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIStyle.h"

#include <filesystem>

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
