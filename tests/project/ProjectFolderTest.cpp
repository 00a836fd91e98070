// A project saves into the folder it was read from, and never into another project's: folders
// copied by hand or restored under another name, folders outside the library, links, and
// project files named otherwise than their project.
#include "ProjectFixture.h"

#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "project/ProjectFiles.h"
#include "project/ProjectLibrary.h"
#include "support/ScratchDataFolder.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace QvTest;
namespace fs = std::filesystem;
using Quorvel::Env;
using Quorvel::Project::MediaRef;
using Quorvel::Project::ProjectFiles;

namespace {

// The names of the entries directly inside a folder.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
}

int ProjectFileCount(const fs::path& folder) {
    int n = 0;
    for (const std::string& name : Entries(folder)) n += fs::path(name).extension() == ".qv";
    return n;
}

} // namespace

class ProjectFolderTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        Quorvel::Project::ProjectHooks::Get().ShowInfo = [this](const std::string& title, const std::string&) {
            notices.push_back(title);
        };
        AddFile(static_cast<int>(MediaRef::Kind::Image), "/elsewhere/photo.png");
        ASSERT_TRUE(files.SaveProject(false, false));
        original = Folder();
        originalText = ReadFile(ProjectFile());
        guid = Setting().ProjectGUID;
    }
    // Opens `dir`, makes an edit and goes home, as a person would.
    void OpenEditAndClose(const fs::path& dir, const std::string& file = "") {
        ASSERT_TRUE(files.LoadProjectByDir(dir.string(), Quorvel::Project::ELoadMode::LoadProject, file));
        LoadFrames();
        opened = Folder();
        Quorvel::OpenProject::Current().Root->Name = "edited";
        ASSERT_TRUE(files.CloseProject(true));
    }
    // The project that was there first is as it was: its file, no backup, nothing added.
    void ExpectOriginalUntouched() {
        EXPECT_EQ(ReadFile(original / "Holiday.qv"), originalText);
        EXPECT_FALSE(fs::exists(original / Env::BackupFileName));
        EXPECT_EQ(ProjectFileCount(original), 1);
    }
    bool Told(const std::string& title) const {
        return std::find(notices.begin(), notices.end(), title) != notices.end();
    }

    fs::path original, opened;
    std::string originalText, guid;
    std::vector<std::string> notices;
};

TEST_F(ProjectFolderTest, AFolderWhoseNameIsNotItsFilesGuidSavesIntoItselfUnderItsOwnGuid) {
    struct Case {
        const char* what;
        std::string folderName;
    };
    for (const Case& c : {Case{"copied by hand", guid + " copy"},
                          Case{"restored under another name", "0b7a3c1e-1111-4222-8333-944455556666"}}) {
        SCOPED_TRACE(c.what);
        const fs::path copy = fs::path(Env::ProjectBaseDir()) / c.folderName;
        fs::remove_all(copy);
        std::string error;
        ASSERT_TRUE(ProjectFiles::CopyFolder(original, copy, &error)) << error;
        notices.clear();
        OpenEditAndClose(copy);
        EXPECT_EQ(opened, copy);
        EXPECT_TRUE(Told("_info_project_own_folder_title"));
        ExpectOriginalUntouched();
        const std::string saved = ReadFile(copy / "Holiday.qv");
        EXPECT_NE(saved.find("\"edited\""), std::string::npos);
        EXPECT_NE(saved.find("\"ProjectGUID\":\"" + c.folderName + "\""), std::string::npos);

        // Opened and left again without an edit: its own now, nothing more is said.
        notices.clear();
        ASSERT_TRUE(files.LoadProjectByDir(copy.string()));
        LoadFrames();
        EXPECT_FALSE(Told("_info_project_own_folder_title"));
        ASSERT_TRUE(files.CloseProject(true));
        ExpectOriginalUntouched();
    }
}

TEST_F(ProjectFolderTest, OpeningAndQuittingWithoutAnEditStillLeavesTheOtherProjectAlone) {
    const fs::path copy = fs::path(Env::ProjectBaseDir()) / "hand copy";
    std::string error;
    ASSERT_TRUE(ProjectFiles::CopyFolder(original, copy, &error)) << error;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(files.LoadProjectByDir(copy.string()));
        LoadFrames();
        ASSERT_TRUE(files.CloseProject(true));
    }
    ExpectOriginalUntouched();
    EXPECT_NE(ReadFile(copy / "Holiday.qv").find("\"ProjectGUID\":\"hand copy\""), std::string::npos);
}

TEST_F(ProjectFolderTest, AFolderOutsideTheLibraryOpensAsACopyInIt) {
    // A folder of the person's own, beside other things, holding a project file named otherwise
    // than its project and carrying the GUID of a project of the library.
    const fs::path outside = ScratchFile("downloads/x").parent_path();
    fs::create_directories(outside / Env::LocalMediaFolderName);
    std::ofstream(outside / Env::LocalMediaFolderName / "clip.png") << "x";
    std::ofstream(outside / "notes.txt") << "not the project's";
    std::string text = originalText;
    Replace(text, "/elsewhere/photo.png", (outside / Env::LocalMediaFolderName / "clip.png").string());
    std::ofstream(outside / "Other name.qv") << text;
    std::ofstream(outside / "Unrelated.qv") << originalText;
    const auto before = Entries(outside);

    OpenEditAndClose(outside, "Other name.qv");
    EXPECT_TRUE(Told("_info_project_copied_in_title"));
    EXPECT_EQ(opened.parent_path(), fs::path(Env::ProjectBaseDir()));
    EXPECT_NE(opened.filename().string(), guid);
    ExpectOriginalUntouched();
    EXPECT_EQ(Entries(outside), before); // nothing written where it came from
    // Only what is the project's came in: its one file, under the file's name, and its media.
    EXPECT_EQ(ProjectFileCount(opened), 1);
    EXPECT_FALSE(fs::exists(opened / "notes.txt"));
    const std::string saved = ReadFile(opened / "Other name.qv");
    EXPECT_NE(saved.find("\"ProjectGUID\":\"" + opened.filename().string() + "\""), std::string::npos);
    EXPECT_NE(saved.find((opened / Env::LocalMediaFolderName / "clip.png").string()), std::string::npos);
    EXPECT_TRUE(fs::exists(opened / Env::LocalMediaFolderName / "clip.png"));
}

// An outside folder opened again, its project file unchanged, opens the copy the first open
// made, with the change saved there, and adds nothing to the library; MINI mode too, without a
// word. A project file changed outside since gives a copy of its own, and the first copy stays
// as it was left.
TEST_F(ProjectFolderTest, AnOutsideFolderOpenedAgainOpensItsCopyWithTheChangesMadeThere) {
    using Quorvel::Project::ELoadMode;
    struct Case {
        const char* name;
        ELoadMode mode;
        bool told;
    } cases[] = {{"editor", ELoadMode::LoadProject, true}, {"mini", ELoadMode::CreateMini, false}};
    auto libraryFolders = [] { return Entries(Env::ProjectBaseDir()).size(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path outside = ScratchFile(std::string("outside-") + c.name + "/x").parent_path();
        std::ofstream(outside / "Holiday.qv") << originalText;
        auto open = [&] {
            notices.clear();
            EXPECT_TRUE(files.LoadProjectByDir(outside.string(), c.mode));
            LoadFrames();
            return Folder();
        };
        const size_t before = libraryFolders();
        const fs::path first = open();
        EXPECT_NE(first.parent_path(), outside.parent_path());
        EXPECT_EQ(Told("_info_project_copied_in_title"), c.told);
        Quorvel::OpenProject::Current().Root->Name = "edited";
        ASSERT_TRUE(files.SaveProject(false, false));
        ASSERT_TRUE(files.CloseProject(true));

        const fs::path second = open();
        EXPECT_EQ(second, first) << "the copy made the first time";
        EXPECT_EQ(Quorvel::OpenProject::Current().Root->Name, "edited");
        EXPECT_EQ(Told("_info_project_copy_reused_title"), c.told);
        EXPECT_FALSE(Told("_info_project_copied_in_title"));
        ASSERT_TRUE(files.CloseProject(true));
        EXPECT_EQ(libraryFolders(), before + 1);

        std::ofstream(outside / "Holiday.qv", std::ios::app) << "\n";
        const fs::path third = open();
        EXPECT_NE(third, first) << "a file changed since is copied again";
        EXPECT_EQ(Told("_info_project_copied_in_title"), c.told);
        ASSERT_TRUE(files.CloseProject(true));
        EXPECT_EQ(libraryFolders(), before + 2);
        EXPECT_EQ(ProjectFileCount(first), 1);
        std::string kept;
        for (const std::string& name : Entries(first))
            if (fs::path(name).extension() == ".qv") kept = ReadFile(first / name);
        EXPECT_NE(kept.find("\"edited\""), std::string::npos) << "the first copy keeps its change";
        EXPECT_EQ(ReadFile(outside / "Holiday.qv"), originalText + "\n") << "nothing written outside";
    }
}

TEST_F(ProjectFolderTest, AProjectFileNamedOtherwiseSavesIntoItselfNotOverItsNeighbour) {
    // A second file in the folder (a copy named by hand) whose project bears the first one's name.
    std::ofstream(original / "Holiday again.qv") << originalText;
    OpenEditAndClose(original, "Holiday again.qv");
    EXPECT_EQ(ReadFile(original / "Holiday.qv"), originalText);
    EXPECT_NE(ReadFile(original / "Holiday again.qv").find("\"edited\""), std::string::npos);
    EXPECT_EQ(ProjectFileCount(original), 2);
}

TEST_F(ProjectFolderTest, ALinkedFolderOrProjectFileIsNeverWrittenThroughOrReadFromOutside) {
    // A folder of the library that is a link to one outside: copied in, the outside untouched.
    const fs::path target = ScratchFile("linked/x").parent_path();
    std::ofstream(target / "Holiday.qv") << originalText;
    const fs::path link = fs::path(Env::ProjectBaseDir()) / "linked";
    fs::create_directory_symlink(target, link);
    OpenEditAndClose(link);
    EXPECT_TRUE(Told("_info_project_copied_in_title"));
    EXPECT_NE(opened, link);
    EXPECT_FALSE(fs::is_symlink(opened));
    EXPECT_EQ(Entries(target), std::set<std::string>{"Holiday.qv"});
    EXPECT_EQ(ReadFile(target / "Holiday.qv"), originalText);
    ExpectOriginalUntouched();

    // A project file that is a link to a file outside is no project file.
    const fs::path folder = fs::path(Env::ProjectBaseDir()) / "only-a-link";
    fs::create_directories(folder);
    fs::create_symlink(target / "Holiday.qv", folder / "Holiday.qv");
    EXPECT_TRUE(ProjectFiles::FindProjectFile(folder).empty());
    EXPECT_FALSE(files.LoadProjectByDir(folder.string()));
    EXPECT_FALSE(files.LoadProjectByDir(folder.string(), Quorvel::Project::ELoadMode::LoadProject, "Holiday.qv"));
    EXPECT_TRUE(Quorvel::Project::ProjectLibrary::ListProjectFiles().size() >= 1);
    for (const std::string& f : Quorvel::Project::ProjectLibrary::ListProjectFiles())
        EXPECT_NE(fs::path(f).parent_path(), folder);
}

TEST_F(ProjectFolderTest, TheTemplatePlayersReadOfACopiedFolderCarriesTheFoldersGuid) {
    const fs::path copy = fs::path(Env::ProjectBaseDir()) / "copy for the player";
    std::string error;
    ASSERT_TRUE(ProjectFiles::CopyFolder(original, copy, &error)) << error;
    auto root = files.LoadRootByDir(copy.string());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath(), copy.string());
    root->Destroy();
}

// A run that only plays (a headless render) reads a project where it lies, outside the library
// or in it, and writes nothing there: no copy into the library, no mark of the open, no save. A
// project from outside finds its media beside it, and its folder is the one it was read from,
// not the library's project of the same GUID.
TEST_F(ProjectFolderTest, ARunThatOnlyPlaysReadsTheProjectWhereItLiesAndWritesNothing) {
    const fs::path outside = ScratchFile("downloads/x").parent_path();
    fs::create_directories(outside / Env::LocalMediaFolderName);
    const fs::path clip = outside / Env::LocalMediaFolderName / "clip.png";
    std::ofstream(clip) << "x";
    // Stored where the project was made, on another machine: found beside the file.
    std::string text = originalText;
    Replace(text, "/elsewhere/photo.png", "/home/someone/made/" + std::string(Env::LocalMediaFolderName) + "/clip.png");
    std::ofstream(outside / "Other name.qv") << text;
    // The editor's mark of an open that did not finish, in both folders: neither heeded nor taken.
    std::ofstream(outside / Env::CrashCheckFileName) << "";
    std::ofstream(original / Env::CrashCheckFileName) << "";

    struct Case {
        const char* what;
        fs::path folder;
        std::string file, media;
    };
    struct PlayOnly {
        ~PlayOnly() { Quorvel::Project::FileManager::Main().SetPlayOnly(false); }
    } playOnly;
    ASSERT_TRUE(Setting().GetParam("_preview_resolution"));
    const float resolution = Setting().GetParam("_preview_resolution")->Value;
    files.SetPlayOnly(true);
    const auto library = Entries(Env::ProjectBaseDir());
    for (const Case& c : {Case{"outside, with a library project's GUID", outside, "Other name.qv", clip.string()},
                          Case{"in the library", original, "Holiday.qv", "/elsewhere/photo.png"}}) {
        SCOPED_TRACE(c.what);
        const auto before = Entries(c.folder);
        const std::string bytes = ReadFile(c.folder / c.file);
        notices.clear();
        ASSERT_TRUE(files.LoadProjectByDir(c.folder.string(), Quorvel::Project::ELoadMode::LoadProject, c.file));
        LoadFrames();
        EXPECT_EQ(Folder(), c.folder);
        EXPECT_NE(Text().find(c.media), std::string::npos) << Text();
        ASSERT_TRUE(Setting().GetParam("_preview_resolution"));
        EXPECT_EQ(Setting().GetParam("_preview_resolution")->Value, resolution) << "not opened lighter";
        EXPECT_FALSE(Told("_info_project_copied_in_title"));
        Quorvel::OpenProject::Current().Root->Name = "edited";
        EXPECT_FALSE(files.SaveProject(true, false));
        EXPECT_EQ(Entries(c.folder), before);
        EXPECT_EQ(ReadFile(c.folder / c.file), bytes);
        EXPECT_EQ(Entries(Env::ProjectBaseDir()), library) << "nothing copied in";
    }
    fs::remove(original / Env::CrashCheckFileName);
    ExpectOriginalUntouched();

    // The editor's manager copies the outside folder in again.
    files.SetPlayOnly(false);
    OpenEditAndClose(outside, "Other name.qv");
    EXPECT_EQ(opened.parent_path(), fs::path(Env::ProjectBaseDir()));
    EXPECT_TRUE(Told("_info_project_copied_in_title"));
}
