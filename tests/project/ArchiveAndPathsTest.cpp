/*
 * Checks the two layers that keep project data inside its folder: packing and extracting archives,
 * and the path and file helpers. Archives are made by Pack or, for entries Pack would not produce,
 * by MakeZip with the zip library directly. The path tests feed tables of good and bad paths to
 * the helpers, while the file tests work in temporary folders and look at what is left on disk
 * after success and after failure.
 */
#include "core/TempDir.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using Quorvel::Project::ProjectArchive;
using Quorvel::Project::ProjectFiles;
namespace fs = std::filesystem;

namespace {

// An archive with the given entry names (and contents), written directly with the zip library.
void MakeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries, bool link = false) {
    // The ASSERT checks in this helper end only the helper, so a caller goes on even when the
    // archive could not be built.
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    for (const auto& [name, content] : entries) {
        // The library reads the buffer only when the archive is closed, and the last argument, 1,
        // hands it over to be released with free. It must therefore come from malloc and not point
        // into content. The extra byte avoids a zero-sized allocation for empty content.
        char* copy = static_cast<char*>(malloc(content.size() + 1));
        memcpy(copy, content.data(), content.size());
        zip_source_t* src = zip_source_buffer(z, copy, content.size(), 1);
        const zip_int64_t i = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << name;
        // The upper 16 bits of the attributes hold the Unix mode, and 0120777 marks a symbolic
        // link. The entry's content then serves as the link's target.
        if (link)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    // Closing is what writes the archive to disk, so errors in the sources surface here.
    ASSERT_EQ(zip_close(z), 0);
}

} // namespace

TEST(ProjectArchive, PacksAndExtractsAProjectFolder) {
    // The archive goes into a second folder so that it cannot become part of what is packed.
    TempDir src, out;
    src.Write("Holiday.qv", "{\"a\":1}");
    src.Write("Medias/clip.mp4", std::string(100000, 'v'));
    src.Write("Models/cube/cube.obj", "v 0 0 0");
    const fs::path zip = out.Path() / "share.zip";
    std::string error;
    ASSERT_TRUE(ProjectArchive::Pack(src.Str(), zip.string(), &error)) << error;
    auto names = ProjectArchive::Entries(zip.string());
    std::sort(names.begin(), names.end());
    // Folders get no entries of their own, and names are relative with forward slashes. Sorting
    // keeps the check free of the order in which files were visited.
    EXPECT_EQ(names, (std::vector<std::string>{"Holiday.qv", "Medias/clip.mp4", "Models/cube/cube.obj"}));

    const fs::path target = out.Path() / "unpacked";
    ASSERT_TRUE(ProjectArchive::Extract(zip.string(), target.string(), &error)) << error;
    EXPECT_EQ(ReadFile(target / "Holiday.qv"), "{\"a\":1}");
    EXPECT_EQ(ReadFile(target / "Medias/clip.mp4").size(), 100000u);
    EXPECT_EQ(ReadFile(target / "Models/cube/cube.obj"), "v 0 0 0");

    // Packing a missing folder fails and leaves the earlier archive.
    EXPECT_FALSE(ProjectArchive::Pack((src.Path() / "nope").string(), zip.string(), &error));
    // Three entries are still listed, so the failed Pack neither emptied nor replaced the archive
    // at the same path.
    EXPECT_EQ(ProjectArchive::Entries(zip.string()).size(), 3u);
    EXPECT_FALSE(ProjectArchive::Extract((out.Path() / "missing.zip").string(), target.string(), &error));
    std::ofstream(out.Path() / "fake.zip") << "not a zip";
    EXPECT_FALSE(ProjectArchive::Extract((out.Path() / "fake.zip").string(), target.string(), &error));
}

TEST(ProjectArchive, EntriesLeavingTheTargetAreRefusedAndNothingIsWritten) {
    // Backslashes and drive letters are refused on any platform, since an archive may be opened on
    // another system than the one that made it.
    const char* unsafe[] = {"../evil.txt", "/etc/evil.txt", "a/../../evil.txt", "C:/evil.txt", "a\\..\\evil.txt",
                            "..",          "ok/../.."};
    for (const char* name : unsafe) {
        TempDir dir;
        const fs::path zip = dir.Path() / "bad.zip";
        // The harmless entry comes first. If names were checked one at a time while unpacking,
        // fine.txt would already be on disk when the bad name is met.
        MakeZip(zip, {{"fine.txt", "fine"}, {name, "evil"}});
        // The target lies two levels deep so that "../evil.txt" would land in "out", still within
        // the temporary folder, where the test can look for it.
        const fs::path target = dir.Path() / "out" / "inner";
        std::string error;
        EXPECT_FALSE(ProjectArchive::Extract(zip.string(), target.string(), &error)) << name;
        EXPECT_NE(error.find("unsafe archive entry"), std::string::npos) << name;
        EXPECT_FALSE(fs::exists(target / "fine.txt")) << name;
        EXPECT_FALSE(fs::exists(dir.Path() / "out" / "evil.txt")) << name;
    }
    TempDir dir;
    const fs::path zip = dir.Path() / "link.zip";
    // The name "link" is harmless here; the entry must be refused for being a link.
    MakeZip(zip, {{"link", "/etc/passwd"}}, true);
    std::string error;
    EXPECT_FALSE(ProjectArchive::Extract(zip.string(), (dir.Path() / "out").string(), &error));
}

TEST(ProjectFiles, ContainmentAndSafeNames) {
    TempDir dir;
    const fs::path base = dir.Path() / "proj";
    fs::create_directories(base / "Medias");
    struct Case {
        fs::path path;
        bool inside;
    } cases[] = {
        {base / "Medias" / "a.png", true},
        {base / "Medias" / ".." / "b.png", true},
        {base / "new" / "deep" / "c.png", true},
        {base, false},
        {base / ".." / "proj2" / "x", false},
        {dir.Path() / "projx" / "a", false}, // a sibling whose name starts the same
        {"/etc/passwd", false},
    };
    // Paths need not exist: only Medias was created, yet new/deep/c.png counts as inside. The base
    // folder itself does not.
    for (const auto& c : cases) EXPECT_EQ(ProjectFiles::IsInside(base, c.path), c.inside) << c.path;
    // A link inside that points outside does not count as inside.
    fs::create_directory_symlink(base.parent_path(), base / "link");
    // The link leads to the parent of the base, so the path resolves to a file beside the project
    // although its text starts with the base.
    EXPECT_FALSE(ProjectFiles::IsInside(base, base / "link" / "x"));

    for (const char* ok : {"a", "a/b.png", "Medias/x.mp4", "a..b"}) EXPECT_TRUE(ProjectFiles::IsSafeRelative(ok)) << ok;
    // "a/.." is refused although it does not climb out: it names the base folder itself, as the
    // empty string does.
    for (const char* bad : {"", "/a", "..", "../a", "a/../../b", "a\\b", "C:x", "a/.."})
        EXPECT_FALSE(ProjectFiles::IsSafeRelative(bad)) << bad;
}

TEST(ProjectFiles, RebaseStaysInsideTheProject) {
    const fs::path project = "/data/Projects/NEW";
    struct Case {
        std::string stored, rebased;
    } cases[] = {
        {"/data/Projects/OLD/Medias/clip.mp4", "/data/Projects/NEW/Medias/clip.mp4"},
        {"/phone/storage/Projects/OLD/Models/cube/cube.fbx", "/data/Projects/NEW/Models/cube/cube.fbx"},
        {"/data/Projects/OLD/Sam2/mask_3.png", "/data/Projects/NEW/Sam2/mask_3.png"},
        {"/home/user/Videos/trip.mp4", "/home/user/Videos/trip.mp4"}, // the user's own file
        {"/data/Projects/OLD/Medias/../../../etc/passwd", "/data/Projects/OLD/Medias/../../../etc/passwd"},
        {"/data/Projects/OLD/Medias", "/data/Projects/OLD/Medias"},
        {"", ""},
    };
    // What follows the project's folder is kept and the front is replaced, whatever device it came
    // from: "/phone/storage/Projects/OLD/Models/cube/cube.fbx" keeps "Models/cube/cube.fbx". Paths
    // that climb, or that name only the media folder, come back unchanged.
    for (const auto& c : cases) EXPECT_EQ(ProjectFiles::Rebase(c.stored, project), c.rebased) << c.stored;
}

TEST(ProjectFiles, AtomicWriteKeepsTheOldFileWhenItFails) {
    TempDir dir;
    const fs::path file = dir.Path() / "p.qv";
    ASSERT_TRUE(ProjectFiles::WriteAtomic(file, "first"));
    ASSERT_TRUE(ProjectFiles::WriteAtomic(file, "second"));
    EXPECT_EQ(ReadFile(file), "second");
    // The target is a folder with content: the rename fails, nothing else changes.
    fs::create_directories(dir.Path() / "q.qv" / "x");
    std::string error;
    EXPECT_FALSE(ProjectFiles::WriteAtomic(dir.Path() / "q.qv", "third", &error));
    EXPECT_FALSE(error.empty());
    size_t count = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        ++count;
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "leftover " << e.path();
    }
    // Only p.qv and the folder q.qv may remain: the failed write has to remove its temporary file
    // too.
    EXPECT_EQ(count, 2u);
}

TEST(ProjectFiles, ProjectFileChoiceIsDeterministic) {
    TempDir dir;
    EXPECT_TRUE(ProjectFiles::FindProjectFile(dir.Path()).empty());
    dir.Write("Old.qv", "1");
    dir.Write("notes.txt", "x");
    // Two files written in quick succession could carry the same time, so the older one is set
    // back an hour to make the newest clear.
    fs::last_write_time(dir.Path() / "Old.qv", fs::file_time_type::clock::now() - std::chrono::hours(1));
    dir.Write("New.qv", "2");
    EXPECT_EQ(ProjectFiles::FindProjectFile(dir.Path()).filename(), "New.qv");
    // A preferred name, given without its extension, wins over the newer file.
    EXPECT_EQ(ProjectFiles::FindProjectFile(dir.Path(), "Old").filename(), "Old.qv");
}
