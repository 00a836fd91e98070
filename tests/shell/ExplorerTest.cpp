// The asset explorer driven by taps and typing: pages of rows, the title path, Back, leaves
// reported, disabled rows, the asset-store dot, search, tags over a grid, and preset rows.
#include "ui/kit/UIStyle.h"
#include "ShellFixture.h"
#include "gpu/GpuTestContext.h"

#include "core/Env.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "ui/explorer/ExplorerTemplates.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/explorer/UIExplorerGroup.h"
#include "ui/explorer/items/UIExplorerItemFont.h"
#include "ui/explorer/items/UIExplorerItemNavigation.h"
#include "engine/textmesh/SystemFonts.h"
#include "support/Text.h"

#include <filesystem>
#include <fstream>

using Quorvel::UI::ExplorerData;
using Quorvel::UI::UIExplorer;
namespace fs = std::filesystem;

namespace {

// Tests open an explorer from JSON or a ready tree, find its objects by their path in the scene,
// tap them and then read what the callback put in picked.
class ExplorerTest : public QvTest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gfx = QvTest::SharedGfx() != nullptr; // pictures of the pages when a GL context exists
        Quorvel::UI::RegisterExplorerTemplates();
        // Tapping the asset-store row stores 1 under this key, so it is reset here or one test's
        // tap would hide the dot in the next.
        Engine::Prefs::SetInt(Quorvel::UI::UIExplorerItemNavigation::AssetStoreTipKey, 0);
    }
    // Loads an explorer under the editor and activates it on a new tree, replacing the one held
    // before. The two steps let the rows appear before a test looks them up. A failed load is
    // recorded and gives null.
    UIExplorer* Open(const std::string& json) {
        auto* e = UIExplorer::Load(editor);
        EXPECT_NE(e, nullptr);
        if (!e) return nullptr;
        tree = ExplorerData::FromJson(json);
        e->Activate(tree, [this](const std::string& p) { picked.push_back(p); });
        ui->Step(2);
        return e;
    }
    // Rows are found by the Name in the data, not by the text they show, so this works in any
    // interface language. A row that isn't there gives null, which tests use to prove an entry is
    // gone.
    static Engine::SceneObject* Row(const std::string& name) {
        return Engine::UI::UiHarness::Find("Editor/Explorer/Content/Navigation/Viewport/Rows/" + name);
    }
    // Preview pages put their leaves in a grid under another branch than the rows, so Row()
    // doesn't find them.
    static Engine::SceneObject* Tile(const std::string& name) {
        return Engine::UI::UiHarness::Find("Editor/Explorer/Content/Preview/Group/Viewport/Tiles/" + name);
    }
    static std::string Title() {
        auto* o = Engine::UI::UiHarness::Find("Editor/Explorer/Header/Title");
        return o ? o->GetComponent<Engine::UI::Label>()->Text() : "";
    }
    // An explorer that is gone and one that is only inactive both count as closed.
    static bool Shown() {
        auto* o = Engine::UI::UiHarness::Find("Editor/Explorer");
        return o && o->ActiveInHierarchy();
    }
    void Tap(Engine::SceneObject* o) { QvTest::TapAndSettle(*ui, o); }

    // Without a GL context this does nothing, so the other checks of a test still run on a machine
    // that can't draw.
    void Shoot(const std::string& name) {
        if (!gfx) return;
        ui->Step(2);
        EXPECT_TRUE(ui->SavePng(QvTest::ShotPath(name)));
    }

    bool gfx = false;
    std::shared_ptr<ExplorerData> tree;
    // Receives leaf paths and commands such as "_Destroy" alike, in the order reported. It grows
    // until cleared, so a test that opens a second explorer clears it before comparing again.
    std::vector<std::string> picked;
};

// Each entry drives one behaviour: "Info:4" is added to the row's text, "Disable:1" makes the row
// ignore taps, and _AssetStore carries the dot. Both "Locked" and "Text" are leaves, so only the
// flag keeps "Locked" from being reported.
const char* kMenu = R"({"Name":"Menu","CanSearch":true,"WarningBox":"Some entries need a newer version","Subs":[
  {"Name":"Shapes","ExtraParam":"Icon:shape","Subs":[{"Name":"Circle"},{"Name":"Square","ExtraParam":"Info:4"}]},
  {"Name":"Locked","ExtraParam":"Disable:1"},
  {"Name":"_AssetStore","Subs":[{"Name":"Gem"}]},
  {"Name":"Text"}
]})";

} // namespace

TEST_F(ExplorerTest, PagesOfRowsBackAndALeafReported) {
    UIExplorer* e = Open(kMenu);
    ASSERT_TRUE(e);
    EXPECT_EQ(Title(), "Menu");
    ASSERT_NE(Row("Shapes"), nullptr);
    EXPECT_TRUE(Row("Shapes")->FindChild("ExpandIcon")->ActiveSelf()) << "an inner node shows its arrow";
    EXPECT_FALSE(Row("Text")->FindChild("ExpandIcon")->ActiveSelf());
    // The page's warning shows below its rows.
    Engine::SceneObject* warning = Row("WarningBox");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->ActiveSelf());
    // World y grows upward, so the smaller value is the lower one on screen.
    EXPECT_LT(Engine::UI::RectOf(warning)->WorldRect().y, Engine::UI::RectOf(Row("Text"))->WorldRect().y);
    Shoot("explorer_menu.png");

    Tap(Row("Shapes"));
    EXPECT_EQ(Title(), "Menu > Shapes");
    // The row's text joins the Name and the Info value: "Square" with "Info:4" reads "Square(4)".
    // The object itself is still called "Square".
    EXPECT_EQ(Row("Square")->FindChild("Text")->GetComponent<Engine::UI::Label>()->Text(), "Square(4)");
    Tap(Engine::UI::UiHarness::Find("Editor/Explorer/Header/Back"));
    EXPECT_EQ(Title(), "Menu");
    // A disabled row ignores the tap.
    Tap(Row("Locked"));
    // Still empty after opening Shapes and going Back as well, so moving between pages reports
    // nothing; only a leaf does.
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(Shown());

    Tap(Row("Shapes"));
    Tap(Row("Circle"));
    // The report is the path from the root joined by slashes, unlike the title, which joins the
    // names with " > ".
    EXPECT_EQ(picked, std::vector<std::string>{"Menu/Shapes/Circle"});
    EXPECT_FALSE(Shown()) << "a pick closes the explorer";
}

// An option list marks the option now chosen; the others keep the usual text colour.
TEST_F(ExplorerTest, AnOptionListMarksTheChosenOption) {
    // Loaded by hand because Open() takes JSON, while this tree comes from FromEnum with option 1,
    // "Centre", chosen.
    auto* e = UIExplorer::Load(editor);
    ASSERT_NE(e, nullptr);
    tree = ExplorerData::FromEnum("Align", {"Left", "Centre", "Right"}, 1);
    e->Activate(tree, [this](const std::string& p) { picked.push_back(p); });
    ui->Step(2);
    const auto& style = Quorvel::UI::UIStyle::Instance();
    auto colourOf = [](const char* row) {
        return Row(row)->FindChild("Text")->GetComponent<Engine::UI::Label>()->color;
    };
    ASSERT_NE(Row("Centre"), nullptr);
    EXPECT_EQ(colourOf("Centre"), style.HighlightColor2());
    EXPECT_EQ(colourOf("Left"), style.Front(0));
    EXPECT_EQ(colourOf("Right"), style.Front(0));
    Tap(Row("Right"));
    EXPECT_EQ(picked, std::vector<std::string>{"Align/Right"});
}

TEST_F(ExplorerTest, BackOnTheTopPageReportsDestroyAndClosesUnlessKept) {
    Open(kMenu);
    Tap(Engine::UI::UiHarness::Find("Editor/Explorer/Header/Back"));
    // Leaving without a pick comes through the same callback as a pick, so a caller has to tell
    // "_Destroy" apart from a leaf's path.
    EXPECT_EQ(picked, std::vector<std::string>{"_Destroy"});
    EXPECT_FALSE(Shown());

    picked.clear();
    UIExplorer* kept = Open(R"({"Name":"Kept","AutoDestroy":false,"Subs":[{"Name":"x"}]})");
    Tap(Engine::UI::UiHarness::Find("Editor/Explorer/Header/Back"));
    EXPECT_EQ(picked, std::vector<std::string>{"_Destroy"});
    EXPECT_TRUE(Shown()) << "AutoDestroy off: the caller closes it";
    // With AutoDestroy off, Back only reports, so the test has to close the explorer itself.
    kept->Destroy();
}

TEST_F(ExplorerTest, EscapeClosesTheMenuFromAnyPageAndOnlyTheTopOne) {
    Open(kMenu);
    Tap(Row("Shapes"));
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    // One report although the menu was a page deep: Escape doesn't go through Back page by page.
    EXPECT_EQ(picked, std::vector<std::string>{"_Destroy"});
    EXPECT_FALSE(Shown()) << "Escape closes the whole menu, not one page";
    // Closing has to take the menu's own entry off the stack too, or a later Escape would go to a
    // menu that is already closed.
    EXPECT_EQ(Quorvel::UI::ModalStack::Count(), 0);

    // A dialog over the menu goes first; the next Escape closes the menu.
    picked.clear();
    Open(kMenu);
    bool cancelled = false;
    // Stands in for a dialog: pushed after the menu opened, it is on top and gets Escape first.
    // That Escape also uses up its entry, which is why the second one reaches the menu.
    Quorvel::UI::ModalStack::Push(&cancelled, [&] { cancelled = true; });
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(Shown());
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(picked, std::vector<std::string>{"_Destroy"});
}

TEST_F(ExplorerTest, TheAssetStoreDotGoesOnceItsRowWasTapped) {
    Open(kMenu);
    // The dot shows while the stored value is 0, which SetUp made sure of.
    EXPECT_TRUE(Row("_AssetStore")->FindChild("Dot")->ActiveSelf());
    Tap(Row("_AssetStore"));
    EXPECT_EQ(Engine::Prefs::GetInt(Quorvel::UI::UIExplorerItemNavigation::AssetStoreTipKey), 1);
    // The tap opened the _AssetStore page, as the entry has children, so Back is needed to see its
    // row again.
    Tap(Engine::UI::UiHarness::Find("Editor/Explorer/Header/Back"));
    EXPECT_FALSE(Row("_AssetStore")->FindChild("Dot")->ActiveSelf());
}

TEST_F(ExplorerTest, SearchListsMatchingLeavesAndAPickReportsTheirOwnPath) {
    UIExplorer* e = Open(kMenu);
    Tap(Engine::UI::UiHarness::Find("Editor/Explorer/Header/Search"));
    EXPECT_TRUE(e->InSearch());
    // Typed without tapping the field first, so the Search button has to give it the focus. "squ"
    // also has to match "Square" whatever the case.
    ui->Type("squ");
    ui->Step(2);
    ASSERT_NE(Row("Square"), nullptr);
    EXPECT_EQ(Row("Circle"), nullptr);
    // Clearing the search shows the page it began on.
    e->OnSearch("");
    ui->Step(2);
    EXPECT_NE(Row("Shapes"), nullptr);
    e->OnSearch("circ");
    ui->Step(2);
    Tap(Row("Circle"));
    // A result reports its place in the tree, as if reached page by page, and nothing of the
    // search itself.
    EXPECT_EQ(picked, std::vector<std::string>{"Menu/Shapes/Circle"});
}

// A folder whose entries stand in their own places too (recently used ones) adds no second row
// to a search.
TEST_F(ExplorerTest, ASearchListsARepeatedEntryOnceFromItsOwnPlace) {
    UIExplorer* e = Open(R"({"Name":"Menu","CanSearch":true,"Subs":[
      {"Name":"Recent","Repeats":true,"Subs":[{"Name":"Circle"}]},
      {"Name":"Shapes","Subs":[{"Name":"Circle"},{"Name":"Square"}]}
    ]})");
    // Both Circle entries match, but the one under "Recent" is passed over because its folder has
    // Repeats set.
    e->OnSearch("circ");
    ui->Step(2);
    auto* rows = Engine::UI::UiHarness::Find("Editor/Explorer/Content/Navigation/Viewport/Rows");
    ASSERT_NE(rows, nullptr);
    int circles = 0;
    // Row() would return a single Circle even if there were two, so the children are counted
    // instead. Each active match adds 1, and inactive rows are left out.
    for (auto* r : rows->Children()) circles += r->ActiveSelf() && r->Name() == "Circle";
    EXPECT_EQ(circles, 1);
    Tap(Row("Circle"));
    // The path shows which of the two entries was kept: the one in Shapes, not the one in Recent.
    EXPECT_EQ(picked, std::vector<std::string>{"Menu/Shapes/Circle"});
}

TEST_F(ExplorerTest, TheSearchFieldShowsAboveTheRowsItFilters) {
    Open(kMenu);
    Tap(Engine::UI::UiHarness::Find("Editor/Explorer/Header/Search"));
    ui->Type("squ");
    ui->Step(2);
    auto* bar = Engine::UI::UiHarness::Find("Editor/Explorer/Content/SearchBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->ActiveInHierarchy());
    ASSERT_NE(Row("Square"), nullptr);
    // Taken while the search is on. The same rectangle is used again after the bar has gone, as
    // the place where the panel's top edge is.
    const auto field = Engine::UI::RectOf(bar)->WorldRect();
    const auto row = Engine::UI::RectOf(Row("Square"))->WorldRect();
    // Max().y is an edge's top and Min().y its bottom, so the row's top may not rise above the
    // field's bottom by more than half a unit of rounding.
    EXPECT_LE(row.Max().y, field.Min().y + 0.5f) << "the first result sits below the typed text, not over it";
    // Leaving search gives the rows the whole panel again.
    Tap(Engine::UI::UiHarness::Find("Editor/Explorer/Header/Search"));
    ui->Step(2);
    ASSERT_NE(Row("Shapes"), nullptr);
    EXPECT_NEAR(Engine::UI::RectOf(Row("Shapes"))->WorldRect().Max().y, field.Max().y, 0.5f);
}

TEST_F(ExplorerTest, AReopenedExplorerStartsItsSearchEmpty) {
    Open(kMenu);
    Tap(Engine::UI::UiHarness::Find("Editor/Explorer/Header/Search"));
    ui->Type("circ");
    ui->Step(2);
    Tap(Row("Circle")); // a pick closes the explorer
    // Both are asserted because the rest means something only if the first explorer really closed
    // with "circ" still typed in it.
    ASSERT_EQ(picked, std::vector<std::string>{"Menu/Shapes/Circle"});
    ASSERT_FALSE(Shown());

    UIExplorer* e = Open(kMenu);
    ASSERT_NE(e, nullptr);
    Tap(Engine::UI::UiHarness::Find("Editor/Explorer/Header/Search"));
    ASSERT_TRUE(e->InSearch());
    auto* field = Engine::UI::UiHarness::Find("Editor/Explorer/Content/SearchBar/SearchInput");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetComponent<Engine::UI::InputField>()->Text(), "") << "the last search is not carried over";
    EXPECT_GE(field->GetComponent<Engine::UI::InputField>()->textComponent->fontSize, 18.0f)
        << "the typed words read at the rows' size, not as fine print";
    // Typing once more shows that the emptied field still filters: "squ" finds Square, and Circle
    // from the earlier search doesn't come back.
    ui->Type("squ");
    ui->Step(2);
    EXPECT_TRUE(e->InSearch());
    EXPECT_TRUE(Engine::UI::UiHarness::Find("Editor/Explorer/Content/SearchBar")->ActiveInHierarchy());
    ASSERT_NE(Row("Square"), nullptr);
    EXPECT_EQ(Row("Circle"), nullptr);
}

TEST_F(ExplorerTest, PreviewPagesShowTagsOverAGrid) {
    // The inner pages become tags and the grid shows the leaves of the selected one, so Soft and
    // Hard are tiles at the start and Warm appears only after Glow is selected.
    UIExplorer* e = Open(R"({"Name":"Effects","PageType":5,"Subs":[
      {"Name":"Blur","PageType":5,"Subs":[{"Name":"Soft"},{"Name":"Hard"}]},
      {"Name":"Glow","PageType":5,"Subs":[{"Name":"Warm"}]}]})");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->LastTag(), "Blur") << "the first tag is selected";
    EXPECT_NE(Tile("Soft"), nullptr);
    EXPECT_NE(Tile("Hard"), nullptr);
    e->OnSelectTag("Glow");
    ui->Step(2);
    // The tiles of the tag left behind must be gone, not just covered, since the lookup would
    // still find them.
    EXPECT_EQ(Tile("Soft"), nullptr);
    ASSERT_NE(Tile("Warm"), nullptr);
    Shoot("explorer_effects.png");
    Tap(Tile("Warm"));
    // The tag is part of the reported path although it was chosen beside the grid and not opened
    // as a page.
    EXPECT_EQ(picked, std::vector<std::string>{"Effects/Glow/Warm"});
}

TEST_F(ExplorerTest, PresetRowsRenameDeleteAndSendTheirCommands) {
    // A preset row stands for a real file: ExtraParam names the folder under the preset directory
    // and Name the file in it. The files must therefore exist before the page is used.
    const fs::path folder = fs::path(Quorvel::Env::DataPresetDir()) / "DataBlur";
    fs::create_directories(folder);
    std::ofstream(folder / "Soft") << "{}";
    std::ofstream(folder / "Other") << "{}";
    Open(R"({"Name":"Presets","PageType":7,"Subs":[
      {"Name":"Soft","ExtraParam":"DataBlur"},{"Name":"Other","ExtraParam":"DataBlur"},{"Name":"_SavePreset"}]})");
    ASSERT_NE(Row("Soft"), nullptr);
    // The _SavePreset entry has the same parts as a preset row but hides the name field and shows
    // the save button.
    EXPECT_FALSE(Row("_SavePreset")->FindChild("Name")->ActiveSelf());
    EXPECT_TRUE(Row("_SavePreset")->FindChild("Save")->ActiveSelf());

    // A rename to a free name moves the file; to another preset's name changes nothing.
    auto* field = Row("Soft")->FindChild("Name")->GetComponent<Engine::UI::InputField>();
    field->SetText("Softer");
    // The end of editing is raised by hand, as no key press takes place here. The row takes the
    // new name as well as the file, which is why it is looked up as "Softer" further down.
    field->onEndEdit.Invoke("Softer");
    EXPECT_TRUE(fs::exists(folder / "Softer"));
    EXPECT_FALSE(fs::exists(folder / "Soft"));
    auto* other = Row("Other")->FindChild("Name")->GetComponent<Engine::UI::InputField>();
    // "Softer" is taken by now, so this rename must be refused; carrying it out would overwrite
    // the other preset.
    other->onEndEdit.Invoke("Softer");
    EXPECT_TRUE(fs::exists(folder / "Other"));
    other->onEndEdit.Invoke("../../escape");
    EXPECT_TRUE(fs::exists(folder / "Other")) << "a name is one file name, never a path";

    Tap(Row("Softer")->FindChild("Load"));
    Tap(Row("Other")->FindChild("Delete"));
    Tap(Row("_SavePreset")->FindChild("Save"));
    // Load and delete send a command, a bar and the preset's name, while save has no name to send.
    // Delete also removes the file itself, so the listener doesn't have to.
    EXPECT_EQ(picked, (std::vector<std::string>{"_LoadPreset|Softer", "_DeletePreset|Other", "_SavePreset"}));
    EXPECT_FALSE(fs::exists(folder / "Other"));
    EXPECT_TRUE(Shown()) << "the prop row rebuilds the page; the explorer stays";
    fs::remove_all(folder);
}

// The shipped font page names each font in its own face; only a user's font has a delete button,
// so the app's fonts cannot be removed from the list.
TEST_F(ExplorerTest, TheShippedFontsShowTheirSampleAndNoDeleteButton) {
    // The default font in the fonts folder, as the program's start links it (unless already there).
    const fs::path fonts = fs::path(Quorvel::Env::FontDir()) / "English";
    // Remembers whether the test put the font there, so that the end removes only its own copy and
    // leaves one that was already in the folder.
    const bool made = !fs::exists(fonts / "Roboto.ttf");
    if (made) {
        const std::string system = Engine::FindSystemFont("Roboto-Regular.ttf");
        // Without the font there is nothing to show, so the test is skipped rather than failed,
        // before any explorer is opened.
        if (system.empty()) GTEST_SKIP() << "no Roboto on this system";
        fs::create_directories(fonts);
        fs::copy_file(system, fonts / "Roboto.ttf");
    }
    auto* e = UIExplorer::Load(editor);
    ASSERT_NE(e, nullptr);
    tree = ExplorerData::OptionTree("explorer/font");
    ASSERT_NE(tree, nullptr);
    e->Activate(tree, [this](const std::string& p) { picked.push_back(p); });
    ui->Step(2);
    ASSERT_NE(Row("_English"), nullptr);
    Tap(Row("_English"));
    Engine::SceneObject* roboto = Row("Roboto");
    ASSERT_NE(roboto, nullptr);
    auto* item = roboto->GetComponent<Quorvel::UI::UIExplorerItemFont>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Text->Text(), "Roboto");
    EXPECT_TRUE(item->Text->Owner()->ActiveSelf());
    // Walks the leaves of the first folder while the open page is _English, so the two must be the
    // same. If another folder came first in the resource, its rows wouldn't be found here.
    for (const auto& leaf : tree->Subs.front()->Subs) {
        Engine::SceneObject* row = Row(leaf->Name);
        ASSERT_NE(row, nullptr) << leaf->Name;
        EXPECT_FALSE(row->FindChild("DeleteFont")->ActiveSelf()) << leaf->Name << " ships with the app";
        EXPECT_TRUE(leaf->GetExtraParam("FontName").has_value()) << leaf->Name;
    }
    Shoot("explorer_fonts.png");
    if (made) fs::remove(fonts / "Roboto.ttf");
}

// The import entry of the user's font page says what it does.
TEST_F(ExplorerTest, TheFontImportEntrySaysWhatItDoes) {
    // The label is compared with English text, so the interface language is fixed before the page
    // is built.
    QvTest::UseEnglishStrings();
    // The same shape AppendCustomFont gives when the user has no fonts yet: a _CustomFonts page
    // holding only the import entry.
    Open(R"({"Name":"_font","Subs":[{"Name":"_CustomFonts","PageType":4,"Subs":[{"Name":"_import_font"}]}]})");
    Tap(Row("_CustomFonts"));
    Engine::SceneObject* entry = Row("_import_font");
    ASSERT_NE(entry, nullptr);
    Engine::SceneObject* button = entry->FindChild("ImportFont");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->ActiveSelf());
    auto* label = button->FindChild("Label")->GetComponent<Engine::UI::Label>();
    EXPECT_EQ(label->Text(), "Import a font");
}

// The new-layer menu's import page is a folder like the menu's other pages, and shows as one.
TEST_F(ExplorerTest, TheImportPageOfTheNewLayerMenuShowsAFolderIcon) {
    ExplorerData menu;
    menu.Name = "_NewNode";
    menu.AppendImportMenu();
    ASSERT_FALSE(menu.Subs.empty());
    // Looked up as the last entry, because AppendImportMenu adds its page after whatever the menu
    // already holds. Only the data is checked, so no explorer is opened.
    const auto& page = menu.Subs.back();
    EXPECT_EQ(page->Name, "_Import");
    EXPECT_EQ(page->GetExtraParam("Icon").value_or(""), "folder");
}

// The new-layer menu names the current text layer "Text" and the first-generation one
// "Text(classic)", in the interface language, and each row makes the layer it names.
TEST_F(ExplorerTest, TheNewLayerMenuNamesTheClassicTextLayerAsClassic) {
    QvTest::UseEnglishStrings();
    auto menu = ExplorerData::FromResource("explorer/node");
    ASSERT_NE(menu, nullptr);
    auto* e = UIExplorer::Load(editor);
    ASSERT_NE(e, nullptr);
    e->Activate(menu, [this](const std::string& p) { picked.push_back(p); });
    ui->Step(2);
    // A missing row gives "(no row)" instead of a null access, so the comparison fails with a
    // readable text and the remaining labels are still checked.
    const auto label = [](const std::string& row) {
        Engine::SceneObject* o = Row(row);
        return o ? o->FindChild("Text")->GetComponent<Engine::UI::Label>()->Text() : std::string("(no row)");
    };
    EXPECT_EQ(label("_Text2"), "Text");
    EXPECT_EQ(label("_Text"), "Text(classic)");
    EXPECT_EQ(label("_Text3D"), "3D text");
    // Found by its Name and not by the "Text(classic)" it shows. The report uses Names as well, so
    // a change of wording or language can't alter which layer is made.
    Tap(Row("_Text"));
    EXPECT_EQ(picked, std::vector<std::string>{"_NewNode/_Text"}) << "the classic row makes the first-generation layer";
}
