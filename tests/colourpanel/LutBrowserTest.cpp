// The look-up-table browser in its prop row: a tile tapped applies its table to the layer, the
// panel opens again on that tile, and the user's tab lists imported files with their delete.
#include "ColourPanelFixture.h"

#include "engine/gpu/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "media/QVUI.h"
#include "model/playback/PlaybackServices.h"
#include "props/colour/CustomLutBrowser.h"
#include "props/colour/DataCustomLut.h"
#include "props/colour/DataColorGrading.h"
#include "ui/colour/CustomLutEditor.h"
#include "ui/colour/CustomLutEditor2.h"
#include "ui/colour/GradingEditors.h"
#include "ui/colour/CustomLutItem.h"
#include "ui/kit/UITag.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace QvTest;
using Quorvel::Colour::CustomLutBrowser;
using Quorvel::Data::DataCustomLut;
using Quorvel::UI::ColorGradingEditor;
using Quorvel::UI::CustomLutEditor2;
using Quorvel::UI::CustomLutItem;
namespace fs = std::filesystem;

namespace {

// The suite starts and ends with the custom table folder removed, because Import fills it and a
// table left behind would show up as an extra tile in the next test. Source files are written to a
// separate folder, work, so that an imported table can be told from the file it came from.
class LutBrowserTest : public ColourPanelTest {
protected:
    void SetUp() override {
        ColourPanelTest::SetUp();
        // The handler captures this, so TearDown resets the services before the fixture and its
        // dialogs vector are gone.
        Quorvel::Logic::PlaybackServices::Get().ErrorDialog = [this](const std::string& title, const std::string&,
                                                                     const std::string&) { dialogs.push_back(title); };
        // The process id in the name keeps the source files of two runs at the same time apart.
        work = fs::temp_directory_path() / ("qv-lut-panel-" + std::to_string(::getpid()));
        fs::create_directories(work);
        std::error_code ec;
        // The overload with an error code does not throw, and a folder that does not exist counts
        // as nothing removed.
        fs::remove_all(CustomLutBrowser::CustomDir(), ec);
    }
    void TearDown() override {
        Quorvel::Logic::PlaybackServices::Reset();
        std::error_code ec;
        fs::remove_all(work, ec);
        fs::remove_all(CustomLutBrowser::CustomDir(), ec);
        ColourPanelTest::TearDown();
    }
    // The prop is kept in the fixture because the tests read the applied table from it after the
    // panel has been shown again.
    CustomLutEditor2* OpenBrowser() {
        prop = std::make_shared<DataCustomLut>(nullptr);
        return Open<CustomLutEditor2>(prop);
    }
    // A size-3 table that inverts every channel.
    std::string WriteCube(const std::string& name) {
        const fs::path file = work / name;
        std::ofstream out(file);
        out << "LUT_3D_SIZE 3\n";
        // Red runs fastest and blue slowest, the row order of a .cube file. An index of 0, 1 or 2
        // gives 1, 0.5 or 0, so the 27 rows start with "1 1 1" for black and end with "0 0 0" for
        // white.
        for (int b = 0; b < 3; ++b)
            for (int g = 0; g < 3; ++g)
                for (int r = 0; r < 3; ++r) out << 1 - r / 2.0f << " " << 1 - g / 2.0f << " " << 1 - b / 2.0f << "\n";
        return file.string();
    }
    // Names come in tile order; the add tile contributes an empty string.
    static std::vector<std::string> Names(const CustomLutEditor2* e) {
        std::vector<std::string> out;
        for (const CustomLutItem* i : e->Items()) out.push_back(i->Tile.CubeName);
        return out;
    }
    // Gives the index of the first selected tile, or -1 when none is selected.
    static int SelectedTile(const CustomLutEditor2* e) {
        for (size_t i = 0; i < e->Items().size(); ++i)
            if (e->Items()[i]->IsSelected()) return static_cast<int>(i);
        return -1;
    }

    std::shared_ptr<DataCustomLut> prop;
    std::vector<std::string> dialogs;
    fs::path work;
};

TEST_F(LutBrowserTest, ATappedTileAppliesItsTableAndThePanelReopensOnIt) {
    CustomLutEditor2* e = OpenBrowser();
    ASSERT_NE(e, nullptr) << "the prop row embeds the browser";
    EXPECT_EQ(e->LastTag(), "_1portrait");
    ASSERT_EQ(e->Items().size(), 8u);
    EXPECT_EQ(Names(e).front(), "PL01");
    EXPECT_EQ(SelectedTile(e), -1);
    EXPECT_FALSE(e->DeleteBtn->ActiveSelf());
    // Taken while no table is chosen, as the reference for the graded result after the tap.
    const auto before = Graded(prop);
    const size_t undos = UndoCount();

    // Indices start at 0, so the third tile is PL03.
    ui->Tap(e->Items()[2]->Owner());
    Settle(kDelays);
    EXPECT_EQ(prop->CubeFileName, "PL03");
    EXPECT_EQ(prop->Size, e->Items()[2]->Tile.CubeSize);
    // The table holds one entry per lattice point, the cube of its edge length: a size of 3 would
    // need 27.
    EXPECT_EQ(prop->ColorTable.size(), static_cast<size_t>(prop->Size * prop->Size * prop->Size));
    EXPECT_EQ(SelectedTile(e), 2);
    EXPECT_FALSE(e->DeleteBtn->ActiveSelf()) << "built-in tables cannot be deleted";
    EXPECT_EQ(UndoCount(), undos) << "choosing a table is not an undoable edit";
    if (gpu) {
        EXPECT_NE(Graded(prop), before) << "the layer goes through the chosen table";
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-lut-browser.png")));
    }

    // The film set's fifth table, then the panel shown again opens on its tab and tile.
    ui->Tap(e->TagContainer->OriItemList()[1]->Owner());
    Settle(kDelays);
    // The panel is looked up again after the tab change, so that the checks read the one on show
    // and not a pointer from before.
    e = Panel<CustomLutEditor2>();
    EXPECT_EQ(e->LastTag(), "_2filmic");
    ASSERT_EQ(e->Items().size(), 11u);
    // The table applied so far belongs to the first tab, so no tile is marked here.
    EXPECT_EQ(SelectedTile(e), -1);
    ui->Tap(e->Items()[4]->Owner());
    Settle();
    EXPECT_EQ(prop->CubeFileName, "FL05");
    // Both the tab and the tile have to be found again: opening on the first tab, as a new prop
    // does, would fail the next checks.
    Reshow();
    e = Panel<CustomLutEditor2>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->LastTag(), "_2filmic");
    EXPECT_EQ(SelectedTile(e), 4);
}

TEST_F(LutBrowserTest, TheUsersTabListsImportedFilesWithTheAddTileAndDeletes) {
    CustomLutEditor2* e = OpenBrowser();
    ASSERT_NE(e, nullptr);
    // Switches the tab through the panel's own handler, without a tap on the tag.
    e->OnSelectTag("_custom");
    Settle(kDelays);
    ASSERT_EQ(e->Items().size(), 1u) << "an empty folder shows only the add tile";
    EXPECT_EQ(e->Items()[0]->Tile.Type, CustomLutItem::EType::Add);
    EXPECT_FALSE(e->DeleteBtn->ActiveSelf());

    // Import is called directly, past the file picker, so the panel has to be shown again by hand
    // before it lists the new file.
    ASSERT_EQ(CustomLutBrowser::Import(*prop, {WriteCube("Invert.cube")}).size(), 1u);
    Reshow();
    e = Panel<CustomLutEditor2>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->LastTag(), "_custom") << "the imported table's tab";
    // Imported files come before the add tile, which has no name. The new table is therefore tile
    // 0, the one expected to be selected.
    ASSERT_EQ(Names(e), (std::vector<std::string>{"Invert", ""}));
    EXPECT_EQ(SelectedTile(e), 0);
    EXPECT_EQ(prop->Size, 3) << "the selection copies the table into the prop";
    EXPECT_TRUE(e->DeleteBtn->ActiveSelf());
    if (gpu) {
        const auto graded = Graded(prop);
        ASSERT_EQ(graded.size(), 8u);
        // The samples run from black at the front to white at the back, so an inverting table
        // swaps the ends: 0 becomes about 255 and 255 about 0.
        EXPECT_GT(graded.front(), 240) << "black comes out white";
        EXPECT_LT(graded.back(), 15);
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-lut-browser-custom.png")));
        // The tile previews its own table: through the inverting one the darkest row of its
        // picture comes out near white in every channel.
        auto rt = std::dynamic_pointer_cast<Engine::RenderTexture>(e->Items()[0]->Preview->texture);
        ASSERT_NE(rt, nullptr) << "the tile shows its preview";
        const auto px = rt->ReadRGBA8();
        const int w = rt->Width(), h = rt->Height();
        // Holds the highest of the rows' minimums. A row counts only as much as its darkest
        // channel, so one with values from 230 to 250 and a single 90 counts as 90. Taking the
        // best row avoids having to know whether the picture's dark end is at the top or the
        // bottom.
        int brightestRow = 0;
        for (int y = 0; y < h; ++y) {
            int least = 255;
            // Pixels are four bytes each; alpha is left out, since an opaque picture would tell
            // nothing by it.
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) least = std::min<int>(least, px[static_cast<size_t>((y * w + x) * 4 + c)]);
            brightestRow = std::max(brightestRow, least);
        }
        EXPECT_GT(brightestRow, 200) << "the preview went through the table";
    }

    ui->Tap(e->DeleteBtn);
    Settle();
    EXPECT_FALSE(fs::exists(CustomLutBrowser::CustomDir() / "Invert.cube"));
    // The same panel is asked again without a Reshow, so the delete has to refresh the tile list
    // in place.
    ASSERT_EQ(e->Items().size(), 1u);
    EXPECT_FALSE(e->DeleteBtn->ActiveSelf()) << "the add tile is left, which cannot be deleted";
    EXPECT_EQ(prop->Size, 3) << "the prop keeps the table it holds";
}

TEST_F(LutBrowserTest, ThePanelsShownAgainAfterAnImportKeepTheClipChosenInTheClipEditor) {
    CustomLutEditor2* e = OpenBrowser();
    ASSERT_NE(e, nullptr);
    std::vector<bool> resets;
    // Records the flag of each Edited event; a true would ask the clip editor to drop its chosen
    // clip.
    const int listener = Quorvel::UI::EditorEvents::Get().Edited.AddListener(
        [&](const auto&, bool resetSelectTimeNode) { resets.push_back(resetSelectTimeNode); });
    const std::string file = WriteCube("Clip.cube");
    // An empty list stands for a cancelled picker. The cancelled round comes first, so the file
    // name checked at the end comes from the second.
    for (const auto& picked : {std::vector<std::string>{}, std::vector<std::string>{file}}) {
        SCOPED_TRACE(picked.empty() ? "cancelled" : "picked");
        // The picker answers within the call, so no dialog has to be waited for. It copies the
        // list because it stays installed after the loop's variable is gone.
        Quorvel::Native::QVUI::SetPicker(
            [picked](const Quorvel::Native::QVUI::PickRequest&, Quorvel::Native::QVUI::Picked done) { done(picked); });
        // Cleared in each round, or events from the cancelled import would satisfy the check of
        // the picked one.
        resets.clear();
        e = Panel<CustomLutEditor2>();
        ASSERT_NE(e, nullptr);
        e->Import();
        Settle(kDelays);
        ASSERT_FALSE(resets.empty()) << "the panels are shown again";
        EXPECT_EQ(std::count(resets.begin(), resets.end(), true), 0) << "the clip editor keeps its chosen clip";
    }
    Quorvel::Native::QVUI::SetPicker(nullptr);
    Quorvel::UI::EditorEvents::Get().Edited.RemoveListener(listener);
    EXPECT_EQ(prop->CubeFileName, "Clip");
}

} // namespace

namespace {

// A suite of its own, so that these tests run without the folder and dialog set-up of
// LutBrowserTest.
class GradingFilePanelTest : public ColourPanelTest {};

TEST_F(GradingFilePanelTest, AGradingPropWithAnImportedTableShowsItsFileAndTheCloseDropsIt) {
    auto grading = std::make_shared<Quorvel::Data::DataColorGrading>(nullptr);
    // An inverting size-2 table.
    grading->CubeFile = "LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n";
    grading->CubeFileName = "Invert.cube";
    // The table is set before the prop is opened, because the prop names its panel by whether it
    // holds one.
    auto* e = Open<Quorvel::UI::CustomLutEditor>(grading);
    ASSERT_NE(e, nullptr) << "the grading prop names the file panel while it holds a table";
    ASSERT_TRUE(grading->CubeTex());
    EXPECT_EQ(e->FileName->Text(), "Invert.cube");
    EXPECT_TRUE(e->LayoutGroup->Owner()->ActiveSelf());
    const auto imported = Graded(grading);
    if (gpu) {
        ASSERT_EQ(imported.size(), 8u);
        EXPECT_GT(imported.front(), 240) << "the imported table inverts";
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-grading-file.png")));
    }
    // The button is reached through its parent by name and tapped like a user would, so the
    // panel's own close handling runs.
    ui->Tap(e->Owner()->FindChild("LayoutGroup")->FindChild("CloseBtn"));
    Settle(kDelays);
    EXPECT_TRUE(grading->CubeFile.empty());
    EXPECT_NE(Panel<ColorGradingEditor>(), nullptr) << "the prop's own panel again";
    if (gpu) {
        // With the table gone black stays dark, where it came out above 240 before.
        EXPECT_LT(Graded(grading).front(), 40) << "graded by its parameters again";
    }
}

} // namespace
