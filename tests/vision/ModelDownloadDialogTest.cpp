// The model dialog as a person meets it: a feature without its models opens it, it names the folder
// and the files, a check that still finds files missing says which, and once they are in place the
// feature goes on.
#include "StandInModels.h"
#include "editor/EditorFixture.h"
#include "engine/ui/Label.h"
#include "ui/UiShots.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/vision/DownloadAppAssetsDialog.h"
#include "vision/segment/SAM2.h"

#include <filesystem>

namespace QvTest {

namespace fs = std::filesystem;
using Quorvel::Data::SAM2;
using Quorvel::UI::DownloadAppAssetsDialog;

class ModelDialog : public EditorTestBase {
protected:
    void TearDown() override {
        SAM2::Destroy();
        std::error_code ec;
        if (fs::exists(aside_)) {
            fs::remove_all(folder_, ec);
            fs::rename(aside_, folder_, ec);
        }
        EditorTestBase::TearDown();
    }
    Quorvel::UI::UIDlg* Dlg() { return Quorvel::UI::UIOverlay::Instance()->Dlg; }
    std::string Text() { return Dlg()->Info->Text(); }
    void Tap(Engine::UI::Button* button) {
        ASSERT_NE(button, nullptr);
        ui->Tap(button->Owner());
        ui->Step(2);
    }
    std::string folder_, aside_;
};

TEST_F(ModelDialog, NamesTheFilesChecksTheFolderAndLetsTheFeatureGoOn) {
    ASSERT_FALSE(AppAssets().empty());
    ASSERT_NE(Open(), nullptr);
    folder_ = (fs::path(AppAssets()) / SAM2::FolderName).string();
    aside_ = folder_ + ".aside";
    fs::rename(folder_, aside_);
    ASSERT_EQ(SAM2::CheckInit(), nullptr);
    ui->Step(2);
    ASSERT_TRUE(Dlg()->Shown()) << "a segmentation without models offers them";
    EXPECT_EQ(Dlg()->Title->Text(), DownloadAppAssetsDialog::Title("_sam2"));
    EXPECT_NE(Dlg()->Title->Text().find("Object segmentation"), std::string::npos);
    EXPECT_NE(Text().find(folder_), std::string::npos) << Text();
    for (const char* model : SAM2::ModelNames) EXPECT_NE(Text().find(model), std::string::npos) << model;
    EXPECT_NE(Text().find("216.1M"), std::string::npos);
    EXPECT_TRUE(ui->SavePng(ShotPath("model-dialog.png")));

    // Only some files copied: the check names the rest and the dialog stays.
    fs::create_directories(folder_);
    fs::copy_file(fs::path(aside_) / "image_encoder_v1.onnx", fs::path(folder_) / "image_encoder_v1.onnx");
    Tap(Dlg()->BtnOK);
    ASSERT_TRUE(Dlg()->Shown());
    EXPECT_EQ(Text().find("image_encoder_v1"), std::string::npos) << Text();
    EXPECT_NE(Text().find("mask_decoder_v1"), std::string::npos) << Text();
    EXPECT_NE(Text().find("Still missing"), std::string::npos) << Text();
    EXPECT_TRUE(ui->SavePng(ShotPath("model-dialog-missing.png")));
    EXPECT_EQ(SAM2::Instance(), nullptr);

    // All of them: the segmenter starts and the dialog closes.
    fs::remove_all(folder_);
    fs::rename(aside_, folder_);
    Tap(Dlg()->BtnOK);
    EXPECT_FALSE(Dlg()->Shown());
    EXPECT_NE(SAM2::Instance(), nullptr) << SAM2::LastError();
}

TEST_F(ModelDialog, CancelClosesWithoutGoingOn) {
    ASSERT_NE(Open(), nullptr);
    int finished = 0;
    DownloadAppAssetsDialog::Open("_facediy", [&] { ++finished; });
    ui->Step(2);
    ASSERT_TRUE(Dlg()->Shown());
    EXPECT_NE(Text().find("face_landmarks_detector_v1"), std::string::npos) << Text();
    Tap(Dlg()->BtnNo);
    EXPECT_FALSE(Dlg()->Shown());
    EXPECT_EQ(finished, 0);
}

} // namespace QvTest
