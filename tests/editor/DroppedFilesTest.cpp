// Files dropped on the editor go where the menus send them: a 3D model to the model import, a
// .cube to the look-up-table import of the selected layer; a drop while a dialog is open is
// refused with a word and starts nothing behind the dialog.
#include "EditorFixture.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/ui/Label.h"
#include "medialayer/MediaLayerFixture.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "props/colour/CustomLutBrowser.h"
#include "props/colour/DataCustomLut.h"
#include "support/ScratchDataFolder.h"
#include "ui/editor/newnode/DroppedFiles.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIOverlay.h"

#include <fstream>

namespace QvTest {
namespace {

namespace fs = std::filesystem;
using Quorvel::UI::DroppedFiles;
using Quorvel::UI::UIOverlay;

// Hands real files, written to a scratch folder, to DroppedFiles::Take and steps the UI until the
// import shows in the open project. The helpers read the root's layers, wait for an import to
// settle, make a small picture and read the open dialog's text. Since a drop is refused while a
// dialog is open, a test has to answer any dialog before its next drop.
class DroppedFilesTest : public EditorTestBase {
protected:
    static std::vector<std::shared_ptr<Quorvel::Logic::Node>> Layers() {
        const auto& root = Quorvel::OpenProject::Current().Root;
        return root ? root->Children() : std::vector<std::shared_ptr<Quorvel::Logic::Node>>{};
    }
    // Waits until at least n layers exist, the root has finished loading and no operation is
    // pending. The layer count is tested first: with n of 1 or more, a null root gives an empty
    // list and is never dereferenced. Gives up after the given number of frames.
    bool WaitForLayers(size_t n, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (Layers().size() >= n && !Quorvel::OpenProject::Current().Root->IsLoading() &&
                Quorvel::Ops::OPManager::Main().Idle())
                return true;
            ui->Step();
        }
        return false;
    }
    // Makes a one-frame 64 x 64 blue picture. The check is EXPECT because gtest's ASSERT macros
    // can't be used in a function that returns a value.
    static std::string Picture(const std::string& name) {
        const std::string f = ScratchFile("dropped/" + name).string();
        EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:size=64x64 -frames:v 1", f));
        return f;
    }
    // Empty when no dialog is shown, so comparing with "" checks that an import raised no message.
    static std::string DialogText() {
        UIOverlay* o = UIOverlay::Existing();
        return o && o->Dlg && o->Dlg->Shown() && o->Dlg->Info ? o->Dlg->Info->Text() : std::string();
    }
};

} // namespace

TEST_F(DroppedFilesTest, ADroppedModelIsImportedAsTheModelMenuImportsIt) {
    ASSERT_NE(Open(), nullptr);
    const fs::path model = ScratchFile("dropped/crate.obj");
    // One square face over four corners; OBJ counts vertices from 1. The temporary stream closes
    // at the end of this statement, so the file is complete before the drop.
    std::ofstream(model) << "o crate\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
    DroppedFiles::Take(model.string());
    ASSERT_TRUE(WaitForLayers(1));
    EXPECT_NE(Layers()[0]->ClassShortName().find("Model"), std::string::npos) << Layers()[0]->ClassShortName();
    const auto setting = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    EXPECT_TRUE(
        fs::is_regular_file(fs::path(setting->ProjectPath()) / Quorvel::Env::LocalModelFolderName / "crate.obj"));
    EXPECT_EQ(DialogText(), "") << "no 'not a video, picture or sound'";
}

TEST_F(DroppedFilesTest, ADroppedCubeColoursTheSelectedLayerThroughTheLookUpTableImport) {
    ASSERT_NE(Open(), nullptr);
    const fs::path cube = ScratchFile("dropped/AllRed.cube");
    {
        // The inner scope closes the file before it is dropped.
        std::ofstream out(cube);
        out << "LUT_3D_SIZE 2\n";
        // A table of size 2 has 2 x 2 x 2 = 8 entries, here all pure red.
        for (int i = 0; i < 8; ++i) out << "1 0 0\n";
    }
    // Nothing but the project selected: the person is asked to pick the layer first.
    DroppedFiles::Take(cube.string());
    ui->Step(5);
    EXPECT_EQ(DialogText(), Quorvel::Extension::LocString("_drop_cube_select_layer"));
    // Left open, this dialog would make the next drop be refused.
    UIOverlay::Existing()->Dlg->OnOK();

    // No selection is made after this drop: the cube that follows relies on the new picture layer
    // being the selected one.
    DroppedFiles::Take(Picture("still.png"));
    ASSERT_TRUE(WaitForLayers(1));
    DroppedFiles::Take(cube.string());
    for (int i = 0; i < 60 && !Layers()[0]->GetProp<Quorvel::Data::DataCustomLut>(); ++i) ui->Step();
    ui->Step(5);
    const auto lut = Layers()[0]->GetProp<Quorvel::Data::DataCustomLut>();
    ASSERT_NE(lut, nullptr) << "the layer gets the look-up-table prop";
    // The prop stores the name without its extension, while the file in the custom folder keeps
    // it.
    EXPECT_EQ(lut->CubeFileName, "AllRed");
    EXPECT_TRUE(fs::is_regular_file(Quorvel::Colour::CustomLutBrowser::CustomDir() / "AllRed.cube"));
    EXPECT_EQ(DialogText(), "");
    // Dropped again, it goes into the prop the layer has.
    DroppedFiles::Take(cube.string());
    ui->Step(5);
    size_t luts = 0;
    // Counts the props of this type; a second one would mean the repeated drop added instead of
    // reusing.
    for (const auto& p : Layers()[0]->GetPropList())
        luts += dynamic_cast<Quorvel::Data::DataCustomLut*>(p.get()) != nullptr;
    EXPECT_EQ(luts, 1u);
}

TEST_F(DroppedFilesTest, ADropWhileADialogIsOpenIsRefusedWithAWordAndStartsNothing) {
    ASSERT_NE(Open(), nullptr);
    int taken = 0;
    // Taker() gives a reference to the hook, and auto copies it, so the old hook survives the
    // assignment below.
    auto previous = DroppedFiles::Taker();
    // Counts each call and returns true. It captures a local by reference, so it must not stay
    // installed after the test.
    DroppedFiles::Taker() = [&](const std::string&) { return ++taken, true; };
    UIOverlay* overlay = UIOverlay::Instance();
    overlay->Dlg->ActivatInfo("_tip", "Read me first", "_ok", nullptr);
    ui->Step(2);
    const std::string picture = Picture("behind.png");
    DroppedFiles::Take(picture);
    // Thirty frames give a wrongly started import time to show up as a layer.
    ui->Step(30);
    EXPECT_EQ(taken, 0) << "the home screen was not handed the drop";
    EXPECT_TRUE(Layers().empty());
    EXPECT_EQ(DialogText(), "Read me first") << "the notice keeps its words";
    // The refusal appears in the separate info notice, so the dialog's own text stays untouched.
    ASSERT_TRUE(overlay->Info->Shown());
    EXPECT_EQ(overlay->Info->Text->Text(), Quorvel::Extension::LocString("_drop_refused"));

    // Once the dialog is answered, a drop works again.
    overlay->Dlg->OnOK();
    // With the old hook back, the drop reaches the import instead of the counter.
    DroppedFiles::Taker() = previous;
    DroppedFiles::Take(picture);
    EXPECT_TRUE(WaitForLayers(1));
}

} // namespace QvTest
