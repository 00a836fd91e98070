// A scripted session the way a new user works: the editor opens, the new-node menu adds a
// shape and a text layer, the file chooser picks a video made here, the project plays for two
// seconds, the home button saves it, and the saved project reopens with the three layers.
#include "EditorFixture.h"
#include "model/OpenProject.h"

#include "medialayer/MediaLayerFixture.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/playback/FetchManager.h"
#include "engine/ui/Button.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "ui/explorer/UIExplorer.h"
#include "project/ProjectHooks.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "engine/ui/EventSystem.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/UiShots.h"
#include "ui/editor/newnode/DroppedFiles.h"
#include "app/App.h"
#include "core/Env.h"
#include "project/FileManager.h"

#include <fstream>

namespace QvTest {

using Quorvel::UI::UIFileChooser;

class EditorRun : public EditorTestBase {
protected:
    static constexpr const char* Pane = "EditorCanvas/LandscapeRight/";

    // Taps `path` (under the right pane) and runs a few frames.
    void TapAt(const std::string& path, int frames = 2) {
        Engine::SceneObject* o = Find(Pane + path);
        ASSERT_NE(o, nullptr) << path;
        ui->Tap(o);
        ui->Step(frames);
    }
    // Taps the add button at the end of the root's box in the node strip.
    void OpenMenu() {
        // A layer just added brightens the screen again first, as the user sees it.
        for (int i = 0; i < 120 && Loading(); ++i) ui->Step();
        Quorvel::UI::UINodeContainer* strip = Quorvel::UI::UINodeContainer::Instance();
        ASSERT_NE(strip, nullptr);
        auto* tail = dynamic_cast<Quorvel::UI::UIPropNode*>(strip->MyNode->Tail());
        ASSERT_NE(tail, nullptr);
        ASSERT_TRUE(tail->AddBtn->Owner()->ActiveInHierarchy());
        ui->Tap(tail->AddBtn->Owner());
        ui->Step(2);
        ASSERT_NE(Editor()->NodeMenu(), nullptr);
    }
    static bool Loading() {
        Quorvel::UI::UIOverlay* overlay = Quorvel::UI::UIOverlay::Existing();
        return overlay && overlay->Loading && overlay->Loading->Shown();
    }
    // Steps until the project has `n` layers (media layers load over a few frames).
    bool WaitForLayers(size_t n, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (Quorvel::OpenProject::Current().Root && Quorvel::OpenProject::Current().Root->ChildList &&
                Quorvel::OpenProject::Current().Root->ChildList->size() >= n &&
                !Quorvel::OpenProject::Current().Root->IsLoading())
                return true;
            ui->Step();
        }
        return false;
    }
    static std::vector<std::string> LayerNames() {
        std::vector<std::string> names;
        if (Quorvel::OpenProject::Current().Root && Quorvel::OpenProject::Current().Root->ChildList)
            for (const auto& n : *Quorvel::OpenProject::Current().Root->ChildList) names.push_back(n->ClassShortName());
        return names;
    }
};

// A double click on a file in the chooser opens it, as the Open button does.
TEST_F(EditorRun, ADoubleClickOnAFileInTheChooserOpensIt) {
    QvTest::TempDir media;
    const std::string clip = media.File("clip.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=320x180:rate=30:duration=1 -pix_fmt yuv420p", clip));
    ASSERT_NE(Open(), nullptr);
    Engine::Prefs::SetString(UIFileChooser::LastFolderKey, media.Path().string());
    OpenMenu();
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Media");
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Video", 8);
    ASSERT_NE(Find("EditorCanvas/FileChooser"), nullptr);
    ui->DoubleTap(Find("EditorCanvas/FileChooser/Panel/List/Viewport/Content/clip.mp4"));
    ui->Step(2);
    EXPECT_EQ(Find("EditorCanvas/FileChooser"), nullptr) << "the chooser closed with the file";
    ASSERT_TRUE(WaitForLayers(1));
}

TEST_F(EditorRun, AddShapeTextAndVideoPlaySaveAndReopen) {
    QvTest::TempDir media;
    const std::string clip = media.File("clip.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=320x180:rate=30:duration=3 -pix_fmt yuv420p", clip));
    std::ofstream(media.File("notes.txt")) << "not a video";
    ASSERT_NE(Open(), nullptr);
    Engine::Prefs::SetString(UIFileChooser::LastFolderKey, media.Path().string());

    OpenMenu();
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Shape"); // the shape page
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Shape"); // its shape layer
    EXPECT_EQ(Editor()->NodeMenu(), nullptr);
    ASSERT_TRUE(WaitForLayers(1));
    OpenMenu();
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Text");
    ASSERT_TRUE(WaitForLayers(2));

    OpenMenu();
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-node-menu.png")));
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Media");
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Video",
          8); // the first media pick waits four frames for the explanation
    Engine::SceneObject* chooser = Find("EditorCanvas/FileChooser");
    ASSERT_NE(chooser, nullptr);
    auto* fc = chooser->GetComponent<UIFileChooser>();
    EXPECT_EQ(fc->Folder(), media.Path());
    ASSERT_EQ(fc->Entries().size(), 1u); // videos only: the text file is left out
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-file-chooser.png")));
    ui->Tap(Find("EditorCanvas/FileChooser/Panel/List/Viewport/Content/clip.mp4"));
    ui->Step();
    ui->Tap(Find("EditorCanvas/FileChooser/Panel/Open"));
    ASSERT_TRUE(WaitForLayers(3));
    EXPECT_EQ(Find("EditorCanvas/FileChooser"), nullptr);

    // Play two seconds through the tool bar's play button, then stop; first the new layer's
    // selection makes it the preview target (which stops any playback).
    auto& project = Quorvel::OpenProject::Current();
    const auto video = project.Root->ChildList->back();
    for (int i = 0; i < 240 && !(project.Context->SubNode() == video && project.FetchMgr->CurNode() == video); ++i)
        ui->Step();
    ASSERT_EQ(project.Context->SubNode(), video);
    ASSERT_EQ(project.FetchMgr->CurNode(), video);
    TapAt("ToolBar/PlayBtns/PlayBtn");
    EXPECT_TRUE(Quorvel::OpenProject::Current().FetchMgr->IsPlaying());
    EXPECT_TRUE(Editor()->ToolBar->ShowsPause());
    ui->Advance(2.0);
    TapAt("ToolBar/PlayBtns/PlayBtn");
    EXPECT_FALSE(Quorvel::OpenProject::Current().FetchMgr->IsPlaying());
    EXPECT_FALSE(Editor()->ToolBar->ShowsPause());

    const std::vector<std::string> made = LayerNames();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-run.png")));
    // Home saves the project and closes it with the editor, behind the loading overlay, and
    // clears the history; with no home screen yet an empty project follows.
    const auto closed = Quorvel::OpenProject::Current().Root;
    TapAt("ToolBar/HomeBtn");
    for (int i = 0; i < 240 && Quorvel::OpenProject::Current().Root == closed; ++i) ui->Step();
    ASSERT_NE(Quorvel::OpenProject::Current().Root, closed) << "the project is closed";
    // The save gave the new project its folder.
    const std::string folder = closed->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath();
    EXPECT_TRUE(closed->Destroyed);
    ASSERT_TRUE(Quorvel::OpenProject::Current().Root);
    EXPECT_TRUE(!Quorvel::OpenProject::Current().Root->ChildList ||
                Quorvel::OpenProject::Current().Root->ChildList->empty());
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().RedoCount(), 0u);
    // A copy for looking at the editor with `quorvel <copy> --shot`.
    std::error_code ec;
    const std::string copy = QvTest::ShotPath("editor-run-project");
    std::filesystem::remove_all(copy, ec);
    std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive, ec);
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 0u);
    Quit();

    ASSERT_NE(Open(1280, 800, folder), nullptr);
    ASSERT_TRUE(WaitForLayers(3));
    EXPECT_EQ(LayerNames(), made);
}

TEST_F(EditorRun, ASecondMenuIsRefusedAndBackOnTheTopPageClosesIt) {
    ASSERT_NE(Open(), nullptr);
    OpenMenu();
    EXPECT_FALSE(Editor()->OpenNodeMenu());
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Shape");
    TapAt("Explorer/Header/Back"); // back to the top page
    EXPECT_NE(Editor()->NodeMenu(), nullptr);
    TapAt("Explorer/Header/Back"); // closes: nothing added
    EXPECT_EQ(Editor()->NodeMenu(), nullptr);
    ui->Step(5);
    EXPECT_TRUE(!Quorvel::OpenProject::Current().Root->ChildList ||
                Quorvel::OpenProject::Current().Root->ChildList->empty());
    EXPECT_TRUE(Editor()->OpenNodeMenu()); // and it opens again
}

TEST_F(EditorRun, CancellingTheFileChooserAddsNothing) {
    QvTest::TempDir media;
    ASSERT_NE(Open(), nullptr);
    // The new-media operation's loading overlay, as the program shows it; the fixture's own
    // hooks come back after the test.
    auto& hooks = Quorvel::Project::ProjectHooks::Get();
    struct Restore {
        Quorvel::Project::ProjectHooks kept;
        ~Restore() { Quorvel::Project::ProjectHooks::Get() = kept; }
    } restore{hooks};
    using Quorvel::UI::UIOverlay;
    hooks.ShowLoading = [] { UIOverlay::Instance()->Loading->FadeIn(0.9f, Quorvel::UI::ELoadAnim::Circle); };
    hooks.HideLoading = [](float duration) { UIOverlay::Instance()->Loading->FadeOut(duration); };
    auto loadingShown = [] { return UIOverlay::Instance()->Loading->Shown(); };
    Engine::Prefs::SetString(UIFileChooser::LastFolderKey, media.Path().string());
    OpenMenu();
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Media");
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Image", 8);
    ASSERT_NE(Find("EditorCanvas/FileChooser"), nullptr);
    // The operation's loading overlay is up, and the chooser takes the pointer over it.
    EXPECT_TRUE(loadingShown());
    Engine::SceneObject* cancel = Find("EditorCanvas/FileChooser/Panel/Cancel");
    ASSERT_NE(cancel, nullptr);
    Engine::SceneObject* hit = Engine::UI::EventSystem::RaycastTop(ui->CenterOf(cancel));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == cancel || hit->Parent() == cancel) << "the pointer reaches " << hit->Name();
    ui->Tap(cancel);
    ui->Step(10);
    EXPECT_EQ(Find("EditorCanvas/FileChooser"), nullptr);
    ui->Advance(1.0);
    EXPECT_FALSE(loadingShown()) << "cancelling takes the overlay away";

    // Escape cancels it as well.
    OpenMenu();
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Media");
    TapAt("Explorer/Content/Navigation/Viewport/Rows/_Image", 8);
    ASSERT_NE(Find("EditorCanvas/FileChooser"), nullptr);
    ui->Key(Engine::Key::Escape);
    ui->Step(10);
    EXPECT_EQ(Find("EditorCanvas/FileChooser"), nullptr);
    ui->Advance(1.0);
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(!Quorvel::OpenProject::Current().Root->ChildList ||
                Quorvel::OpenProject::Current().Root->ChildList->empty());
}

} // namespace QvTest

namespace QvTest {

TEST_F(EditorRun, ADroppedVideoBecomesAVideoLayer) {
    QvTest::TempDir media;
    const std::string clip = media.File("dropped.MP4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=1 -pix_fmt yuv420p -f mp4", clip));
    ASSERT_NE(Open(), nullptr);
    Quorvel::UI::DroppedFiles::Import(clip);
    ASSERT_TRUE(WaitForLayers(1));
    EXPECT_NE(LayerNames()[0].find("Video"), std::string::npos) << LayerNames()[0];
}

} // namespace QvTest

namespace QvTest {

// The tools' guide lines are drawn above the panes: the node menu hides those of the pane it
// covers while it is open, and they come back when it closes.
TEST_F(EditorRun, TheNodeMenuCoversTheToolLinesOfItsPane) {
    ASSERT_NE(Open(), nullptr);
    Engine::SceneObject* lines = Find("EditorCanvas/LineContainerRight");
    Engine::SceneObject* leftLines = Find("EditorCanvas/LineContainerLeft");
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(leftLines, nullptr);
    EXPECT_TRUE(lines->ActiveSelf());
    OpenMenu();
    ui->Step();
    EXPECT_FALSE(lines->ActiveSelf());
    EXPECT_TRUE(leftLines->ActiveSelf()) << "the left pane stays in view";
    TapAt("Explorer/Header/Back");
    ui->Step();
    EXPECT_EQ(Editor()->NodeMenu(), nullptr);
    EXPECT_TRUE(lines->ActiveSelf());
}

} // namespace QvTest
