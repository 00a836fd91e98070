/*
 * Drives property rows the way a user would, through their menu entries, buttons and taps, and
 * checks the effect on shared state: the clipboard in the project's context, the layer's prop
 * order, the export folder setting and the tutorial prefs. A menu choice goes in as a path to
 * OnClickMenuOption. Edits that can be undone pass through the operation manager, so tests call
 * RunOps before they read the result, while changes of layout need Settle first.
 */
#include "support/ScratchDataFolder.h"
#include "PanelFixture.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "core/StringTable/StringTable.h"
#include <optional>
#include "core/PlayerConfig.h"
#include "model/OpenProject.h"
#include "ui/explorer/UIExplorer.h"
#include "model/nodes/DataRepeTile.h"
#include "props/colour/DataColorGrading.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/props/UIParamItemShapePath.h"
#include "ui/props/PropTemplates.h"
#include "ui/editor/panels/UITipManager.h"
#include "engine/prefs/Prefs.h"

#include <filesystem>
#include <fstream>

using namespace QvTest;
using Quorvel::Data::DataRepeTile;

namespace {

class RowMenuTest : public TiledLayerTest {
protected:
    // Returns the whole entry, with its state after the bar, so that a test can compare both at
    // once; empty when the menu has no paste entry.
    std::string PasteEntry(UIPropItem* row) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        for (const std::string& e : row->MenuEntries())
            if (e.rfind("_Paste", 0) == 0) return e;
        return "";
    }
};

TEST_F(RowMenuTest, ThePasteEntryFollowsTheClipboardAndCopyAllClearsTheCopiedProp) {
    UIPropItem* row = RowOf(layer->Transform());
    auto& context = *Quorvel::OpenProject::Current().Context;
    EXPECT_EQ(PasteEntry(row), "_Paste|Disable:true");
    row->OnClickMenuOption("_PropMenu/_Copy");
    EXPECT_EQ(context.ClippedProp, layer->Transform());
    EXPECT_EQ(PasteEntry(row), "_Paste|Info:" + layer->Transform()->GetName());
    row->OnClickMenuOption("_PropMenu/_CopyAllEffects");
    // The clipboard holds either one prop or a whole node. Each kind of copy clears the other
    // slot, which keeps the paste entry unambiguous.
    EXPECT_EQ(context.ClippedProp, nullptr);
    EXPECT_EQ(context.ClippedNode, layer);
    EXPECT_EQ(PasteEntry(row), "_Paste|Info:" + Quorvel::Extension::LocString("_AllEffects"));
    row->OnClickMenuOption("_PropMenu/_Copy");
    EXPECT_EQ(context.ClippedNode, nullptr);
}

TEST_F(RowMenuTest, MovingPastEitherEndOnlyClosesTheMenuAndMovesAreUndoable) {
    UIPropItem* first = RowOf(layer->Transform());
    first->OnClickMenuOption("_PropMenu/_MoveUp");
    // An idle manager shows that no operation was queued: the transform is already first, so there
    // is nothing to undo either.
    EXPECT_TRUE(Quorvel::Ops::OPManager::Main().Idle());
    RowOf(tile)->OnClickMenuOption("_PropMenu/_MoveDown");
    EXPECT_TRUE(Quorvel::Ops::OPManager::Main().Idle());
    RowOf(tile)->OnClickMenuOption("_PropMenu/_MoveUp");
    // The order changes only once the queued move has run, and the same holds for the undo below.
    RunOps();
    EXPECT_EQ((*layer->Props)[0], tile);
    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_EQ((*layer->Props)[1], tile);
}

TEST_F(RowMenuTest, TheColourGradingMenuStartsWithTheLookUpTableImport) {
    // The prop is added behind the panel's back, so the panel is activated again for it and
    // settled before its row is looked up.
    auto grading = std::make_shared<Quorvel::Data::DataColorGrading>(layer.get());
    layer->Props->push_back(grading);
    panel->Activate(layer, grading, false);
    Settle();
    const auto entries = RowOf(grading)->MenuEntries();
    // Guards the read of entries[3] below.
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries[0], "_ImportCube");
    EXPECT_EQ(entries[3], "_Preset");
}

TEST_F(RowMenuTest, TheExportLocationRowChoosesAFolderAndACancelKeepsTheSetting) {
    Quorvel::PlayerConfig::SetExportLocation("");
    auto* row = static_cast<Quorvel::UI::UIParamItemPath*>(
        UIPropItem::CreateExportPathParam(nullptr, nullptr, editor, false));
    ASSERT_NE(row, nullptr);
    Settle();
    // An empty setting is shown as the project folder.
    EXPECT_EQ(row->Label->Text(), Quorvel::Extension::LocString("_export_location") + ": " +
                                      Quorvel::Extension::LocString("_project_folder"));
    const auto target = QvTest::ScratchFile("qv-export-target");
    std::filesystem::create_directories(target / "inner");
    std::ofstream(target / "clip.mp4") << "x"; // a file is never offered when a folder is asked for
    // Searched anew on each call and null when there is no such child, so the asserts below can
    // tell whether OnChange opened a chooser.
    auto chooser = [this] {
        Engine::SceneObject* layer = editor->FindChild("FileChooser");
        return layer ? layer->GetComponent<Quorvel::UI::UIFileChooser>() : nullptr;
    };
    row->OnChange();
    ASSERT_NE(chooser(), nullptr);
    chooser()->OnCancel();
    Settle();
    EXPECT_EQ(Quorvel::PlayerConfig::ExportLocation(), "");
    row->OnChange();
    ASSERT_NE(chooser(), nullptr);
    chooser()->Navigate(target);
    ASSERT_EQ(chooser()->Entries(), std::vector<std::filesystem::path>{target / "inner"});
    // With nothing picked inside it, opening takes the folder navigated to, so the setting becomes
    // target and not inner.
    chooser()->OnOpen();
    Settle();
    EXPECT_EQ(Quorvel::PlayerConfig::ExportLocation(), target.string());
    EXPECT_NE(row->Label->Text().find(target.string()), std::string::npos);
    std::filesystem::remove_all(target);
}

} // namespace

namespace {

TEST_F(RowMenuTest, TheAddPropButtonOffersItsTutorialStep) {
    Engine::Prefs::SetInt(Quorvel::UI::UITipManager::SkipKey, -1);
    const std::string step = std::string(Quorvel::UI::UITipManager::StepKey) + "7";
    // Starting from 0 means that the 1 read at the end comes from tapping the button.
    Engine::Prefs::SetInt(step, 0);
    UIPropItem* add = nullptr;
    // Other rows may have an add button that is hidden; the row wanted is the one where it is
    // visible.
    for (UIPropItem* r : Rows())
        if (r->AddBtn && r->AddBtn->ActiveInHierarchy()) add = r;
    ASSERT_NE(add, nullptr);
    ui->Tap(add->AddBkg->Owner());
    ui->Step(3);
    EXPECT_EQ(Engine::Prefs::GetInt(step, 0), 1);
}

// The prop browser is searchable on every page and warns when the edited layer is drawn in 3D.
TEST_F(RowMenuTest, ThePropBrowserIsSearchableAndWarnsOnA3DLayer) {
    Quorvel::OpenProject::Current().Context->Reset(); // no clip editor left open by an earlier test
    std::optional<Quorvel::StringTable> english;      // the shipped texts, for this test only when none is installed
    if (!Quorvel::StringTable::Instance()) english.emplace(Quorvel::ELanguage::English);
    // The flat layer must give an empty warning and the 3D layer a filled one, so a warning that
    // is fixed either way fails one round.
    for (bool threeD : {false, true}) {
        layer->Transform()->Enable3D = threeD;
        Select(layer);
        UIPropItem* add = nullptr;
        for (UIPropItem* r : Rows())
            if (r->AddBtn && r->AddBtn->ActiveInHierarchy()) add = r;
        ASSERT_NE(add, nullptr);
        ui->Tap(add->AddBkg->Owner());
        ui->Step(3);
        Quorvel::UI::UIExplorer* browser = nullptr;
        for (auto* e : editor->GetComponentsInChildren<Quorvel::UI::UIExplorer>())
            if (e->CurrentPage() && e->Owner()->ActiveInHierarchy()) browser = e;
        ASSERT_NE(browser, nullptr) << threeD;
        const auto& page = browser->CurrentPage();
        EXPECT_TRUE(page->CanSearch) << threeD;
        for (const auto& sub : page->GetAllPages()) EXPECT_TRUE(sub->CanSearch) << sub->Name;
        EXPECT_EQ(page->WarningBox.empty(), !threeD) << threeD;
        // Removed before the next round, whose search could otherwise find this browser instead of
        // the new one. The page reference is not used after this.
        browser->Destroy();
        ui->Step(2);
    }
}

} // namespace

TEST_F(RowMenuTest, AnOpenMenuOrPresetPageHidesTheRowsBelowItAndClosingItShowsThemAgain) {
    UIPropItem* row = RowOf(tile);
    if (!row->Expanded()) row->OnExpand(true);
    Settle();
    ASSERT_FALSE(row->uiParams_.empty());
    // Measured on every call because the row's height changes as the menu and the preset page
    // open. The y of a world rectangle is its lower edge, so a smaller y lies further down.
    const auto rowBottom = [&] { return Engine::UI::RectOf(row->Owner())->WorldRect().y; };
    // No shown parameter row reaches below its prop row: none draws over the rows that follow.
    const auto shownBelow = [&] {
        int n = 0;
        // Half a unit absorbs rounding: with the row's bottom at 100, a parameter ending at 99.6
        // passes and one ending at 99.4 is counted.
        for (UIParamItem* p : row->uiParams_)
            if (p->Owner()->ActiveInHierarchy() && Engine::UI::RectOf(p->Owner())->WorldRect().y < rowBottom() - 0.5f)
                ++n;
        return n;
    };
    const auto shown = [&] {
        int n = 0;
        for (UIParamItem* p : row->uiParams_) n += p->Owner()->ActiveInHierarchy() ? 1 : 0;
        return n;
    };
    // Taken before the menu opens, as the count that must return at the end. It must be above
    // zero, or the checks on hidden rows would pass with nothing to hide.
    const int rows = shown();
    ASSERT_GT(rows, 0);
    row->OnClickMenu();
    Settle();
    EXPECT_EQ(shownBelow(), 0) << "the menu";
    row->OnClickMenuOption("_PropMenu/_Preset/_SavePreset");
    Settle();
    EXPECT_EQ(shownBelow(), 0) << "the preset page after a save";
    row->OnClickMenu(); // closes the page
    Settle();
    EXPECT_EQ(shown(), rows);
    EXPECT_EQ(shownBelow(), 0);
}
