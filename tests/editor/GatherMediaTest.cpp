// A project whose layers show media from outside its folder (made before picked files were
// copied in) is offered, in words, to have them copied in when the person saves it or archives
// it; agreed, the layers show the copies and the archive carries them; a full disk says so and
// changes nothing.
#include "EditorFixture.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/ui/Label.h"
#include "medialayer/MediaLayerFixture.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/media/NodeMedia.h"
#include "project/BackupArchive.h"
#include "project/FileManager.h"
#include "project/MediaCopy.h"
#include "project/MediaGather.h"
#include "project/ProjectArchive.h"
#include "support/ScratchDataFolder.h"
#include "engine/platform/Platform.h"
#include "ui/account/AccountScreens.h"
#include "ui/account/AccountTemplates.h"
#include "ui/account/UIProjectShare.h"
#include "ui/editor/newnode/DroppedFiles.h"
#include "ui/editor/newnode/GatherMedia.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"

namespace QvTest {
namespace {

namespace fs = std::filesystem;
using Quorvel::Project::MediaCopy;
using Quorvel::Project::MediaGather;
using Quorvel::UI::GatherMedia;
using Quorvel::UI::UIOverlay;

class GatherMediaTest : public EditorTestBase {
protected:
    void TearDown() override {
        MediaCopy::SetSpaceProbe(nullptr);
        EditorTestBase::TearDown();
    }
    static Quorvel::UI::UIDlg* Dialog() {
        UIOverlay* o = UIOverlay::Existing();
        return o && o->Dlg && o->Dlg->Shown() ? o->Dlg : nullptr;
    }
    static std::string DialogTitle() { return Dialog() && Dialog()->Title ? Dialog()->Title->Text() : ""; }
    static fs::path Folder() {
        return Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath();
    }
    static std::shared_ptr<Quorvel::Logic::NodeMedia> Layer() {
        return std::dynamic_pointer_cast<Quorvel::Logic::NodeMedia>(
            Quorvel::OpenProject::Current().Root->Children()[0]);
    }
    // A project as older versions left it: its picture layer shows the person's own file.
    void OldProject() {
        picture = ScratchFile("own/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                              ".png")
                      .string();
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=orange:size=48x48 -frames:v 1", picture));
        Quorvel::UI::DroppedFiles::Import(picture);
        for (int i = 0; i < 600 && !(Quorvel::Ops::OPManager::Main().Idle() &&
                                     !Quorvel::Project::FileManager::Main().IsLoading() &&
                                     !Quorvel::OpenProject::Current().Root->Children().empty());
             ++i)
            ui->Step();
        ASSERT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 1u);
        Layer()->SetAssetPath(picture);
        ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, true));
    }
    void StepUntilNoLoading() {
        for (int i = 0; i < 600; ++i) {
            ui->Step();
            UIOverlay* o = UIOverlay::Existing();
            if (!(o && o->Loading && o->Loading->Shown())) break;
        }
        ui->Step(5);
    }
    std::string picture;
};

} // namespace

TEST_F(GatherMediaTest, SavingAsksOnceAndAgreedTheLayersShowTheirCopies) {
    ASSERT_NE(Open(), nullptr);
    OldProject();
    int saves = 0;
    auto save = [&] { ++saves; };

    // Kept as they are: saved at once, and not asked again for this project.
    GatherMedia::BeforeSave(save);
    ui->Step(2);
    ASSERT_EQ(DialogTitle(), Quorvel::Extension::LocString("_gather_media_title"));
    EXPECT_NE(Dialog()->Info->Text().find(Quorvel::Extension::LocString("_gather_media_info")), std::string::npos);
    Dialog()->OnCancel();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Layer()->GetAssetPath(), picture);
    GatherMedia::BeforeSave(save);
    ui->Step(2);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(saves, 2);

    // Opened again and agreed: copied behind the overlay, then saved showing the copy.
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().LoadProjectByDir(Folder().string()));
    StepUntilNoLoading();
    GatherMedia::BeforeSave(save);
    ui->Step(2);
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->OnOK();
    StepUntilNoLoading();
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(fs::path(Layer()->GetAssetPath()),
              Folder() / Quorvel::Env::LocalMediaFolderName / fs::path(picture).filename());
    EXPECT_TRUE(MediaGather::Outside(*Quorvel::OpenProject::Current().Root, Folder()).empty());
}

TEST_F(GatherMediaTest, AnArchiveAgreedToCarriesTheMediaAndAFullDiskArchivesNothing) {
    ASSERT_NE(Open(), nullptr);
    OldProject();
    const fs::path folder = Folder();
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().CloseProject());
    int archives = 0;
    auto archive = [&] { ++archives; };

    // The disk cannot take the copy: said, the project keeps its link, nothing is archived.
    MediaCopy::SetSpaceProbe([](const fs::path&) { return std::uintmax_t{10}; });
    GatherMedia::BeforeArchive({folder.string()}, archive);
    ui->Step(2);
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->OnOK();
    StepUntilNoLoading();
    EXPECT_EQ(DialogTitle(), Quorvel::Extension::LocString("_info_media_no_room_title"));
    EXPECT_EQ(archives, 0);
    EXPECT_EQ(MediaGather::OutsideOfFolder(folder), std::vector<std::string>{picture});
    Dialog()->OnOK();

    MediaCopy::SetSpaceProbe(nullptr);
    GatherMedia::BeforeArchive({folder.string()}, archive);
    ui->Step(2);
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->OnOK();
    StepUntilNoLoading();
    EXPECT_EQ(archives, 1);
    EXPECT_TRUE(MediaGather::OutsideOfFolder(folder).empty());
    // The archive of the folder now holds the picture.
    const fs::path zip = ScratchFile("gathered.zip"), out = ScratchFile("unpacked/x").parent_path();
    std::string error;
    ASSERT_TRUE(Quorvel::Project::ProjectArchive::Pack(folder.string(), zip.string(), &error)) << error;
    ASSERT_TRUE(Quorvel::Project::ProjectArchive::Extract(zip.string(), out.string(), &error)) << error;
    EXPECT_TRUE(fs::is_regular_file(out / Quorvel::Env::LocalMediaFolderName / fs::path(picture).filename()));
    // And so does the backup's project archive.
    const std::string backup = Quorvel::Project::BackupArchive::Write();
    ASSERT_FALSE(backup.empty());
    const fs::path staged = ScratchFile("backup/x").parent_path();
    ASSERT_TRUE(Quorvel::Project::ProjectArchive::Extract(backup, staged.string(), &error)) << error;
    ASSERT_TRUE(
        Quorvel::Project::ProjectArchive::Extract((staged / Quorvel::Project::BackupArchive::kProjects).string(),
                                                  (staged / "projects").string(), &error))
        << error;
    EXPECT_TRUE(fs::is_regular_file(staged / "projects" / folder.filename() / Quorvel::Env::LocalMediaFolderName /
                                    fs::path(picture).filename()));

    // Nothing outside any more: no question, the archive goes on.
    GatherMedia::BeforeArchive({folder.string()}, archive);
    ui->Step(2);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(archives, 2);
}

// A share by QR code uploads the project's archive: before it is made the person is asked, as
// for an archive, from the library's tile (a folder) and from the editor (the open project).
TEST_F(GatherMediaTest, SharingAsksFirstAndTheSharedArchiveCarriesTheMediaWhenAgreed) {
    struct Case {
        const char* name;
        bool fromEditor;
        bool agree;
    } cases[] = {
        {"the library's tile, agreed", false, true},
        {"the editor, agreed", true, true},
        {"the editor, kept as they are", true, false},
    };
    Quorvel::UI::RegisterAccountTemplates(); // the share panel's
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Open(), nullptr);
        OldProject();
        const fs::path folder = Folder();
        // Only the link outside: the import's own copy goes, as a project of older versions had none.
        fs::remove_all(folder / Quorvel::Env::LocalMediaFolderName);
        if (c.fromEditor) {
            Quorvel::UI::ShareOpenProject();
        } else {
            ASSERT_TRUE(Quorvel::Project::FileManager::Main().CloseProject());
            Quorvel::UI::OpenProjectShare(folder.string(), "Old");
        }
        ui->Step(2);
        Quorvel::UI::UIProjectShare* share = Quorvel::UI::UIProjectShare::Instance();
        ASSERT_NE(share, nullptr);
        ASSERT_EQ(DialogTitle(), Quorvel::Extension::LocString("_gather_media_title"));
        EXPECT_FALSE(share->Owner()->ActiveSelf()) << "nothing packed before the answer";
        if (c.agree) Dialog()->OnOK();
        else Dialog()->OnCancel();
        for (int i = 0; i < 600 && !share->Owner()->ActiveSelf(); ++i) ui->Step();
        StepUntilNoLoading();
        ASSERT_TRUE(share->Owner()->ActiveSelf()) << "the share panel opens after the answer";
        const fs::path zip = fs::path(Engine::Platform::TemporaryCachePath()) / (share->Guid() + ".zip");
        const fs::path out = ScratchFile(std::string("shared-") + (c.agree ? "a" : "k") + (c.fromEditor ? "e" : "t") +
                                         "/x")
                                 .parent_path();
        std::string error;
        ASSERT_TRUE(Quorvel::Project::ProjectArchive::Extract(zip.string(), out.string(), &error)) << error;
        EXPECT_EQ(fs::is_regular_file(out / Quorvel::Env::LocalMediaFolderName / fs::path(picture).filename()), c.agree)
            << "the archive shared carries the picture when agreed";
        EXPECT_EQ(MediaGather::OutsideOfFolder(folder).empty(), c.agree);
        share->Deactivate();
        ui->Step(2);
        if (Quorvel::OpenProject::Current().Root) ASSERT_TRUE(Quorvel::Project::FileManager::Main().CloseProject());
    }
}

} // namespace QvTest
