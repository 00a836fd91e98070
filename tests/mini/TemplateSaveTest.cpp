// Saving in the template player runs behind the loading overlay: the overlay darkens first, then
// the template becomes the open project and is written, and the overlay goes once the editor has
// it. A save that fails says so and leaves the project open with everything in it.
#include "TemplatePlayerFixture.h"

#include "core/Context.h"
#include "project/ProjectHooks.h"
#include "core/Extension.h"
#include "engine/ui/Button.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/hooks/AppHooks.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"

namespace QvTest {

class TemplateSave : public TemplatePlayer {
protected:
    // A saved project with one clip, open in the player; its project file is `file`.
    UITP* OpenSaved() {
        OpenEditor();
        EXPECT_NE(Import(Clip("slot.mp4", 2.0f)), nullptr);
        Save();
        folder = ProjectFolder();
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".qv") file = e.path();
        EXPECT_FALSE(file.empty());
        // As the program wires it: the loader hides the overlay when the project has loaded.
        Quorvel::Project::ProjectHooks::Get().HideLoading = [](float d) {
            if (auto* l = Loading()) l->FadeOut(d);
        };
        AppHooks::Get().Info = [this](const std::string& title, const std::string& text, const std::string&) {
            told.push_back(title + ": " + text);
        };
        if (!UITP::OpenProject(folder)) return nullptr;
        WaitLoaded();
        return UITP::Existing();
    }
    static Quorvel::UI::UILoading* Loading() {
        auto* overlay = Quorvel::UI::UIOverlay::Existing();
        return overlay ? overlay->Loading : nullptr;
    }
    void WaitSaved() {
        for (int i = 0; i < 600 && (Loading()->Shown() || Quorvel::Project::FileManager::Main().IsLoading()); ++i)
            ui->Step();
        ui->Step(5);
    }

    std::string folder;
    fs::path file;
    std::vector<std::string> told;
};

TEST_F(TemplateSave, TheOverlayShowsBeforeTheSaveRunsAndGoesWhenTheEditorHasTheProject) {
    UITP* tp = OpenSaved();
    ASSERT_NE(tp, nullptr);
    ASSERT_NE(Loading(), nullptr);
    auto root = tp->Root();
    fs::remove(file); // so the save has something to write
    ui->Tap(tp->SaveButton->Owner());
    EXPECT_TRUE(Loading()->Shown()) << "the overlay comes first";
    EXPECT_FALSE(fs::exists(file)) << "the save waits for the dark screen";
    WaitSaved();
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(Loading()->Shown()) << "and goes once the project is open";
    EXPECT_FALSE(tp->IsShown());
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, root) << "the template is the open project";
    EXPECT_TRUE(told.empty());
}

TEST_F(TemplateSave, ASaveThatFailsSaysSoAndKeepsTheProjectOpen) {
    UITP* tp = OpenSaved();
    ASSERT_NE(tp, nullptr);
    auto root = tp->Root();
    const size_t layers = root->ChildList->size();
    // The project file's place is taken by a folder: it cannot be written.
    fs::remove(file);
    fs::create_directories(file / "blocked");
    tp->OnSave();
    WaitSaved();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], Quorvel::Extension::LocString("_save_failed") + ": " +
                           Quorvel::Extension::LocString("_save_failed_info"));
    EXPECT_FALSE(Loading()->Shown());
    EXPECT_FALSE(tp->IsShown());
    // Nothing is lost: the project is open with its layers, and a later save writes it.
    ASSERT_EQ(Quorvel::OpenProject::Current().Root, root);
    EXPECT_EQ(root->ChildList->size(), layers);
    fs::remove_all(file);
    EXPECT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, true));
    EXPECT_TRUE(fs::is_regular_file(file));
}

} // namespace QvTest
