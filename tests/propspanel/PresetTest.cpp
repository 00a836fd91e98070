/*
 * Checks how prop presets are saved, loaded, renamed and deleted, partly by taps through a prop
 * row's menu and partly by direct calls on the row and on PropPresetStore. The fixture empties the
 * store's root before a test starts, so file names and counts begin from nothing. Results are read
 * from the files under Folder(), from the layer's transform and from the undo count. A load only
 * queues an operation, so a test calls RunOps before it looks at the layer, while a refused load
 * must leave the queue idle. PresetFailure adds the dialogs that report a failed read or write.
 */
#include "PanelFixture.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "core/LogCapture.h" // tests/core
#include "support/ShownWords.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "ui/props/PropPresetStore.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"

#include <fstream>

using namespace QvTest;
using Quorvel::Data::PFloat;
using Quorvel::UI::PropPresetStore;
namespace fs = std::filesystem;

namespace {

// Depth-first search below `root` for an object named `name` that is active.
Engine::SceneObject* FindActive(Engine::SceneObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (Engine::SceneObject* c : root->Children()) {
        // An inactive child is skipped together with everything below it, so a hit belongs to the
        // page being shown and not to a hidden one with the same entry names.
        if (!c->ActiveInHierarchy()) continue;
        if (c->Name() == name) return c;
        if (Engine::SceneObject* hit = FindActive(c, name)) return hit;
    }
    return nullptr;
}

class PresetTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Removing a folder that does not exist is not an error, so this also works for the first
        // test of the process.
        fs::remove_all(PropPresetStore::Root()); // the data folder lives as long as the process
    }
    // The cast is unchecked, and the pointer belongs to the transform the node has now. Loading a
    // preset puts another transform in place, so look the parameter up again afterwards.
    PFloat* Opacity(const std::shared_ptr<Node>& n) {
        return static_cast<PFloat*>(n->Transform()->GetParam("_opacity").get());
    }
    // Opens the transform row's menu and its preset page.
    void OpenPresetPage() {
        UIPropItem* row = Rows()[0];
        // A failed ASSERT in this helper leaves only the helper. The calling test runs on, and its
        // later checks may then fail for the same reason.
        ASSERT_TRUE(row->Expanded());
        ui->Tap(row->MenuIcon->Owner());
        Settle();
        ASSERT_NE(row->umenu_, nullptr);
        // The entry is searched for after the menu has settled, because its page exists only once
        // the icon has been tapped.
        Engine::SceneObject* entry = FindActive(row->MenuContainer->Owner(), "_Preset");
        ASSERT_NE(entry, nullptr);
        ui->Tap(entry);
        Settle();
    }
    // Looks the entry up anew on each call, since a save shows the page again and older pointers
    // may not belong to it.
    void TapEntry(const std::string& name) {
        Engine::SceneObject* entry = FindActive(Rows()[0]->MenuContainer->Owner(), name);
        ASSERT_NE(entry, nullptr) << name;
        ui->Tap(entry);
        Settle();
    }
    std::string Folder() const { return (fs::path(PropPresetStore::Root()) / "DataTransform").string(); }
};

TEST_F(PresetTest, SavedOnATrimmedLayerAndLoadedOnAnotherKeepsKeysFromTheTrimStartAndUndoesInOneStep) {
    // A: 10 s trimmed to start at 2 s, an opacity key at 5 s (fraction 0.5).
    auto a = Layer(10.0f, "A");
    a->TimeLine->Start = 2.0f;
    a->TimeLine->Trimed = true;
    // Key positions are fractions of the layer's length: 0.5 of 10 s is 5 s.
    Opacity(a)->ForceAddKeyFrame(0.5f)->y_ = 0.3f;
    auto b = Layer(5.0f, "B");
    Select(a);
    OpenPresetPage();
    TapEntry("_SavePreset");
    // The folder is empty at this point, so the first save gets the number 1.
    const std::string first = Quorvel::Extension::LocString("_preset") + "1";
    ASSERT_TRUE(fs::exists(fs::path(Folder()) / first));

    Select(b);
    // Kept so that the undo can be checked by identity: the same object has to come back, not an
    // equal copy.
    const auto before = b->Transform();
    OpenPresetPage();
    TapEntry(first);
    RunOps();
    const auto loaded = b->Transform();
    ASSERT_NE(loaded, before);
    const auto keys = static_cast<PFloat*>(loaded->GetParam("_opacity").get())->KeyFrames;
    ASSERT_EQ(keys.size(), 1u);
    // The key lies 5 - 2 = 3 s after the trim start, and 3 / 5 = 0.6. Copying the fraction
    // unchanged would give 0.5, and ignoring the trim would give 5 / 5 = 1.
    EXPECT_NEAR(keys[0]->X(), 0.6f, 1e-5f) << "3 s after the start on the 5 s layer";
    EXPECT_FLOAT_EQ(keys[0]->Y(), 0.3f);
    // The loaded prop must point at the layer it was loaded on, not at A, where it was saved.
    EXPECT_EQ(loaded->Node, b.get());

    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_EQ(b->Transform(), before) << "undo puts the old prop object back";
}

TEST_F(PresetTest, OneTapOnAPresetOfThePageShownAfterASaveLoadsItOnce) {
    auto a = Layer();
    Select(a);
    OpenPresetPage();
    TapEntry("_SavePreset");
    const auto before = a->Transform();
    // Counted after the save, so the check below measures the load alone. A tap handled twice
    // would add two steps, and one undo would not bring the old prop back.
    const size_t history = Quorvel::Ops::OPManager::Main().UndoCount();
    TapEntry(Quorvel::Extension::LocString("_preset") + "1");
    RunOps();
    EXPECT_NE(a->Transform(), before);
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), history + 1) << "one load, one undo step";
    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_EQ(a->Transform(), before) << "one undo brings the prop back";
}

// After a save the page stands alone in the row; it reads as the presets and the save entry, not
// as the page's own name.
TEST_F(PresetTest, ThePageShownAgainAfterASaveReadsInWords) {
    auto a = Layer();
    Select(a);
    OpenPresetPage();
    TapEntry("_SavePreset");
    // The row is fetched again after the save instead of relying on one from before it.
    UIPropItem* row = Rows()[0];
    ASSERT_NE(row->umenu_, nullptr);
    const Engine::SceneObject* menu = row->MenuContainer->Owner();
    EXPECT_EQ(TextsNotInWords(menu), "");
    const auto texts = ShownTexts(menu);
    for (const std::string& shown :
         {Quorvel::Extension::LocString("_preset") + "1", Quorvel::Extension::LocString("_SavePreset")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
}

TEST_F(PresetTest, NewNamesCountTheFolderAndSkipTakenNames) {
    auto a = Layer();
    Select(a);
    const std::string base = Quorvel::Extension::LocString("_preset");
    fs::create_directories(Folder());
    // With the names ending in 2 and 3 (1 deleted), the next save writes 3 + "0".
    std::ofstream(fs::path(Folder()) / (base + "2")) << "{}";
    std::ofstream(fs::path(Folder()) / (base + "3")) << "{}";
    // Two files are there, so the number tried is 2 + 1 = 3. That name is taken, and a "0" is
    // appended to it, giving 30.
    ASSERT_TRUE(Rows()[0]->SavePreset());
    EXPECT_TRUE(fs::exists(fs::path(Folder()) / (base + "30")));
    // Now 2, 3 and 30 exist, so the number is 3 + 1 = 4, which is free.
    ASSERT_TRUE(Rows()[0]->SavePreset());
    EXPECT_TRUE(fs::exists(fs::path(Folder()) / (base + "4")));
}

TEST_F(PresetTest, UnsafeNamesNeverReachTheFileSystem) {
    // Refused are the empty name, both kinds of slash, a control character, a leading ".." and the
    // pipe. The pipe also divides command from name in menu options such as "_LoadPreset|name".
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {{"Preset 1", true}, {"", false},    {"..", false},  {"a/b", false},
                 {"a\\b", false},    {"a|b", false}, {"x\n", false}, {"..secret", false}};
    for (const Case& c : cases) EXPECT_EQ(PropPresetStore::IsSafeName(c.name), c.safe) << c.name;
    auto a = Layer();
    EXPECT_FALSE(PropPresetStore::PathOf(*a->Transform(), "../../settings.db"));
    // This file lies one level above the transform's preset folder, exactly where "../outside"
    // leads, so a refusal cannot be put down to a missing file.
    std::ofstream(fs::path(PropPresetStore::Root()) / "outside") << "{}";
    EXPECT_FALSE(PropPresetStore::Delete(*a->Transform(), "../outside"));
    EXPECT_TRUE(fs::exists(fs::path(PropPresetStore::Root()) / "outside"));

    // Renames stay in the kind's folder and never replace another preset.
    fs::create_directories(Folder());
    std::ofstream(fs::path(Folder()) / "a") << "{}";
    std::ofstream(fs::path(Folder()) / "b") << "{}";
    EXPECT_FALSE(PropPresetStore::Rename(*a->Transform(), "a", "b"));
    EXPECT_FALSE(PropPresetStore::Rename(*a->Transform(), "a", "../a"));
    // That this succeeds also shows that the two refused renames left "a" in place.
    EXPECT_TRUE(PropPresetStore::Rename(*a->Transform(), "a", "c"));
    EXPECT_TRUE(fs::exists(fs::path(Folder()) / "c"));
}

TEST_F(PresetTest, AnUnreadablePresetQueuesNothing) {
    auto a = Layer();
    Select(a);
    fs::create_directories(Folder());
    std::ofstream(fs::path(Folder()) / "broken") << "{ not json";
    // Must exist before the loads, as it is there to catch what they log.
    LogCapture log;
    // Two ways to fail: a file that is not JSON, and a name with no file. Both return false before
    // anything is queued.
    EXPECT_FALSE(Rows()[0]->LoadPreset("broken"));
    EXPECT_FALSE(Rows()[0]->LoadPreset("missing"));
    EXPECT_TRUE(Quorvel::Ops::OPManager::Main().Idle());
    EXPECT_TRUE(log.Contains("load preset failed:"));
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 0u);
}

TEST_F(PresetTest, DeletingFromThePageRemovesTheFileAndShowsThePageAgain) {
    auto a = Layer();
    Select(a);
    ASSERT_TRUE(Rows()[0]->SavePreset());
    const std::string first = Quorvel::Extension::LocString("_preset") + "1";
    // The option string carries the command, a pipe and the preset's name, as a tap in the menu
    // would deliver it.
    Rows()[0]->OnClickMenuOption("_DeletePreset|" + first);
    Settle();
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / first));
    EXPECT_NE(Rows()[0]->umenu_, nullptr);
    EXPECT_NE(FindActive(Rows()[0]->MenuContainer->Owner(), "_SavePreset"), nullptr);
}

} // namespace

namespace {


class PresetFailure : public PresetTest {
protected:
    static Quorvel::UI::UIDlg* Dlg() { return Quorvel::UI::UIOverlay::Instance()->Dlg; }
    // Checks the open dialog and then closes it with OK, so call it last for a given dialog. The
    // title is also compared with its key, because a lookup that fell back to the key would pass
    // the first comparison.
    void ExpectDialog(const std::string& titleKey, const std::string& textKey) {
        ASSERT_TRUE(Dlg()->Shown());
        EXPECT_EQ(Dlg()->Title->Text(), Quorvel::Extension::LocString(titleKey));
        EXPECT_NE(Dlg()->Title->Text(), titleKey) << "localised";
        EXPECT_EQ(Dlg()->Info->Text(), Quorvel::Extension::LocString(textKey));
        ui->Tap(Dlg()->BtnOK->Owner());
        Settle();
        EXPECT_FALSE(Dlg()->Shown());
    }
};

TEST_F(PresetFailure, APresetThatCannotBeReadShowsTheLoadingDialogAndQueuesNothing) {
    auto a = Layer();
    Select(a);
    fs::create_directories(Folder());
    std::ofstream(fs::path(Folder()) / "broken") << "{ not json";
    OpenPresetPage();
    TapEntry("broken");
    EXPECT_TRUE(Quorvel::Ops::OPManager::Main().Idle());
    ExpectDialog("_info_load_file_failed_title", "_info_load_file_failed_info");
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 0u);
}

TEST_F(PresetFailure, APresetThatCannotBeWrittenShowsTheSavingDialog) {
    auto a = Layer();
    Select(a);
    fs::create_directories(PropPresetStore::Root());
    // A plain file takes the path of the preset folder, so the folder cannot be created and the
    // save has to fail.
    std::ofstream(Folder()) << "a file where the folder belongs";
    Rows()[0]->OnClickMenuOption("_SavePreset");
    Settle();
    ExpectDialog("_save_failed", "_save_failed_info");
    EXPECT_FALSE(fs::is_directory(Folder()));
}

TEST_F(PresetFailure, ALoadedPresetShowsNoDialog) {
    auto a = Layer();
    Select(a);
    ASSERT_TRUE(Rows()[0]->SavePreset());
    Rows()[0]->OnClickMenuOption("_LoadPreset|" + Quorvel::Extension::LocString("_preset") + "1");
    Settle();
    // Looked at before RunOps, when the load has been accepted but not yet carried out.
    EXPECT_FALSE(Dlg()->Shown());
    RunOps();
    // The single step is the load; saving a preset adds nothing to the history.
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u);
}

} // namespace
