// The home screen and its project library driven by taps: the first-run chooser, tiles with
// thumbnails, tags and order, the PRO and MINI filters, and the tile actions.
#include "HomeScreenFixture.h"
#include "mini/MINISamples.h"
#include "core/AppServices.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "project/ProjectFiles.h"

#include "core/Extension.h"
#include "engine/ui/InputField.h"
#include "ui/home/UIExplorerItemProject.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIStyle.h"

#include <cmath>

#include "engine/platform/Platform.h"
#include "engine/ui/PngFile.h"
#include "media/QVUI.h"
#include "mini/MINIHooks.h"
#include "project/ProjectArchive.h"
#include "ui/kit/UIOverlayMenu.h"
#include "ui/kit/UIPopup.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/explorer/UIExplorerGroup.h"
#include "ui/kit/UITag.h"

#include <algorithm>
#include <functional>
#include <cstdio>

using Quorvel::EHomeMode;
using Quorvel::PlayerConfig;
using Quorvel::Project::ProjectArchive;

namespace QvTest {
namespace {

// One folder name for each project of the tests. Names are matched with tiles, while these ids
// find the same project on disk after an action.
const std::string kA = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string kB = "bbbbbbbb-0000-4000-8000-000000000002";
const std::string kC = "cccccccc-0000-4000-8000-000000000003";
const std::string kM = "dddddddd-0000-4000-8000-000000000004";
const std::string kO = "eeeeeeee-0000-4000-8000-000000000005";

// Replaces the thumb.png of AddProject, whose content is the three letters "png" and no image. The
// real one is 8 by 8 pixels with 4 bytes each, 256 bytes in all.
void WriteThumb(const fs::path& dir) {
    std::vector<unsigned char> rgba(8 * 8 * 4, 200);
    ASSERT_TRUE(Engine::UI::WritePngFile((dir / "thumb.png").string(), 8, 8, rgba));
}

// Five projects whose age, tag and kind differ, so that each filter and order gives a list of its
// own. From newest to oldest: _glow (10 s), Template (50), City (100), Alps (200), Beach (300).
class LibraryScreenTest : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        WriteThumb(AddProject(kA, "Beach", 300, "Travel"));
        // Gets no WriteThumb, so its thumbnail file cannot be read as an image, and the empty tag
        // writes no tag.txt.
        AddProject(kB, "City", 100, "");
        WriteThumb(AddProject(kC, "Alps", 200, "Travel"));
        AddProject(kM, "Template", 50, "", true);
        // An official sample carries two marker files: "mini" from AddProject and "official_mini"
        // from the next line.
        const fs::path official = AddProject(kO, "_glow", 10, "Samples", true);
        WriteText(official / "official_mini", "");
    }
    // Reads the sub-pages of the current page. A built-in page shows up by its string key,
    // "_all_projects", and a tag by its own text.
    std::vector<std::string> Tags() const {
        std::vector<std::string> tags;
        const auto& page = Library()->Explorer()->CurrentPage();
        for (const auto& sub : page->Subs) tags.push_back(sub->Name);
        return tags;
    }
};

} // namespace

TEST_F(HomeScreenTest, FirstRunAsksForAModeAndTheLoadButtonWaitsForIt) {
    AddProject(kA, "Beach");
    Open(EHomeMode::NotDetermined);
    EXPECT_TRUE(Shown("ManagerRect/ChooseBkg"));
    // A project is on disk, so the library stays hidden because of the missing mode and not
    // because it is empty.
    EXPECT_FALSE(Library()->IsShown());
    Tap(Find("BtnBottom/LoadBtn"));
    EXPECT_FALSE(TapMenu("Project Archive")) << "the load menu stays shut until a mode is chosen";
    home->OnClickModeBtn(3); // Help is inert too
    EXPECT_EQ(PlayerConfig::HomeMode(), EHomeMode::NotDetermined);

    Tap(Find("ManagerRect/ChooseBkg/ChoosePro"));
    EXPECT_EQ(PlayerConfig::HomeMode(), EHomeMode::PRO);
    EXPECT_FALSE(Shown("ManagerRect/ChooseBkg"));
    ASSERT_TRUE(Library()->IsShown());
    // The project was there before the choice; choosing a mode lists it without a further refresh.
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"Beach"}));
}

// With no tags the library has one page and shows no tag bar: its tiles move up into the bar's
// place instead of leaving an empty band; a tag brings the bar back above them.
TEST_F(HomeScreenTest, TheTilesTakeTheTagBarsPlaceWhenThereAreNoTags) {
    AddProject(kA, "Beach", 100, "");
    Open(EHomeMode::PRO);
    auto* explorer = Library()->Explorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_NE(explorer->PreviewGroup, nullptr);
    Engine::UI::RectTransform* tiles = Engine::UI::RectOf(explorer->PreviewGroup->Owner());
    // The offset counts from the top edge of the parent and is negative downwards: the tiles begin
    // 2 units below it.
    EXPECT_FLOAT_EQ(tiles->OffsetMax().y, -2.0f);
    // Read while the bar is hidden, as the measure for the room it needs later.
    const float barHeight = Engine::UI::RectOf(explorer->TagContainer->Owner())->Rect().height;

    AddProject(kB, "Alps", 200, "Travel");
    Library()->RefreshItems(true);
    ui->Step(2);
    // Looked up again, because the refresh may have rebuilt the explorer and its groups.
    explorer = Library()->Explorer();
    tiles = Engine::UI::RectOf(explorer->PreviewGroup->Owner());
    // For a bar 40 units high the tiles would have to start at -40 or lower.
    EXPECT_LE(tiles->OffsetMax().y, -barHeight) << "room for the bar";
}

// An empty library says in words how to begin; the words go once a project is there.
TEST_F(HomeScreenTest, AnEmptyLibrarySaysHowToBegin) {
    Open(EHomeMode::PRO);
    Engine::UI::Label* hint = Library()->EmptyHint;
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->Owner()->ActiveInHierarchy());
    EXPECT_EQ(hint->Text(), Quorvel::Extension::LocString("_library_empty_hint"));
    // The hint has to name the button that the person is to press.
    EXPECT_NE(hint->Text().find("New Project"), std::string::npos) << hint->Text();
    const auto place = Engine::UI::RectOf(hint->Owner())->Rect();
    EXPECT_GT(place.width, 600.0f);
    // The text is measured as wrapped to the width of its place, so the height includes the extra
    // lines.
    EXPECT_LE(hint->MeasureText(place.width).y, place.height) << "the words fit their place";

    AddProject(kA, "Beach", 100, "");
    Library()->RefreshItems(true);
    ui->Step(2);
    EXPECT_FALSE(hint->Owner()->ActiveInHierarchy()) << "a library with a project needs no hint";
}

// A file dropped on the home screen that is no media, project or archive is named in a notice,
// and nothing opens.
TEST_F(HomeScreenTest, ADroppedFileOfAnotherKindIsSaidInWords) {
    Open(EHomeMode::PRO);
    const std::string notes = ScratchFile("drops/shot list.txt").string();
    WriteText(notes, "a shot list");
    // True means that the drop was dealt with, not that the file was accepted.
    EXPECT_TRUE(home->OnDrop(notes)) << "the drop is answered";
    ui->Step(5);
    auto* dlg = Quorvel::UI::UIOverlay::Existing()->Dlg;
    ASSERT_TRUE(dlg->Shown());
    EXPECT_EQ(dlg->Title->Text(), Quorvel::Extension::LocString("_info_not_media"));
    EXPECT_LE(dlg->Title->PreferredWidth(), Engine::UI::RectOf(dlg->Title->Owner())->Rect().width)
        << "the title fits its dialog";
    // The notice names the file with its full path.
    EXPECT_NE(dlg->Info->Text().find(notes), std::string::npos);
    EXPECT_TRUE(home->IsShown()) << "no project opened";
    EXPECT_TRUE(Tiles().empty());
}

TEST_F(HomeScreenTest, StartingInHelpOrTutorialModeFallsBackToPRO) {
    for (EHomeMode mode : {EHomeMode::Help, EHomeMode::Tutorial}) {
        // Open stores the mode anew in each round, since the round before has left it at PRO.
        Open(mode);
        EXPECT_EQ(PlayerConfig::HomeMode(), EHomeMode::PRO);
        EXPECT_TRUE(Library()->IsShown());
        // Starts over with an empty application, because the fallback happens while a screen
        // starts. The harness and the overlay are made again; the templates come from SetUp.
        Engine::Application::ResetForTests();
        ui = std::make_unique<Engine::UI::UiHarness>(1280, 720);
        Quorvel::UI::UIOverlay::Create();
    }
}

TEST_F(LibraryScreenTest, TilesShowThumbnailsTagsAndTheStoredOrder) {
    // Nothing is set before this, so the default order and layout are what the first checks see.
    Open(EHomeMode::PRO);
    // Newest first by default; the official sample is left out of PRO's "all projects".
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"Template", "City", "Alps", "Beach"}));
    EXPECT_EQ(Tags(), (std::vector<std::string>{"_all_projects", "Travel", "Samples"}));
    ASSERT_NE(Tile("Beach"), nullptr);
    // Beach has the real PNG and City the three-letter file, so an unreadable thumbnail leaves the
    // texture null and does no other harm.
    EXPECT_NE(Tile("Beach")->Preview->texture, nullptr);
    EXPECT_EQ(Tile("City")->Preview->texture, nullptr);
    EXPECT_TRUE(Tile("Template")->MINI->ActiveSelf());
    EXPECT_FALSE(Tile("Beach")->MINI->ActiveSelf());

    Tap(Find("ManagerRect/ProjectManager/TopTool/SortMethod"));
    EXPECT_EQ(PlayerConfig::HomeSortMethod(), Quorvel::ESortMethod::Ascending);
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"Beach", "Alps", "City", "Template"}));
    // Set directly and not by a tap, so the library has to be refreshed by hand. The method is
    // still Ascending from the tap above, which gives A to Z.
    PlayerConfig::SetHomeSortType(Quorvel::ESortType::Name);
    Library()->RefreshItems(false);
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"Alps", "Beach", "City", "Template"}));

    // The tag page lists its projects, the official sample included.
    Library()->Explorer()->OnSelectTag("Samples");
    ui->Step(2);
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"_glow"}));
    Library()->Explorer()->OnSelectTag("Travel");
    ui->Step(2);
    // The order by name holds on a tag page too; by date Beach would come before Alps.
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"Alps", "Beach"}));

    // List rows (the first layout) show the date and size; the layout button makes grid tiles.
    ASSERT_FALSE(Tiles().empty());
    EXPECT_EQ(Tiles().front()->Layout, Quorvel::UI::ExplorerData::EGroupLayout::List);
    char size[32];
    // Bytes to mebibytes with one decimal: 1572864 bytes read "1.5M", and a small project reads
    // "0.0M".
    std::snprintf(size, sizeof size, "%.1fM", static_cast<double>(Tiles().front()->Info().Size) / 1024 / 1024);
    EXPECT_EQ(Tiles().front()->ProjectSize->Text(), size);
    EXPECT_EQ(Tiles().front()->LastModifedTime->Text().size(), 16u); // "YYYY-MM-DD HH:MM"
    Tap(Find("ManagerRect/ProjectManager/TopTool/Layout"));
    EXPECT_EQ(PlayerConfig::HomeProjectLayout(), Quorvel::EGroupLayout::Grid);
    ASSERT_FALSE(Tiles().empty());
    EXPECT_EQ(Tiles().front()->Layout, Quorvel::UI::ExplorerData::EGroupLayout::Grid);
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"Alps", "Beach"})) << "the shown tag page stays";
}

// A tile opens from anywhere on it: the thumbnail, the name and the date, in both layouts;
// the name is edited only through the menu's Rename.
TEST_F(LibraryScreenTest, ATileOpensFromItsNameAndItsFaceAsFromItsThumbnail) {
    Open(EHomeMode::PRO);
    using Quorvel::UI::UIExplorerItemProject;
    // One place to tap: a name for the trace and a function that finds the point. The point is
    // worked out when the tile exists, as each round builds new tiles.
    struct Spot {
        const char* name;
        std::function<glm::vec2(UIExplorerItemProject*)> at;
    };
    const Spot spots[] = {
        {"thumbnail", [](UIExplorerItemProject* t) { return Engine::UI::UiHarness::CenterOf(t->Preview->Owner()); }},
        {"name", [](UIExplorerItemProject* t) { return Engine::UI::UiHarness::CenterOf(t->NameField->Owner()); }},
        {"date",
         [](UIExplorerItemProject* t) {
             // In the grid layout the centre of the tile is tapped instead of the date.
             return t->Layout == Quorvel::UI::ExplorerData::EGroupLayout::List
                        ? Engine::UI::UiHarness::CenterOf(t->LastModifedTime->Owner())
                        : Engine::UI::UiHarness::CenterOf(t->Owner());
         }},
    };
    // Two layouts with three spots each give six rounds, and each one starts from a full refresh.
    for (const auto layout : {Quorvel::EGroupLayout::List, Quorvel::EGroupLayout::Grid}) {
        for (const Spot& spot : spots) {
            SCOPED_TRACE(std::string(spot.name) + (layout == Quorvel::EGroupLayout::List ? " of a row" : " of a tile"));
            PlayerConfig::SetHomeProjectLayout(layout);
            std::string opened;
            // This overload replaces what opening a tile does, so the path is recorded and the
            // home screen stays. The callback refers to a local of this round; the next round
            // installs its own.
            Library()->RefreshItems([&opened](const std::string& path) { opened = path; }, true);
            ui->Step(10);
            ui->Advance(1.0);
            ASSERT_FALSE(Tiles().empty());
            UIExplorerItemProject* tile = Tiles().front();
            // Copied before the tap, so that the check does not have to read a tile that may have
            // changed.
            const std::string dir = tile->Info().Dir;
            ui->Tap(spot.at(tile));
            ui->Step(3);
            EXPECT_NE(opened.find(dir), std::string::npos) << "the tile did not open";
            // Tells the cause when nothing opened: a focused name field means that the tap began
            // an edit.
            if (opened.empty()) EXPECT_FALSE(tile->NameField->IsFocused()) << "a tap is no rename";
        }
    }
}

TEST_F(LibraryScreenTest, MINIModeListsOnlyMINIProjects) {
    Open(EHomeMode::MINI);
    // Newest first, and the official sample is listed here although PRO leaves it out of all
    // projects.
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"_glow", "Template"}));
    for (auto* tile : Tiles()) EXPECT_FALSE(tile->MoreIcon->Owner()->ActiveSelf()) << "MINI tiles have no menu";
    Tap(Find("Top/ProBtn"));
    WaitLoading();
    EXPECT_EQ(PlayerConfig::HomeMode(), EHomeMode::PRO);
    // PRO also lists the MINI project Template; the official sample is the one left out.
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"Template", "City", "Alps", "Beach"}));
}

// A new project whose folder cannot be made says so at once, not at its first save.
TEST_F(HomeScreenTest, ANewProjectWhoseFolderCannotBeMadeSaysSoAtOnce) {
    std::vector<std::string> told;
    // Keeps the last notice as a pair of title and text. An empty list means that the person was
    // told nothing.
    Quorvel::UI::AppHooks::Get().Info = [&](const std::string& title, const std::string& text, const std::string&) {
        told = {title, text};
    };
    // Supplies a bare project root and writes nothing to disk, so the folder and file looked for
    // below come from the code under test.
    Quorvel::AppServices::Get().NewProject = [] {
        Quorvel::OpenProject::Current().Root = Quorvel::Logic::NodeGroup::CreateProjectRoot();
    };
    Open(EHomeMode::PRO);
    Tap(home->NewBtn->Owner());
    WaitLoading();
    EXPECT_TRUE(told.empty()) << "a new project in a writable folder is quiet";
    // The project has a file on disk before anyone has saved it.
    EXPECT_FALSE(Quorvel::Project::ProjectFiles::FindProjectFile(
                     Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath())
                     .empty());

    // A plain file where the projects folder goes: no project folder can be made in it.
    fs::remove_all(Projects());
    WriteText(Projects(), "in the way");
    // The first new project took over the screen, so home is brought back before the second try.
    home->Activate();
    ui->Step(3);
    home->OnNewProject();
    WaitLoading();
    // Fatal, because both elements are read below.
    ASSERT_EQ(told.size(), 2u) << "the person is told at once";
    // The hook receives string keys; the words are looked up later.
    EXPECT_EQ(told[0], "_save_failed");
    EXPECT_EQ(told[1], "_save_failed_info");
    // One plain file is in the way, so remove is enough and no folder tree has to be deleted.
    fs::remove(Projects());
    // The open project and the services are shared by the whole program, so the test puts them
    // back itself.
    Quorvel::OpenProject::Current().Root.reset();
    Quorvel::AppServices::Reset();
}

// The samples that ship with the program are named in the interface's language.
TEST_F(HomeScreenTest, TheShippedSamplesReadInTheInterfacesLanguage) {
    const auto& samples = Quorvel::MINI::MINISamples::All();
    ASSERT_FALSE(samples.empty());
    // Uses each sample's own id and name and both marker files, so the library takes the folders
    // for the shipped samples.
    for (const auto& s : samples) WriteText(AddProject(s.Guid, s.Name, 10, "", true) / "official_mini", "");
    // Reads the text drawn on the tile, because Info().Name is the untranslated name.
    auto names = [&] {
        std::vector<std::string> shown;
        for (auto* tile : Tiles()) shown.push_back(tile->NameField->Text());
        return shown;
    };
    Open(EHomeMode::MINI);
    const std::vector<std::string> english = names();
    ASSERT_EQ(english.size(), samples.size());
    QvTest::InChinese([&] {
        // The names are set when the tiles are built, so a change of language needs a refresh to
        // show.
        Library()->RefreshItems(true);
        ui->Step(2);
        const std::vector<std::string> chinese = names();
        ASSERT_EQ(chinese.size(), samples.size());
        // The files do not change between the two listings, so index i is the same sample in both.
        for (size_t i = 0; i < chinese.size(); ++i) {
            EXPECT_NE(english[i].rfind('_', 0), 0u) << "a raw key: " << english[i];
            EXPECT_NE(chinese[i].rfind('_', 0), 0u) << "a raw key: " << chinese[i];
            EXPECT_NE(chinese[i], english[i]) << "the Chinese interface names it in Chinese";
        }
    });
}

TEST_F(LibraryScreenTest, RenameThroughTheTileMenuRenamesOnlyTheProjectFile) {
    Open(EHomeMode::PRO);
    Quorvel::UI::UIExplorerItemProject* tile = Tile("City");
    ASSERT_NE(tile, nullptr);
    Tap(tile->MoreIcon->Owner());
    ASSERT_TRUE(TapMenu("Rename"));
    ASSERT_TRUE(tile->NameField->IsFocused());
    // Empties the field without a change event, so that typing replaces the old name and is not
    // added to it.
    tile->NameField->SetTextWithoutNotify("");
    ui->Type("Town");
    ui->Key(Engine::Key::Return);
    ui->Step(2);
    // The GUID folder keeps its name; the project file inside it is what gets the new one.
    EXPECT_TRUE(fs::exists(Projects() / kB / "Town.qv"));
    EXPECT_FALSE(fs::exists(Projects() / kB / "City.qv"));
    EXPECT_EQ(tile->NameField->Text(), "Town");

    // A name with separators never builds a path, and the refusal is said.
    tile->StartRename();
    tile->NameField->SetTextWithoutNotify("");
    ui->Type("../../Evil");
    ui->Key(Engine::Key::Return);
    ui->Step(2);
    EXPECT_TRUE(fs::exists(Projects() / kB / "Town.qv"));
    // Two steps up from the folder kB lead to the parent of the projects folder, so this is where
    // a followed path would put the file.
    EXPECT_FALSE(fs::exists(Projects().parent_path() / "Evil.qv"));
    // The name going back is explained.
    ui->Step(3);
    Quorvel::UI::UIPopup* popup = Quorvel::UI::UIPopup::Instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Toast->Owner()->ActiveInHierarchy());
    // The refusal is told in a toast, which needs no answer.
    EXPECT_EQ(popup->ToastInfo->Text(), Quorvel::Extension::LocString("_info_rename_refused"));
}

TEST_F(LibraryScreenTest, DeleteAndDuplicateFromTheTileMenu) {
    Open(EHomeMode::PRO);
    Tap(Tile("City")->MoreIcon->Owner());
    ASSERT_TRUE(TapMenu("Delete"));
    Quorvel::UI::UIPopup* popup = Quorvel::UI::UIPopup::Instance();
    ASSERT_NE(popup, nullptr);
    // Answers the question that Delete asks; nothing may be removed before this.
    popup->OnClickConfirm();
    ui->Step(3);
    EXPECT_FALSE(fs::exists(Projects() / kB));
    // The folders are checked one by one, including the official sample, which PRO's list does not
    // show.
    for (const std::string& kept : {kA, kC, kM, kO}) EXPECT_TRUE(fs::exists(Projects() / kept)) << kept;
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"Template", "Alps", "Beach"}));

    Tap(Tile("Alps")->MoreIcon->Owner());
    ASSERT_TRUE(TapMenu("Duplicate"));
    WaitLoading();
    // The whole name is compared, so "Alps (2)" does not count as "Alps".
    EXPECT_EQ(CountTiles("Alps"), 1);
    EXPECT_EQ(CountTiles("Alps (2)"), 1) << "the copy is numbered, as a file manager does";
    // Five at the start, one deleted and one copied make five again.
    EXPECT_EQ(ProjectLibraryFiles(), 5u);
}

TEST_F(LibraryScreenTest, ScreensBuiltElsewhereAddTheirEntriesToTheTileMenu) {
    using Quorvel::UI::UIExplorerItemProject;
    Open(EHomeMode::PRO);
    Tap(Tile("City")->MoreIcon->Owner());
    EXPECT_FALSE(TapMenu("Open as Template")) << "no template player, no entry";
    // TapMenu found nothing to tap and left the menu open, so it is closed by hand; otherwise it
    // would lie over the tile for the next tap.
    Quorvel::UI::UIOverlay::Instance()->OverlayMenu->Owner()->SetActive(false);

    std::vector<std::string> opened;
    // The function returns a reference to a shared slot, and assigning to it is how another screen
    // adds its entry.
    UIExplorerItemProject::TemplatePlayerOpener() = [&](const Quorvel::Project::ProjetFileInfo& info) {
        opened.push_back(info.Name);
    };
    // The menu is opened again, since its entries are chosen when it opens.
    Tap(Tile("City")->MoreIcon->Owner());
    EXPECT_TRUE(TapMenu("Open as Template"));
    // Emptied at once, because the lambda refers to locals of this test.
    UIExplorerItemProject::TemplatePlayerOpener() = nullptr;
    EXPECT_EQ(opened, (std::vector<std::string>{"City"}));
}

TEST_F(LibraryScreenTest, EditModeDeletesAndTagsTheSelectedProjects) {
    Open(EHomeMode::PRO);
    Tap(Find("ManagerRect/ProjectManager/Manage"));
    ASSERT_TRUE(Library()->EditMode);
    EXPECT_TRUE(Shown("ManagerRect/ProjectManager/TopMenu"));
    // In edit mode a tap selects a tile instead of opening it.
    Tap(Tile("City")->Owner());
    Tap(Tile("Template")->Owner());
    EXPECT_EQ(Library()->SelectedTiles().size(), 2u);
    EXPECT_TRUE(Tile("City")->Check->ActiveSelf());

    // Escape cancels: nothing is tagged.
    Library()->OnEditTag();
    ui->Step(1);
    ui->Type("Dropped");
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    // City had no tag file to begin with, so a file found here could only come from the cancelled
    // input.
    EXPECT_FALSE(fs::exists(Projects() / kB / "tag.txt"));
    EXPECT_FALSE(Library()->TagInputField->Owner()->ActiveSelf());

    Library()->OnEditTag();
    ui->Step(1);
    // Empties whatever the field offers, so that the stored tag is exactly what is typed.
    Library()->TagInputField->SetTextWithoutNotify("");
    ui->Type("Keep");
    ui->Key(Engine::Key::Return);
    ui->Step(3);
    EXPECT_EQ(ReadText(Projects() / kB / "tag.txt"), "Keep");
    EXPECT_EQ(ReadText(Projects() / kM / "tag.txt"), "Keep");
    // Beach was not selected, so its old tag must survive.
    EXPECT_EQ(ReadText(Projects() / kA / "tag.txt"), "Travel");
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"Template", "City"})) << "the browser opens on the new tag";

    Tap(Find("ManagerRect/ProjectManager/Manage"));
    ASSERT_TRUE(Library()->EditMode);
    // Selects one of the two tagged projects, so that the other proves the deletion keeps to the
    // selection.
    Tap(Tile("City")->Owner());
    Library()->OnDelete();
    Quorvel::UI::UIPopup::Instance()->OnClickConfirm();
    ui->Step(3);
    EXPECT_FALSE(fs::exists(Projects() / kB));
    EXPECT_TRUE(fs::exists(Projects() / kM));
}

TEST_F(LibraryScreenTest, ArchiveExportAndImportAsANewProject) {
    Open(EHomeMode::PRO);
    // Written after the screen opened: the export has to read the folder as it is then, and not an
    // earlier listing.
    WriteText(Projects() / kB / "Medias" / "clip.mp4", "video");
    std::vector<std::string> opened;
    // Showing a folder goes through the URL opener as well, so it can be caught here.
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Tap(Tile("City")->MoreIcon->Owner());
    ASSERT_TRUE(TapMenu("Export Project Archive"));
    WaitLoading();
    // Removed as soon as the export is done, because the lambda refers to a local.
    Engine::Platform::SetURLOpener(nullptr);
    const fs::path zip = fs::path(Engine::Platform::TemporaryCachePath()) / "QV_Exported_Projects" / "City.zip";
    ASSERT_TRUE(fs::exists(zip));
    auto entries = ProjectArchive::Entries(zip.string());
    std::sort(entries.begin(), entries.end());
    // The paths start inside the project folder and have no GUID in front, unlike the projects
    // archive of a backup.
    EXPECT_EQ(entries, (std::vector<std::string>{"City.qv", "Medias/clip.mp4", "thumb.png"}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), "file://" + zip.parent_path().string()) << "the archive's folder is revealed";

    home->ImportArchive(zip.string());
    WaitLoading();
    EXPECT_EQ(CountTiles("City"), 1);
    EXPECT_EQ(CountTiles("City (2)"), 1) << "an imported project beside its original is numbered";
    // The five projects from SetUp and the imported one.
    EXPECT_EQ(ProjectLibraryFiles(), 6u);
}

TEST_F(LibraryScreenTest, ImportingAnArchiveInMINIModeSwitchesToPROForANormalProject) {
    Open(EHomeMode::MINI);
    const fs::path zip = ScratchFile("normal.zip");
    // No "mini" marker makes this a normal project. The other two names point out of the target
    // folder, one by climbing and one from the root.
    MakeZip(zip, {{"Plain.qv", projectText_}, {"../x", "climbed"}, {"/abs-entry", "absolute"}});
    home->ImportArchive(zip.string());
    WaitLoading();
    EXPECT_EQ(PlayerConfig::HomeMode(), EHomeMode::PRO);
    EXPECT_EQ(CountTiles("Plain"), 1);
    // This is where "../x" would end up if it were followed from a folder directly inside the
    // cache folder.
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / "x"));
    EXPECT_FALSE(fs::exists("/abs-entry"));
}

} // namespace QvTest

namespace QvTest {

// "Template from a video" hands the picked video to the template importer, which shows its
// progress and opens the template; nothing is added to the library behind the person's back.
TEST_F(LibraryScreenTest, ATemplateVideoGoesToTheTemplateImporter) {
    Open(EHomeMode::PRO);
    const size_t tiles = Tiles().size();
    // Lies directly in the projects folder and in no project's folder, so it adds no tile of its
    // own.
    const std::string video = (Projects() / "carried.mp4").string();
    WriteText(video, "not read here");
    // Answers at once with the video, in place of a file dialog that would wait for a person.
    Quorvel::Native::QVUI::SetPicker(
        [&](const Quorvel::Native::QVUI::PickRequest&, Quorvel::Native::QVUI::Picked done) { done({video}); });
    std::vector<std::string> handed;
    auto& hooks = Quorvel::MINI::MINIHooks::Get();
    hooks.OpenTemplateVideo = [&](const std::string& path) { handed.push_back(path); };
    home->OnImportProjCode();
    ui->Step(5);
    // The hook and the picker refer to locals, so both are emptied before the test ends.
    hooks.OpenTemplateVideo = nullptr;
    Quorvel::Native::QVUI::SetPicker(nullptr);
    EXPECT_EQ(handed, (std::vector<std::string>{video}));
    EXPECT_EQ(Tiles().size(), tiles);
}

// New Project in the MINI tab makes a MINI project: a template from a video, which the importer
// opens in MINI mode; no empty editor project appears.
TEST_F(LibraryScreenTest, NewProjectInTheMINITabStartsFromATemplateVideo) {
    Open(EHomeMode::MINI);
    // Marked as asked already, so that the tap leads on to the picker.
    PlayerConfig::SetPermissionRequested(true);
    const size_t files = ProjectLibraryFiles();
    const std::string video = (Projects() / "carried.mp4").string();
    WriteText(video, "not read here");
    std::vector<Quorvel::Logic::EMedia> asked;
    Quorvel::Native::QVUI::SetPicker(
        [&](const Quorvel::Native::QVUI::PickRequest& r, Quorvel::Native::QVUI::Picked done) {
            // Records what kind of media was asked for, to prove that the picker is opened for
            // videos and nothing else.
            asked.push_back(r.media);
            done({video});
        });
    std::vector<std::string> handed;
    auto& hooks = Quorvel::MINI::MINIHooks::Get();
    hooks.OpenTemplateVideo = [&](const std::string& path) { handed.push_back(path); };
    Tap(home->NewBtn->Owner());
    WaitLoading();
    hooks.OpenTemplateVideo = nullptr;
    Quorvel::Native::QVUI::SetPicker(nullptr);
    EXPECT_EQ(asked, (std::vector<Quorvel::Logic::EMedia>{Quorvel::Logic::EMedia::Video}));
    EXPECT_EQ(handed, (std::vector<std::string>{video}));
    EXPECT_EQ(ProjectLibraryFiles(), files) << "no empty project was made";
    // A null root means that no project is open in the editor either.
    EXPECT_FALSE(Quorvel::OpenProject::Current().Root);
    EXPECT_TRUE(home->IsShown());
}

// In every colour theme the library's tool row and its tiles' names stay readable: each text
// or icon stands out from what it is drawn on.
TEST_F(HomeScreenTest, TheLibraryIsReadableInEveryTheme) {
    AddProject("6f1d3a52-0b6e-4c1e-9a57-51a1c0de0a01", "Readable");
    // A weighted brightness from 0 for black to 1 for white, with green counting most. A text of
    // 0.9 on a ground of 0.3 differs by 0.6 and passes the limit of 0.4.
    auto lum = [](const glm::vec4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    const int themes = static_cast<int>(Quorvel::UI::UIStyle::Instance().GetThemeStrs().size());
    // Makes sure that there are several themes to walk through, as an empty list would pass
    // unseen.
    ASSERT_GT(themes, 2);
    for (int theme = 0; theme < themes; ++theme) {
        SCOPED_TRACE(theme);
        Quorvel::PlayerConfig::SetColorTheme(theme);
        // The first theme opens the screen; for the later ones the same screen is activated again
        // to take on the new colours.
        if (!home) Open(Quorvel::EHomeMode::PRO);
        else home->Activate();
        ui->Step(15);
        for (Engine::UI::Graphic* g : Library()->Fronts)
            EXPECT_GE(std::abs(lum(g->color) - lum(Quorvel::UI::ShellColors::Pane())), 0.4f) << g->Owner()->Name();
        auto* tile = Tile("Readable");
        ASSERT_NE(tile, nullptr);
        ASSERT_NE(tile->NameField->textComponent, nullptr);
        // Measured against the tile's own ground, which need not have the colour of the pane.
        EXPECT_GE(std::abs(lum(tile->NameField->textComponent->color) - lum(tile->Bkg->color)), 0.4f)
            << "the name on its tile";
    }
}


// The chosen mode's underline takes the theme's colour, whichever mode and theme.
TEST_F(HomeScreenTest, TheChosenModesUnderlineFollowsTheTheme) {
    const auto& style = Quorvel::UI::UIStyle::Instance();
    const int themes = static_cast<int>(style.GetThemeStrs().size());
    // The first theme, one in between and the last one; index 3 needs at least four themes.
    for (int theme : {0, 3, themes - 1}) {
        SCOPED_TRACE(theme);
        Quorvel::PlayerConfig::SetColorTheme(theme);
        for (auto mode : {EHomeMode::PRO, EHomeMode::MINI}) {
            // Once the screen is open, the mode is changed as its button does it, with the enum
            // value as the button's number.
            if (!home) Open(mode);
            else home->OnClickModeBtn(static_cast<int>(mode));
            ui->Step(5);
            Engine::SceneObject* line = mode == EHomeMode::PRO ? home->ProBkg : home->MINIBkg;
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(line->ActiveSelf());
            EXPECT_EQ(line->GetComponent<Engine::UI::Image>()->color, style.FrameColor1());
        }
        // Without this the colour check above would also pass if each theme had the colour of the
        // first.
        if (theme != 0) EXPECT_NE(style.FrameColor1(), style.Themes.front().FrameColor1) << "a theme of its own colour";
    }
}

// Home is laid out at fixed places across its reference width: in a window of any shape, the top
// row's controls and the first-run cards stay whole on the screen and clear of each other.
TEST_F(HomeScreenTest, EveryWindowShapeShowsTheTopRowAndTheCardsWhole) {
    const std::vector<std::string> top = {"Top/Logo",    "Top/MINIBtn",     "Top/ProBtn",
                                          "Top/HelpBtn", "Top/FeedbackBtn", "Top/SettingBtn"};
    const std::vector<std::string> cards = {"ManagerRect/ChooseBkg/ChooseMINI", "ManagerRect/ChooseBkg/ChoosePro",
                                            "BtnBottom"};
    // The shapes go from wide over square to tall, with 720x719 just off the square.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{
             {1280, 720}, {900, 720}, {720, 720}, {720, 719}, {600, 700}, {720, 1280}, {2560, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Set before Open, so that the screen is built and laid out for this size from the start.
        ui->SetScreenSize(w, h);
        Open(EHomeMode::NotDetermined);
        const Engine::UI::UiRect screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
        std::vector<Engine::UI::UiRect> placed;
        for (const auto& path : top) {
            Engine::SceneObject* o = Find(path);
            ASSERT_NE(o, nullptr) << path;
            // A control may be hidden in some shapes; it then takes no room and is not checked.
            if (!o->ActiveInHierarchy()) continue;
            const Engine::UI::UiRect r = Engine::UI::RectOf(o)->WorldRect();
            EXPECT_TRUE(screen.Contains(r.Min()) && screen.Contains(r.Max())) << path;
            // Compares with the controls placed before it, so each pair is checked once: at most
            // 15 pairs for six controls.
            for (const auto& other : placed) EXPECT_FALSE(r.Overlaps(other)) << path;
            placed.push_back(r);
        }
        // The cards are checked for lying wholly on the screen, and here a missing one is a
        // failure.
        for (const auto& path : cards) {
            Engine::SceneObject* o = Find(path);
            ASSERT_NE(o, nullptr) << path;
            const Engine::UI::UiRect r = Engine::UI::RectOf(o)->WorldRect();
            EXPECT_TRUE(screen.Contains(r.Min()) && screen.Contains(r.Max())) << path;
        }
        // The old screen has to be gone before the next round, or Find could meet its objects
        // under the same paths. Until Open runs again, home must not be used.
        home->Owner()->SetActive(false);
        Engine::SceneObject::Destroy(home->Owner());
        ui->Step(1);
    }
}

} // namespace QvTest
