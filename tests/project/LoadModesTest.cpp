/*
 * Drives the project loader through its modes: a template becomes the open project, joins it as a
 * group or loads only for playing, and a saved project opens in mini mode after asking for media;
 * replacing the file of existing layers is covered too. A test starts a load, pumps it with
 * LoadFrames, then reads the outcome from the OpenProject::Current() state, the layers' Opened
 * flags and the values recorded by the hooks. Operations go through one shared queue, so queued
 * work, undo included, shows up only after RunAll.
 */
#include "ProjectFixture.h"

#include "core/Context.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "ops/OPNewNode.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace QvTest;
namespace fs = std::filesystem;
using Quorvel::Env;
using Quorvel::Project::ELoadMode;
using Quorvel::Project::MediaRef;

namespace {
int K(MediaRef::Kind k) { return static_cast<int>(k); }

// A template tree (not the open project) holding one file layer.
std::shared_ptr<NodeGroup> TemplateRoot(const std::string& name, const std::string& file) {
    auto root = NodeGroup::CreateProjectRoot();
    // The settings sit on the root as a prop. The import test relies on this: it expects the name
    // to move to the group and the prop to be gone.
    auto s = root->GetProp<Quorvel::Data::DataProjectSetting>();
    s->ProjectName = name;
    s->ProjectGUID = Quorvel::Logic::NewGuid();
    auto l = Node::New<FileLayer>(K(MediaRef::Kind::Mask));
    l->FilePath = file;
    root->AddChild(l);
    return root;
}
} // namespace

// Installs hooks that write into members. editorOpens counts calls, while homeShown and miniRoot
// keep only the latest value, so a test that loads twice must reset them in between.
class LoadModesTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        file = (dir.Path() / "a.txt").string();
        std::ofstream(file) << "a";
        auto& hooks = Quorvel::Project::ProjectHooks::Get();
        hooks.OpenEditor = [this] { ++editorOpens; };
        hooks.ShowHome = [this](bool show) { homeShown = show; };
        hooks.ActivateMINI = [this](const std::shared_ptr<Node>& r) { miniRoot = r; };
    }
    void TearDown() override {
        // The picker outlives a test, while the one set by the mini test captures a loop variable
        // by reference. Clearing it here also covers a test ended early by an ASSERT.
        Quorvel::Native::QVUI::SetPicker(nullptr);
        ProjectTest::TearDown();
    }
    TempDir dir;
    std::string file;
    int editorOpens = 0;
    bool homeShown = false;
    std::shared_ptr<Node> miniRoot;
};

TEST_F(LoadModesTest, TemplateBecomesTheProjectOrAnUndoableGroup) {
    auto& ops = Quorvel::Ops::OPManager::Main();
    // The open project had history: a new project from a template starts without it.
    ops.Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Group"));
    ops.RunAll();
    // Proves there is history to lose; without it the later check for zero would pass even if
    // nothing were cleared.
    ASSERT_EQ(ops.UndoCount(), 1u);
    auto tpl = TemplateRoot("Birthday", file);
    files.NewProjectByTemplate(tpl);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, tpl);
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, tpl);
    EXPECT_EQ(ops.UndoCount(), 0u);
    ASSERT_GE(LoadFrames(), 0);
    EXPECT_EQ(editorOpens, 1);
    EXPECT_TRUE(std::static_pointer_cast<FileLayer>(tpl->Children()[0])->Opened);

    // Imported into the open project: one group named after the template, without its settings.
    auto imported = TemplateRoot("Sticker", file);
    // Taken before the import so that the project text after the undo can be compared with it.
    const std::string before = Text();
    files.ImportTemplate(imported);
    ASSERT_GE(LoadFrames(), 0);
    ASSERT_TRUE(ops.RunAll());
    // Two children: the first template's own file layer, then the imported group at index 1.
    ASSERT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 2u);
    auto group = Quorvel::OpenProject::Current().Root->Children()[1];
    // The template's root object itself becomes the group; it is not copied. Its type turns to
    // Normal and its settings prop goes.
    EXPECT_EQ(group, imported);
    EXPECT_EQ(group->Name, "Sticker");
    EXPECT_EQ(group->Type, ENode::Normal);
    EXPECT_FALSE(group->GetProp<Quorvel::Data::DataProjectSetting>());
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, group); // selected
    ops.Undo();
    ops.RunAll();
    EXPECT_TRUE(SameText(Text(), before));

    // Loaded for the template player only: the project stays, loading is reported until done.
    auto played = TemplateRoot("Player", file);
    files.LoadProjectForTemplate(played);
    EXPECT_TRUE(files.IsLoading());
    ASSERT_GE(LoadFrames(), 0);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, tpl);
    EXPECT_TRUE(std::static_pointer_cast<FileLayer>(played->Children()[0])->Opened);
    // This tree never became part of the open project, so the test has to destroy it itself.
    played->Destroy();
}

TEST_F(LoadModesTest, ReplaceGivesTheLayersTheNewFileAndSelectsThem) {
    auto a = AddFile(K(MediaRef::Kind::Mask), "/old.png");
    auto b = AddFile(K(MediaRef::Kind::Mask), "/old.png");
    int disposed = 0;
    Quorvel::Project::MediaRegistry::AddCollector("QvTest.FileLayer",
                                                  [&](const std::shared_ptr<Node>&, std::vector<MediaRef>& out) {
                                                      // The registered layer kind already listed the file; mark its
                                                      // release on the same entry.
                                                      if (!out.empty()) out.back().dispose = [&] { ++disposed; };
                                                  });
    files.Replace(std::vector<std::shared_ptr<Node>>{a, b}, file);
    // Counted once per layer, although both layers named the same old path. This and the path
    // checks come before LoadFrames because Replace does both at once; only opening the new file
    // takes frames.
    EXPECT_EQ(disposed, 2);
    EXPECT_EQ(a->FilePath, file);
    EXPECT_EQ(b->FilePath, file);
    ASSERT_GE(LoadFrames(), 0);
    EXPECT_TRUE(a->Opened && b->Opened);
    // With several layers replaced, the last one in the list ends up selected.
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, b);
}

TEST_F(LoadModesTest, MINIProjectAsksForTheMainMediaFirst) {
    const fs::path picked = dir.Path() / "mine.txt";
    std::ofstream(picked) << "mine";
    auto main = AddFile(K(MediaRef::Kind::Image), "/sample/main.png");
    // Only this layer is flagged. The second shares its path and must follow it to the picked
    // file; the third has another file and must stay out of the count below.
    main->MainMINI = true;
    auto same = AddFile(K(MediaRef::Kind::Image), "/sample/main.png");
    auto other = AddFile(K(MediaRef::Kind::Image), file);
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    const fs::path folder = Folder();

    struct Case {
        std::vector<std::string> pick;
        // One picked file opens the project; an empty list stands for a picker closed without a
        // choice.
        bool opens;
    } cases[] = {{{picked.string()}, true}, {{}, false}};
    for (const auto& c : cases) {
        miniRoot.reset();
        homeShown = false;
        Quorvel::Native::QVUI::SetPicker(
            [&](const Quorvel::Native::QVUI::PickRequest& r, Quorvel::Native::QVUI::Picked done) {
                EXPECT_EQ(r.media, Quorvel::Logic::EMedia::Image);
                EXPECT_FALSE(r.multiple);
                done(c.pick);
            });
        // Returns true in both cases, since the load has merely started; whether a project opened
        // is known only after the frames below.
        ASSERT_TRUE(files.LoadProjectByDir(guid, ELoadMode::CreateMini));
        EXPECT_FALSE(fs::exists(folder / Env::CrashCheckFileName));
        ASSERT_GE(LoadFrames(), 0);
        if (c.opens) {
            ASSERT_TRUE(Quorvel::OpenProject::Current().Root);
            EXPECT_EQ(miniRoot, Quorvel::OpenProject::Current().Root);
            EXPECT_FALSE(homeShown);
            std::vector<std::shared_ptr<Node>> all;
            Quorvel::OpenProject::Current().Root->GetAllChildren(all);
            // A copy of the pick in the project's media folder, never the person's own file.
            int withPick = 0;
            // The folder test matters as much as the extension: the third layer also shows a .txt
            // file, but one outside the media folder.
            for (const auto& n : all)
                if (auto l = std::dynamic_pointer_cast<FileLayer>(n);
                    l && fs::path(l->FilePath).parent_path() == folder / Env::LocalMediaFolderName &&
                    fs::path(l->FilePath).extension() == ".txt" && fs::exists(l->FilePath))
                    ++withPick;
            EXPECT_EQ(withPick, 2); // the main layer and every layer using its file
            EXPECT_TRUE(fs::exists(picked));
        } else {
            // Without a pick no project stays open, the home screen returns and the mini hook is
            // not called.
            EXPECT_FALSE(Quorvel::OpenProject::Current().Root);
            EXPECT_TRUE(homeShown);
            EXPECT_FALSE(miniRoot);
        }
    }
}
