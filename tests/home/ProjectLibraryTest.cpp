/*
 * Checks the project library against real folders on disk: listing, reading facts, tagging,
 * sorting, renaming, deleting, and packing to and from archives. A project is a folder directly
 * inside the projects folder with a .qv file directly in it, and the tests build such folders with
 * AddProject and WriteText. Most then call a ProjectLibrary function and look at both its result
 * and the files left behind, since a refused call must also leave the disk as it was. Sorting
 * alone works on records made in memory.
 */
#include "HomeFixture.h"

#include "engine/platform/Platform.h"
#include "project/ProjectArchive.h"

#include <algorithm>
#include <cstdio>

using Quorvel::ESortMethod;
using Quorvel::ESortType;
using Quorvel::Project::ProjectArchive;
using Quorvel::Project::ProjectLibrary;
using Quorvel::Project::ProjetFileInfo;

namespace QvTest {
namespace {

// Keeps the order of the infos, so the result can be compared with an expected sort order.
std::vector<std::string> Names(const std::vector<ProjetFileInfo>& infos) {
    std::vector<std::string> names;
    for (const auto& i : infos) names.push_back(i.Name);
    return names;
}

// Takes its argument by value, so the caller's list keeps its own order.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST_F(LibraryTest, ListsOnlyProjectFilesDirectlyInsideAChildFolder) {
    const fs::path a = AddProject(Guid(1), "Alpha");
    WriteText(Projects() / "stray.qv", projectText_);                     // directly in the projects folder
    WriteText(Projects() / Guid(2) / "deep" / "Nested.qv", projectText_); // one folder too deep
    WriteText(Projects() / Guid(3) / "notes.txt", "no project here");
    // The link leads to a folder with a valid project file, so following it would list Alpha
    // twice.
    fs::create_directory_symlink(a, Projects() / "link-to-alpha");

    EXPECT_EQ(ProjectLibrary::ListProjectFiles(), (std::vector<std::string>{(a / "Alpha.qv").string()}));
}

TEST_F(LibraryTest, ReadsTheFactsOfAFolder) {
    const fs::path dir = AddProject(Guid(1), "Beach", 0, "", true);
    WriteText(dir / "Medias" / "clip.mp4", std::string(1000, 'v'));
    WriteText(dir / "Medias" / "sub" / "deeper.mp4", std::string(5000, 'x')); // not counted
    WriteText(dir / "Models" / "cube.obj", std::string(200, 'o'));

    const ProjetFileInfo info = ProjectLibrary::GetProjectInfo(dir.string());
    EXPECT_EQ(info.Name, "Beach");
    EXPECT_EQ(info.QVPath, (dir / "Beach.qv").string());
    EXPECT_TRUE(info.MINI);
    EXPECT_EQ(info.GUID(), Guid(1));
    // The sum is the project file plus the 1000 and 200 bytes lying directly in Medias and Models.
    // The 5000 bytes one folder deeper are left out.
    EXPECT_EQ(info.Size, static_cast<std::int64_t>(projectText_.size() + 1000 + 200));

    // This folder was never made; the answer is an info with an empty QVPath, not a failure.
    const ProjetFileInfo empty = ProjectLibrary::GetProjectInfo((Projects() / Guid(9)).string());
    EXPECT_TRUE(empty.QVPath.empty());
    EXPECT_FALSE(empty.MINI);
}

TEST_F(LibraryTest, GroupsFoldersByTheirExactTagText) {
    AddProject(Guid(1), "A", 0, "Travel");
    AddProject(Guid(2), "B", 0, "travel");
    AddProject(Guid(3), "C", 0, "Travel");
    AddProject(Guid(4), "D", 0, "");
    std::vector<std::string> files;
    // No file named x.qv exists in these folders. Only the folder part of each path matters for
    // finding its tag.
    for (int i = 1; i <= 4; ++i) files.push_back((Projects() / Guid(i) / "x.qv").string());

    const auto tags = ProjectLibrary::GetTagedFiles(files);
    // Four folders give two tags: "Travel" and "travel" differ by case and stay apart, and D's
    // empty tag makes no group.
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].first, "Travel");
    EXPECT_EQ(tags[0].second,
              (std::vector<std::string>{(Projects() / Guid(1)).string(), (Projects() / Guid(3)).string()}));
    EXPECT_EQ(tags[1].first, "travel");

    // Setting an empty tag empties the file, which drops the folder from every tag.
    ASSERT_TRUE(ProjectLibrary::SetTag((Projects() / Guid(1)).string(), ""));
    EXPECT_EQ(ProjectLibrary::MyTag((Projects() / Guid(1)).string()), "");
    // "Travel" held folders 1 and 3, so one is left after the first was cleared.
    EXPECT_EQ(ProjectLibrary::GetTagedFiles(files)[0].second.size(), 1u);
    // A tag is only written into a project folder.
    EXPECT_FALSE(ProjectLibrary::SetTag(Projects().string(), "x"));
    EXPECT_FALSE(fs::exists(Projects() / "tag.txt"));
}

TEST_F(LibraryTest, SortsByTimeNameAndSizeBothWays) {
    std::vector<ProjetFileInfo> infos;
    // Read once, so the rows differ by exactly their ages. A larger age means an older file: beta
    // at 10 s is the newest, Alpha at 30 s the oldest.
    const auto now = fs::file_time_type::clock::now();
    struct Row {
        const char* name;
        int age;
        std::int64_t size;
    } rows[] = {{"beta", 10, 300}, {"Alpha", 30, 100}, {"Gamma", 20, 200}};
    for (const Row& r : rows) {
        ProjetFileInfo i;
        i.Name = r.name;
        i.LastModifiedTime = now - std::chrono::seconds(r.age);
        i.Size = r.size;
        infos.push_back(i);
    }
    struct Case {
        ESortType type;
        ESortMethod method;
        std::vector<std::string> order;
    } cases[] = {
        {ESortType::Time, ESortMethod::Descending, {"beta", "Gamma", "Alpha"}},
        {ESortType::Time, ESortMethod::Ascending, {"Alpha", "Gamma", "beta"}},
        {ESortType::Size, ESortMethod::Descending, {"beta", "Gamma", "Alpha"}},
        {ESortType::Size, ESortMethod::Ascending, {"Alpha", "Gamma", "beta"}},
        {ESortType::Name, ESortMethod::Ascending, {"Alpha", "beta", "Gamma"}},
        {ESortType::Name, ESortMethod::Descending, {"Gamma", "beta", "Alpha"}},
    };
    // The name rows show that case is ignored: a plain byte comparison would put "Gamma" before
    // "beta", because capitals come first.
    for (const Case& c : cases) {
        // Each case sorts a fresh copy, so no result depends on the order the case before left.
        auto sorted = infos;
        ProjectLibrary::Sort(sorted, c.type, c.method);
        EXPECT_EQ(Names(sorted), c.order) << static_cast<int>(c.type) << "/" << static_cast<int>(c.method);
    }
}

TEST_F(LibraryTest, RenameMovesTheProjectFileWithinItsFolderOnly) {
    const fs::path dir = AddProject(Guid(1), "Old");
    // A second project file in the same folder, there to be collided with.
    WriteText(dir / "Taken.qv", "other");
    // Older: the folder opens with, and its tile shows, "Old".
    fs::last_write_time(dir / "Taken.qv", fs::file_time_type::clock::now() - std::chrono::hours(1));
    ProjetFileInfo info = ProjectLibrary::GetProjectInfo(dir.string());

    struct Case {
        const char* name;
        bool renamed;
    } cases[] = {
        {"", false},     {"Taken", false},     {"../Escaped", false}, {"a/b", false},           {"..", false},
        {"x\\y", false}, {"bad\nname", false}, {"tab\there", false},  {"gnp.\u202Eexe", false}, {"New Name", true},
    };
    // The one accepted name comes last because it moves Old.qv, which the refused names before it
    // need in place. Refused are empty and taken names, path separators, "..", control characters,
    // and U+202E, which reverses the display of what follows, so the name would read differently
    // from what it is.
    for (const Case& c : cases) {
        // Rename gets a copy, so each row starts from the info of "Old".
        ProjetFileInfo copy = info;
        EXPECT_EQ(ProjectLibrary::Rename(copy, c.name), c.renamed) << c.name;
    }
    EXPECT_TRUE(fs::exists(dir / "New Name.qv"));
    EXPECT_NE(ReadText(dir / "New Name.qv").find("\"ProjectName\":\"New Name\""), std::string::npos)
        << "the project's name follows its file, so a save writes the renamed file";
    EXPECT_FALSE(fs::exists(dir / "Old.qv"));
    // The refused rename onto "Taken" must not have overwritten the file already there.
    EXPECT_EQ(ReadText(dir / "Taken.qv"), "other");
    // This is where "../Escaped" would have landed, one folder above the project's own.
    EXPECT_FALSE(fs::exists(Projects() / "Escaped.qv"));
    EXPECT_TRUE(log.Contains("invalid renaming:../Escaped"));
}

TEST_F(LibraryTest, DeleteRemovesOnlyThatProjectsFolder) {
    const fs::path a = AddProject(Guid(1), "A");
    const fs::path b = AddProject(Guid(2), "B");
    WriteText(a / "Medias" / "clip.mp4", "v");

    EXPECT_TRUE(ProjectLibrary::Delete(ProjectLibrary::GetProjectInfo(a.string())));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b / "B.qv"));

    // A folder that is not directly inside the projects folder is never deleted.
    ProjetFileInfo bad;
    // Each path is the projects folder itself, something above it, or empty. Guid(2)/".." looks
    // like a child but leads back to the projects folder, so deleting it would take every project
    // along.
    for (const fs::path& p : {Projects(), Projects() / Guid(2) / "..", Projects().parent_path(), fs::path("")}) {
        bad.Dir = p.string();
        EXPECT_FALSE(ProjectLibrary::Delete(bad)) << p;
    }
    // Project B sits inside several of those paths, so its survival shows that nothing was
    // removed.
    EXPECT_TRUE(fs::exists(b / "B.qv"));
    EXPECT_TRUE(log.Contains("deleting failed:"));
}

TEST_F(LibraryTest, ArchiveExportHoldsTheFolderContentsAndImportsAsANewProject) {
    const fs::path dir = AddProject(Guid(1), "Trip", 0, "Travel");
    WriteText(dir / "Medias" / "clip.mp4", "video");
    WriteText(dir / "Output" / "Trip.mp4", "exported video");
    const ProjetFileInfo info = ProjectLibrary::GetProjectInfo(dir.string());

    const std::string zip = ProjectLibrary::ExportArchive(info);
    ASSERT_FALSE(zip.empty());
    EXPECT_EQ(fs::path(zip).filename(), "Trip.zip");
    EXPECT_EQ(fs::path(zip).parent_path().filename(), "QV_Exported_Projects");
    // Sorted, because the order inside the archive does not matter here. The names start at the
    // folder's contents, without the folder itself, and Output/Trip.mp4 is left out.
    EXPECT_EQ(Sorted(ProjectArchive::Entries(zip)),
              (std::vector<std::string>{"Medias/clip.mp4", "Trip.qv", "tag.txt", "thumb.png"}));
    EXPECT_EQ(ReadText(dir / "Output" / "Trip.mp4"), "exported video") << "the exported video stays";

    // Starts as true, so the false below can only have been written by the import.
    bool mini = true;
    const std::string imported = ProjectLibrary::ImportArchive(zip, &mini);
    ASSERT_FALSE(imported.empty());
    EXPECT_FALSE(mini);
    EXPECT_TRUE(ProjectLibrary::IsProjectFolder(imported));
    // The import gets a folder name of its own, so it sits beside the original and does not
    // replace it.
    EXPECT_NE(fs::path(imported).filename(), Guid(1));
    EXPECT_EQ(ReadText(fs::path(imported) / "Medias" / "clip.mp4"), "video");
    EXPECT_EQ(ProjectLibrary::ListProjectFiles().size(), 2u);
}

TEST_F(LibraryTest, ImportOfAnArchiveClimbingOutWritesNothingOutsideTheNewFolder) {
    const fs::path zip = Projects().parent_path() / "scratch" / "slip.zip";
    fs::create_directories(zip.parent_path());
    const fs::path absolute = Projects().parent_path() / "scratch" / "absolute.txt";
    // "../x" climbs one folder. "Medias/../../../y" goes down one and up three, ending two above
    // the start. The fourth entry is a full path. The project file and ok.txt are ordinary and
    // have to arrive.
    MakeZip(zip, {{"Trip.qv", projectText_},
                  {"../x", "climbed"},
                  {"Medias/../../../y", "climbed"},
                  {absolute.string(), "absolute"},
                  {"Medias/ok.txt", "fine"}});

    const std::string imported = ProjectLibrary::ImportArchive(zip.string());
    // Bad entries are left out one by one; they do not make the whole import fail.
    ASSERT_FALSE(imported.empty());
    EXPECT_EQ(ReadText(fs::path(imported) / "Medias" / "ok.txt"), "fine");
    const fs::path temp = Engine::Platform::TemporaryCachePath();
    // The places where the entries would land if unpacked under the temporary folder or under the
    // projects folder, so the check holds wherever the unpacking happens.
    for (const fs::path& p : {temp / "x", temp.parent_path() / "x", Projects() / "x", Projects().parent_path() / "y",
                              fs::path(imported).parent_path() / "x", absolute})
        EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(log.Contains("unsafe archive entry refused, left out: ../x"));
    EXPECT_TRUE(log.Contains("left out: " + absolute.string()));
}

} // namespace QvTest
