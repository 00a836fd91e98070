// The project the application object holds: a new project, solo viewing, pause and quit.
#include "AppFixture.h"

#include "support/NoShippedSamples.h"
#include "core/AppServices.h"
#include "core/Extension.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/kit/UIOverlay.h"
#include "model/ProjectConfig.h"
#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeTree.h"
#include "model/params/BaseParam.h"
#include "model/params/ConstParams.h"
#include "model/params/PList.h"
#include "model/playback/FetchManager.h"
#include "ops/DataUpdater.h"
#include "render/RenderManager.h"

#include <fstream>
#include <typeinfo>

using namespace QvTest;
using Engine::Prefs;
using Quorvel::Data::Data3DSettings;
using Quorvel::Data::DataProjectSetting;

namespace {

// One undoable edit of a layer's opacity.
void EditOpacity(const std::shared_ptr<Node>& layer, float value) {
    // The edit goes through the updater and RunAll so that it lands on the undo stack as a step;
    // tests below count on one step per call. A failed ASSERT in this void helper returns from the
    // helper, and the calling test carries on.
    auto opacity = layer->Transform()->GetParam("_opacity");
    App::DataUpdater().UpdateParamImmediately(opacity, [&] { opacity->Value = value; });
    ASSERT_TRUE(App::OPMgr().RunAll());
}

// Lists the direct subfolders of the project folder, leaving plain files out. The set-up deletes
// that folder, so it may not exist: with the error code the iterator then starts at its end and
// the result is empty instead of an exception.
std::vector<fs::path> ProjectFolders() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Quorvel::Env::ProjectBaseDir(), ec))
        if (e.is_directory()) out.push_back(e.path());
    return out;
}

} // namespace

class AppProject : public AppTestBase {
protected:
    // The project folders these tests count are the ones they make.
    void SetUp() override {
        // The base set-up comes first because it wipes the preferences and the project folder;
        // anything the next call left there earlier would be lost.
        AppTestBase::SetUp();
        StartWithoutShippedSamples();
    }
};

// Fills the state a new project must drop: both history stacks, the selected node and the group
// that receives new layers. The old root is held in a local pointer, so its Destroyed flag can
// still be read after the application has let it go.
TEST_F(AppProject, NewProjectIsAnEmptyRootWithItsSettingsAndNoHistory) {
    Launch();
    auto first = Quorvel::OpenProject::Current().Root;
    ASSERT_NE(first, nullptr);
    auto layer = AddLayer(first);
    EditOpacity(layer, 0.5f);
    EditOpacity(layer, 0.25f);
    // Two recorded edits and one undo leave one step on each stack, so the zero counts after
    // NewProject show that both were cleared. AddLayer attaches the node directly and adds no
    // step.
    App::OPMgr().Undo();
    ASSERT_TRUE(App::OPMgr().RunAll());
    ASSERT_EQ(App::OPMgr().UndoCount(), 1u);
    ASSERT_EQ(App::OPMgr().RedoCount(), 1u);
    // Both point into the tree about to be destroyed; the checks at the end need NewProject to
    // move them to the new root.
    Quorvel::OpenProject::Current().Context->Node = layer;
    Quorvel::OpenProject::Current().Context->AddForGroup = layer;

    app->NewProject();
    auto root = Quorvel::OpenProject::Current().Root;
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, first);
    EXPECT_TRUE(first->Destroyed);
    EXPECT_TRUE(root->IsRoot());
    EXPECT_TRUE(root->Children().empty());
    ASSERT_TRUE(root->Props);
    // The transform every node has, then the project setting and the 3D settings.
    std::vector<const std::type_info*> kinds;
    // Takes the type of the object itself rather than that of the pointer. The type_info addresses
    // are dereferenced for the comparison, since one type may have more than one such object.
    for (const auto& p : *root->Props) kinds.push_back(&typeid(*p));
    // Guards the unsigned subtraction below: with fewer than two entries, size() - 2 would wrap
    // around. Counting from the back leaves the number of properties before the last two open.
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(*kinds[kinds.size() - 2], typeid(DataProjectSetting));
    EXPECT_EQ(*kinds.back(), typeid(Data3DSettings));
    EXPECT_EQ(App::OPMgr().UndoCount(), 0u);
    EXPECT_EQ(App::OPMgr().RedoCount(), 0u);
    // The output node outlives the change of project: it is not destroyed, and the new root takes
    // the old one's place as its single child.
    ASSERT_EQ(Quorvel::OpenProject::Current().Output->Children().size(), 1u);
    EXPECT_EQ(Quorvel::OpenProject::Current().Output->Children()[0], root);
    EXPECT_EQ(root->Parent, Quorvel::OpenProject::Current().Output.get());
    EXPECT_FALSE(Quorvel::OpenProject::Current().Output->Destroyed);
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, root);
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->AddForGroup, root); // new layers never go to the destroyed tree
    EXPECT_FALSE(Quorvel::OpenProject::Current().Context->ForceHighResolution);
    // Render targets need a graphics context, so on a machine without one this part is left out
    // and the rest of the test still counts.
    if (SharedGfx()) {
        EXPECT_NE(Quorvel::OpenProject::Current().Output->RT, nullptr);
        EXPECT_NE(root->RT, nullptr);
    }
}

// Checks first that every setting has a listener, then follows one of them, the frame rate,
// through to the configuration.
TEST_F(AppProject, ProjectSettingChangesReachTheConfiguration) {
    Launch();
    auto setting = Quorvel::OpenProject::Current().Root->GetProp<DataProjectSetting>();
    ASSERT_NE(setting, nullptr);
    // An empty parameter map would let the loop pass without checking anything.
    ASSERT_FALSE(setting->Params.empty());
    for (const auto& [key, param] : setting->Params) {
        SCOPED_TRACE(key);
        ASSERT_NE(param, nullptr);
        // Lists and groups report through their members.
        std::vector<std::shared_ptr<Quorvel::Data::BaseParam>> members;
        if (auto group = std::dynamic_pointer_cast<Quorvel::Data::PGroupConst>(param))
            members.assign(group->List.begin(), group->List.end());
        if (auto list = std::dynamic_pointer_cast<Quorvel::Data::PList>(param)) members = list->List;
        // A plain parameter has no members and is checked itself; so is an empty list or group.
        if (members.empty()) members.push_back(param);
        for (const auto& member : members) EXPECT_FALSE(member->OnValueChanged.empty());
    }
    auto fps = std::dynamic_pointer_cast<Quorvel::Data::PFloatConst>(setting->GetParam("_fps"));
    ASSERT_NE(fps, nullptr);
    // Plants a stale cached rate of 12 so that the change has something to invalidate. Setting 25
    // must turn the cache to -1, and FPS() must then give 25. The field is read before FPS() is
    // called, so the -1 comes from the change alone.
    Quorvel::ProjectConfig::Instance().FPSCahced = 12.0f;
    fps->Set(25.0f, false);
    EXPECT_EQ(Quorvel::ProjectConfig::Instance().FPSCahced, -1.0f);
    EXPECT_FLOAT_EQ(Quorvel::ProjectConfig::Instance().FPS(), 25.0f);
}

// The tree is root over group and sibling, group over child, child over grandchild. Each table row
// gives the node to solo and which of the four must then be hidden.
TEST_F(AppProject, SoloShowsTheLayerItsAncestorsAndItsChildren) {
    Launch();
    auto group = Node::New<NodeGroup>(ENode::Normal);
    Quorvel::OpenProject::Current().Root->AddChild(group);
    auto child = AddLayer(group);
    auto grandchild = AddLayer(child);
    auto sibling = AddLayer(Quorvel::OpenProject::Current().Root);
    Quorvel::OpenProject::Current().Context->Node = child;

    struct Case {
        std::shared_ptr<Node> solo;
        bool group, child, grandchild, sibling; // hidden
    } cases[] = {
        {group, false, false, true, true},       // a group keeps its children, not theirs
        {grandchild, false, false, false, true}, // a leaf keeps every ancestor
        {sibling, true, true, true, false},
    };
    // Solo is not cleared between rows, so each call must also show again what the previous one
    // hid: grandchild is hidden by the first row and visible in the second. The last row leaves
    // three nodes hidden for ClearSolo to bring back.
    for (const Case& c : cases) {
        app->SoloNode(c.solo);
        EXPECT_EQ(group->HideForSolo, c.group);
        EXPECT_EQ(child->HideForSolo, c.child);
        EXPECT_EQ(grandchild->HideForSolo, c.grandchild);
        EXPECT_EQ(sibling->HideForSolo, c.sibling);
    }
    app->ClearSolo();
    for (const auto& n : std::vector<std::shared_ptr<Node>>{group, child, grandchild, sibling})
        EXPECT_FALSE(n->HideForSolo);
}

TEST_F(AppProject, SoloClearsThePreviewCacheOnlyWhenSomethingChanges) {
    if (!SharedGfx()) GTEST_SKIP() << "no GL context";
    Launch();
    Quorvel::OpenProject::Current().Root->GetProp<DataProjectSetting>()->GetParam("_preview_resolution")->Value = 3.0f;
    Quorvel::OpenProject::Current().Output->ResetRTRecursive(false);
    auto layer = AddLayer(Quorvel::OpenProject::Current().Root);
    Quorvel::OpenProject::Current().Context->Node = layer;
    // Renders until the preview cache holds a frame, giving up after ten steps so that a cache
    // that never fills fails the test instead of hanging it.
    auto cacheOneFrame = [&] {
        Quorvel::OpenProject::Current().FetchMgr->SetNode(layer);
        Quorvel::OpenProject::Current().FetchMgr->DoSeekImmediately(layer);
        for (int i = 0; i < 10 && Quorvel::OpenProject::Current().FetchMgr->Cache().empty(); ++i)
            Engine::Application::Step();
        ASSERT_FALSE(Quorvel::OpenProject::Current().FetchMgr->Cache().empty());
    };
    cacheOneFrame();
    app->ClearSolo(); // nothing was hidden
    EXPECT_FALSE(Quorvel::OpenProject::Current().FetchMgr->Cache().empty());
    // Soloing empties the cache even here, where the layer has no sibling to hide. ClearSolo
    // differs: it empties the cache when some node was really hidden.
    app->SoloNode(layer);
    EXPECT_TRUE(Quorvel::OpenProject::Current().FetchMgr->Cache().empty());
    cacheOneFrame();
    app->ClearSolo(); // nothing hidden: a single layer under the root hides nobody
    EXPECT_FALSE(Quorvel::OpenProject::Current().FetchMgr->Cache().empty());
    auto other = AddLayer(Quorvel::OpenProject::Current().Root);
    app->SoloNode(layer);
    EXPECT_TRUE(other->HideForSolo);
    // Filled again after the solo emptied it; otherwise the empty cache after ClearSolo would
    // prove nothing.
    cacheOneFrame();
    app->ClearSolo();
    EXPECT_TRUE(Quorvel::OpenProject::Current().FetchMgr->Cache().empty());
    EXPECT_FALSE(other->HideForSolo);
}

TEST_F(AppProject, QuitSavesAnEditedProjectAndReleasesEverything) {
    Launch();
    auto layer = AddLayer(Quorvel::OpenProject::Current().Root);
    layer->Name = "kept at quit";
    EditOpacity(layer, 0.5f);
    // Held across the quit because the open project's root is null afterwards, while the path of
    // the saved folder still has to be read from these settings.
    auto setting = Quorvel::OpenProject::Current().Root->GetProp<DataProjectSetting>();
    Quit();

    ASSERT_FALSE(setting->ProjectGUID.empty());
    const fs::path folder = setting->ProjectPath();
    fs::path file;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".qv") file = e.path();
    ASSERT_FALSE(file.empty()) << folder;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("kept at quit"), std::string::npos);

    EXPECT_EQ(Quorvel::OpenProject::Current().Root, nullptr);
    EXPECT_EQ(Quorvel::OpenProject::Current().Output, nullptr);
    EXPECT_EQ(Quorvel::OpenProject::Current().FetchMgr, nullptr);
    EXPECT_EQ(App::Instance(), nullptr);
    EXPECT_EQ(Quorvel::Renderer::RenderManager::SharedCommandBuffer, nullptr);
    EXPECT_EQ(App::OPMgr().UndoCount(), 0u);
    // The local pointer keeps the node's memory alive, so this reads the flag of a node whose tree
    // has been torn down.
    EXPECT_TRUE(layer->Destroyed);
}

// The window's close saves an edited project as the quit does, at the end of its frame, and
// closes.
TEST_F(AppProject, TheWindowsCloseSavesAndCloses) {
    Launch();
    auto layer = AddLayer(Quorvel::OpenProject::Current().Root);
    layer->Name = "kept at close";
    EditOpacity(layer, 0.5f);
    auto setting = Quorvel::OpenProject::Current().Root->GetProp<DataProjectSetting>();
    Engine::Application::RequestClose();
    Engine::Application::RequestClose(); // the window's close and SDL's quit of one click
    Engine::Application::Step();
    EXPECT_TRUE(Engine::Application::QuitRequested());
    Quit();
    const fs::path file = Quorvel::Project::ProjectFiles::FindProjectFile(setting->ProjectPath());
    ASSERT_FALSE(file.empty());
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("kept at close"), std::string::npos);
}

// The close saves once, for the close and the quit together, and loses no change: what the frame
// of the close changed after the close came (not recorded as a step) is in the file, and so is
// a step recorded after the close saved.
class AppClose : public AppProject {
protected:
    // Runs launch, edit, close request, rename, frame and quit in that order, and returns the text
    // of the saved file. A file that cannot be opened gives an empty string, which fails the
    // callers' searches. The checks are EXPECT because gtest's ASSERT does not compile in a
    // function that returns a value.
    std::string CloseAround(bool stepAfterTheSave) {
        Launch();
        auto layer = AddLayer(Quorvel::OpenProject::Current().Root);
        EditOpacity(layer, 0.5f);
        auto setting = Quorvel::OpenProject::Current().Root->GetProp<DataProjectSetting>();
        Engine::Application::RequestClose();
        // Assigned directly, without the updater, so no undo step marks this change; a save that
        // looked at the step count alone would miss it.
        layer->Name = "named after the close";
        Engine::Application::Step();
        EXPECT_TRUE(Engine::Application::QuitRequested());
        // By now the frame of the close is over and the quit already requested, so this step can
        // reach the file through Quit alone.
        if (stepAfterTheSave) EditOpacity(layer, 0.25f);
        Quit();
        const fs::path file = Quorvel::Project::ProjectFiles::FindProjectFile(setting->ProjectPath());
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(AppClose, AChangeLaterInTheFrameOfTheCloseIsSaved) {
    const std::string text = CloseAround(false);
    EXPECT_NE(text.find("named after the close"), std::string::npos) << text.substr(0, 200);
}

// The opacity is 0.5 when the close saves and 0.25 when the quit runs. Finding 0.25 in the file
// shows that the quit saved again.
TEST_F(AppClose, AStepRecordedAfterTheClosesSaveIsSavedByTheQuit) {
    const std::string text = CloseAround(true);
    EXPECT_NE(text.find("named after the close"), std::string::npos);
    EXPECT_NE(text.find("0.25"), std::string::npos) << "the step after the close's save";
}

// A project that cannot be saved is not lost without a word at the window's close: the person
// keeps the window open, or closes knowingly.
TEST_F(AppProject, TheWindowsCloseAsksWhenTheProjectCannotBeSaved) {
    Quorvel::UI::RegisterShellTemplates(); // the overlay's dialog
    Launch();
    Quorvel::UI::UIOverlay* overlay = Quorvel::UI::UIOverlay::Instance();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->Dlg, nullptr);
    auto layer = AddLayer(Quorvel::OpenProject::Current().Root);
    EditOpacity(layer, 0.5f);
    auto setting = Quorvel::OpenProject::Current().Root->GetProp<DataProjectSetting>();
    // The folder's path comes from the settings, so an id is needed before anything has been
    // saved.
    if (setting->ProjectGUID.empty()) setting->ProjectGUID = "3d1f6a52-7c1e-4b2a-9e57-5a1c0de0c105";
    // A plain file where the project's folder goes: nothing can be written into it.
    const fs::path folder = setting->ProjectPath();
    // Clears whatever stands at the path, then makes the parent folder, since opening a file for
    // writing does not create missing folders.
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    { std::ofstream(folder) << "in the way"; }

    Engine::Application::RequestClose();
    Engine::Application::RequestClose(); // the window's close and SDL's quit of one click
    Engine::Application::Step();
    EXPECT_FALSE(Engine::Application::QuitRequested());
    ASSERT_TRUE(overlay->Dlg->Shown());
    EXPECT_EQ(overlay->Dlg->Title->Text(), Quorvel::Extension::LocString("_save_failed"));
    EXPECT_EQ(overlay->Dlg->Info->Text(), Quorvel::Extension::LocString("_close_unsaved_info"));
    // Comparing with LocString alone would also hold if the look-up handed back the key itself;
    // this makes sure a real text is shown.
    EXPECT_NE(overlay->Dlg->Info->Text(), "_close_unsaved_info");
    EXPECT_EQ(overlay->Dlg->TextNo->Text(), Quorvel::Extension::LocString("_keep_open"));

    overlay->Dlg->OnCancel();
    // One more frame shows that the refused close is not still pending and carried out late.
    Engine::Application::Step();
    EXPECT_FALSE(Engine::Application::QuitRequested()) << "kept open";
    EXPECT_NE(Quorvel::OpenProject::Current().Root, nullptr);
    EXPECT_EQ(App::OPMgr().UndoCount(), 1u) << "the edit is still there";

    Engine::Application::RequestClose();
    Engine::Application::Step();
    ASSERT_TRUE(overlay->Dlg->Shown()) << "asked again";
    // Accepting takes effect at once: the quit is requested without another frame.
    overlay->Dlg->OnOK();
    EXPECT_TRUE(Engine::Application::QuitRequested()) << "closed knowingly";
    Quit();
    EXPECT_TRUE(fs::is_regular_file(folder)) << "nothing written over the file in the way";
}

TEST_F(AppProject, QuitLeavesNoProjectBehindWhenNothingWasDoneOrNoSaveIsAllowed) {
    struct Case {
        const char* what;
        EUIState state;
        bool addLayer;
        bool batchShown;
    } cases[] = {
        {"untouched new project", EUIState::Prop, false, false}, {"export screen", EUIState::Export, true, false},
        {"template player", EUIState::TP, true, false},          {"home screen", EUIState::Home, true, false},
        {"batch export shown", EUIState::Prop, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's set-up runs once for the whole table, so every row resets the engine and
        // the hooks itself before launching.
        Engine::Application::ResetForTests();
        Quorvel::UI::AppHooks::Reset();
        Quorvel::UI::AppHooks::Get().BatchExportShown = [&] { return c.batchShown; };
        Launch();
        // With a layer added the project is no longer untouched, so the screen or the batch export
        // must be what prevents the save. The first row stays empty to test the opposite.
        if (c.addLayer) AddLayer(Quorvel::OpenProject::Current().Root);
        Quorvel::OpenProject::Current().Context->SetUIState(c.state);
        Quit();
        // The folder is not emptied between rows, so the row named in the trace is the first one
        // that left something behind.
        EXPECT_TRUE(ProjectFolders().empty());
    }
}

TEST_F(AppProject, DesktopPauseOnlyRaisesTheCrashMarker) {
    Launch();
    AddLayer(Quorvel::OpenProject::Current().Root);
    // Lowered first, so the 1 read below must come from the pause and not from the launch.
    Prefs::SetInt("CrashCheck", 0);
    Engine::Application::SetPaused(true);
    EXPECT_EQ(Prefs::GetInt("CrashCheck"), 1);
    EXPECT_EQ(Prefs::GetInt("PauseCheck"), 0);
    EXPECT_TRUE(ProjectFolders().empty());
    Engine::Application::SetPaused(false);
}

TEST_F(AppProject, PhonePauseSavesTheOpenProject) {
    Launch();
    AddLayer(Quorvel::OpenProject::Current().Root)->Name = "saved on pause";
    // The platform is switched for the pause alone; the launch and the folder listing run as
    // Linux.
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Android);
    Engine::Application::SetPaused(true);
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    auto folders = ProjectFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(Prefs::GetInt("CrashCheck"), 1);
    Engine::Application::SetPaused(false);
}

// Going home from the editor: the project is saved and its tree let go before the home screen
// opens; a project that cannot be saved stays open with its edit, and the person is told.
TEST_F(AppProject, GoingHomeSavesAndClosesTheProjectOrKeepsItWhenTheSaveFails) {
    Launch();
    auto& hooks = Quorvel::UI::AppHooks::Get();
    // The hooks present after the launch are kept and put back before Quit, because the
    // replacements refer to local variables of this test.
    const auto info = hooks.Info;
    const auto activateHome = hooks.ActivateHome;
    std::vector<std::string> told;
    int homes = 0;
    hooks.Info = [&](const std::string& title, const std::string&, const std::string&) { told.push_back(title); };
    hooks.ActivateHome = [&] { ++homes; };

    // Unsaved: a plain file where the project's folder goes.
    auto root = Quorvel::OpenProject::Current().Root;
    EditOpacity(AddLayer(root), 0.5f);
    auto setting = root->GetProp<DataProjectSetting>();
    if (setting->ProjectGUID.empty()) setting->ProjectGUID = "3d1f6a52-7c1e-4b2a-9e57-5a1c0de0c106";
    const fs::path folder = setting->ProjectPath();
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    { std::ofstream(folder) << "in the way"; }
    // The first attempt meets the file in the way: one message, no home screen, and the same root
    // still open with its single undo step.
    Quorvel::AppServices::Get().CloseProject();
    EXPECT_EQ(told, std::vector<std::string>{"_save_failed"});
    EXPECT_EQ(homes, 0);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, root) << "kept open";
    EXPECT_FALSE(root->Destroyed);
    EXPECT_EQ(App::OPMgr().UndoCount(), 1u) << "with its edit";

    // Saved: the file holds the edit, the tree is gone, then home.
    fs::remove(folder);
    // With the obstacle gone the same call succeeds. The message count stays at one, so nothing
    // further was reported, and home opens once.
    Quorvel::AppServices::Get().CloseProject();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(homes, 1);
    EXPECT_TRUE(root->Destroyed);
    // Reads the folder back into a separate tree, which shows what was written rather than what
    // was in memory. The test destroys that tree itself when done.
    auto saved = Quorvel::Project::FileManager::Main().LoadRootByDir(folder.string());
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Children().size(), 1u);
    EXPECT_FLOAT_EQ(saved->Children().front()->Transform()->GetParam("_opacity")->Value, 0.5f)
        << "the edit is in the file";
    saved->Destroy();

    hooks.Info = info;
    hooks.ActivateHome = activateHome;
    Quit();
}
