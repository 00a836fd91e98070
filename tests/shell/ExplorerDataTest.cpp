// The explorer tree: reading its resource form, option lists, queries and the filter by layer
// class, and the pages built from folders (custom fonts, projects by tag).
#include "support/ScratchDataFolder.h"
#include "core/Env.h"
#include "ui/explorer/ExplorerData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using Quorvel::UI::ExplorerData;
namespace fs = std::filesystem;

namespace {

// Flattens a list to its names in order, so one comparison checks content, count and sequence at
// once. Entries are dereferenced unchecked, so the list must hold no null.
std::vector<std::string> Names(const std::vector<std::shared_ptr<ExplorerData>>& list) {
    std::vector<std::string> out;
    for (const auto& d : list) out.push_back(d->Name);
    return out;
}

// The first two tests share this tree, and the second one pins leaf positions in it, so an added
// or moved entry shifts the indices expected there. a1 has no Subs while a2 has an empty one, and
// "Unknown" is a key the reader has to pass over.
const char* kTree = R"({"$id":"1","Name":"_Root","CanSearch":true,"Unknown":5,"Subs":[
  {"Name":"_A","PageType":5,"Layout":0,"Subs":[{"Name":"a1"},{"Name":"a2","Subs":[]}]},
  {"Name":"_Help","PageType":8,"ExtraParam":"Intro","Subs":[{"Name":"h1","ExtraParam":"Icon:x:y,Info:more"}]},
  {"Name":"_B","HeightScale":2,"ShowHeader":false}
]})";

} // namespace

TEST(ExplorerData, ReadsTheResourceFormWithDefaultsForWhatIsMissing) {
    auto tree = ExplorerData::FromJson(kTree);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->CanSearch);
    EXPECT_TRUE(tree->ShowHeader);
    auto a = tree->FindSubByName("_A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->PageType, ExplorerData::EPage::Effect);
    EXPECT_EQ(a->MyLayout(), ExplorerData::EGroupLayout::Grid) << "effect pages are grids whatever Layout says";
    EXPECT_EQ(a->Subs[1]->Path(), "_Root/_A/a2");
    EXPECT_TRUE(a->Subs[0]->IsLeaf());
    EXPECT_TRUE(a->Subs[1]->IsLeaf()) << "an empty Subs is a leaf too";
    auto b = tree->FindSubByName("_B");
    EXPECT_FALSE(b->ShowHeader);
    EXPECT_FLOAT_EQ(b->Height(), 200.0f) << "row 100 (no layout) times 2";
    // Compared by address: Root() has to reach the very object FromJson returned, not an equal
    // copy.
    EXPECT_EQ(&b->Root(), tree.get());

    // Pairs: the first matching key, its value up to a second ':'; no pair, no value.
    auto h1 = tree->FindSubByName("_Help")->Subs[0];
    // "Icon:x:y,Info:more" splits at the comma, then each pair at its colons, so Icon gives "x"
    // and the ":y" is dropped. "Ico" finds nothing because a key must match whole, not as a
    // prefix.
    EXPECT_EQ(h1->GetExtraParam("Icon").value_or("-"), "x");
    EXPECT_EQ(h1->GetExtraParam("Info").value_or("-"), "more");
    EXPECT_FALSE(h1->GetExtraParam("Ico"));
    EXPECT_FALSE(tree->GetExtraParam("Icon"));

    // Text cut off midway and a valid array both give a null pointer, so the top level has to be
    // an object and callers must check the result.
    EXPECT_FALSE(ExplorerData::FromJson("{\"Name\":"));
    EXPECT_FALSE(ExplorerData::FromJson("[1,2]"));
}

TEST(ExplorerData, LeavesPagesAndIndices) {
    auto tree = ExplorerData::FromJson(kTree);
    // A help page counts as a leaf and its own leaves follow it.
    EXPECT_EQ(Names(tree->GetAllLeaves()), (std::vector<std::string>{"a1", "a2", "_Help", "h1", "_B"}));
    // _Help is in both lists, as a page and as a leaf. a2 is missing here because its Subs is
    // empty.
    EXPECT_EQ(Names(tree->GetAllPages()), (std::vector<std::string>{"_Root", "_A", "_Help"}));
    // An index is the position in GetAllLeaves: a1 is 0, a2 is 1, _Help is 2, h1 is 3 and _B is 4.
    // The fallback 0 is also a1's own index, so a caller can't tell an unknown path from the first
    // leaf.
    EXPECT_EQ(tree->GetLeafIndex("_Root/_Help/h1"), 3);
    EXPECT_EQ(tree->GetLeafIndex("_Root/nothing"), 0) << "an unknown path falls back to the first";
    EXPECT_EQ(tree->GetLeafByIndex(4)->Name, "_B");
    EXPECT_FALSE(tree->GetLeafByIndex(5));
    EXPECT_FALSE(tree->GetLeafByIndex(-1));

    auto fonts = ExplorerData::FromJson(
        R"({"Name":"f","Subs":[{"Name":"Roboto"},{"Name":"/x/Noto.TTF"},{"Name":"/y/My.otf"}]})");
    // Only the file name is compared, so a font is found again under another folder. The index
    // counts every entry before it: Roboto takes 0 although it can't be found itself, which puts
    // My.otf at 2.
    EXPECT_EQ(fonts->GetFontIndex("/elsewhere/My.otf"), 2);
    EXPECT_EQ(fonts->GetFontIndex("Noto.TTF"), 1);
    EXPECT_EQ(fonts->GetFontIndex("Roboto"), -1) << "no font extension, no font leaf";
}

TEST(ExplorerData, OptionListsSplitTheirTagText) {
    // The name ends at the first bar. One bar keeps the rest as ExtraParam, while the third text
    // has two bars and its rest is dropped. The last argument is the index of the option chosen
    // now.
    auto list = ExplorerData::FromEnum("_interp", {"Sine|Icon:interp_1", "Plain", "Two|bars|here"}, 1);
    ASSERT_EQ(list->Subs.size(), 3u);
    EXPECT_EQ(list->Subs[0]->Name, "Sine");
    EXPECT_EQ(list->Subs[0]->GetExtraParam("Icon").value_or(""), "interp_1");
    EXPECT_EQ(list->Subs[2]->Name, "Two");
    EXPECT_TRUE(list->Subs[2]->ExtraParam.empty());
    EXPECT_EQ(list->SelectedSubIndex, 1);
    EXPECT_EQ(list->Subs[1]->Path(), "_interp/Plain");
}

TEST(ExplorerData, FilterByLayerClass) {
    auto tree = ExplorerData::FromJson(R"({"Name":"_NewProp","Subs":[
      {"Name":"excluded","Exclude":"NodeText,NodeMediaVideo"},
      {"Name":"kept","Equal":"NodeShape,NodeMediaVideo"},
      {"Name":"onlyOthers","Equal":"NodeShape"},
      {"Name":"plain"},
      {"Name":"deep","Subs":[{"Name":"inner","Exclude":"NodeMediaVideo"},{"Name":"stays"}]},
      {"Name":"listed","Equal":["NodeShape","NodeMediaVideo"]},
      {"Name":"listedOut","Exclude":["NodeText","NodeMediaVideo"]},
      {"Name":"emptied","Subs":[{"Name":"textOnly","Equal":["NodeViewText2"]}]}
    ]})");
    // Filter changes the tree in place. An entry goes when Exclude holds the class or when Equal
    // lacks it, and both accept comma text or an array. "emptied" goes too, because its only child
    // is removed, while "deep" still has "stays".
    tree->Filter("NodeMediaVideo");
    EXPECT_EQ(Names(tree->Subs), (std::vector<std::string>{"kept", "plain", "deep", "listed"}));
    EXPECT_EQ(Names(tree->FindSubByName("deep")->Subs), (std::vector<std::string>{"stays"}));
}

TEST(ExplorerData, CustomFontsNewestFirstThenTheImportEntry) {
    const fs::path dir = Quorvel::Env::CustomFontDir();
    // The folder is removed first so that AppendCustomFont has to create it.
    fs::remove_all(dir);
    auto empty = std::make_shared<ExplorerData>();
    empty->Name = "_Fonts";
    empty->AppendCustomFont();
    ASSERT_EQ(empty->Subs.size(), 1u);
    EXPECT_EQ(Names(empty->Subs[0]->Subs), std::vector<std::string>{"_import_font"}) << "the folder is made and empty";
    EXPECT_TRUE(fs::is_directory(dir));

    for (const char* name : {"old.ttf", "new.otf", "notes.txt"}) std::ofstream(dir / name) << "x";
    // Files written one after another can carry the same time, so old.ttf is set back an hour to
    // make the order certain. notes.txt must not be listed at all.
    fs::last_write_time(dir / "old.ttf", fs::last_write_time(dir / "new.otf") - std::chrono::hours(1));
    auto root = std::make_shared<ExplorerData>();
    root->Name = "_Fonts";
    root->AppendCustomFont();
    auto page = root->FindSubByName("_CustomFonts");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageType, ExplorerData::EPage::Font);
    EXPECT_EQ(page->Parent, root.get());
    EXPECT_EQ(Names(page->Subs),
              (std::vector<std::string>{(dir / "new.otf").string(), (dir / "old.ttf").string(), "_import_font"}));
    // A font's Name is its full file path, so Path() carries further slashes after "_CustomFonts/"
    // and can't be split back into names by slash.
    EXPECT_EQ(page->Subs[0]->Path(), "_Fonts/_CustomFonts/" + (dir / "new.otf").string());
    fs::remove_all(dir);
}

TEST(ExplorerData, ProjectsByTagInTheOrderMet) {
    const fs::path base = QvTest::ScratchFile("qv-explorer-tags");
    fs::remove_all(base);
    // Makes a folder with a project file and returns that file's path. An empty tag writes no tag
    // file, which is how "b" stands for an untagged project.
    auto project = [&](const std::string& folder, const std::string& tag) {
        fs::create_directories(base / folder);
        std::ofstream(base / folder / "p.qv") << "{}";
        if (!tag.empty()) std::ofstream(base / folder / Quorvel::Env::TagFileName) << tag;
        return (base / folder / "p.qv").string();
    };
    const std::vector<std::string> files = {project("a", "Work"), project("b", ""), project("c", "Home"),
                                            project("d", "Work")};
    const auto tags = ExplorerData::GetTagedFiles(files);
    // "b" adds no group, and "d" joins the group "a" began, so four projects give two tags with
    // Work first. Groups hold the project folders, not the p.qv paths passed in.
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].first, "Work");
    EXPECT_EQ(tags[0].second, (std::vector<std::string>{(base / "a").string(), (base / "d").string()}));
    EXPECT_EQ(tags[1].first, "Home");
    fs::remove_all(base);
}
