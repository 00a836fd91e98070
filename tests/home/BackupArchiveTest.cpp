/*
 * Exercises the round trip of a library backup through BackupArchive::Write and
 * BackupArchive::Restore, on data folders that LibraryTest empties before each test. A backup is a
 * zip of inner zips, so its content is checked in two steps: the outer entry names, then each
 * inner archive after the outer one is unpacked. Restore tests either move a written backup out of
 * the cache folder and then change the library, or build archives with MakeZip to control their
 * exact entries. Results are judged by the returned ERestore value together with the files found
 * on disk.
 */
#include "HomeFixture.h"

#include "engine/platform/Platform.h"
#include "project/BackupArchive.h"
#include "project/ProjectArchive.h"

#include <algorithm>

using Quorvel::Env;
using Quorvel::Project::BackupArchive;
using Quorvel::Project::ProjectArchive;

namespace QvTest {
namespace {

// Works on its own copy, so a caller's list keeps its order. Sorting makes the comparisons
// independent of the order in which entries or files are listed.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The entries of an inner archive of a backup, unpacked beside it.
std::vector<std::string> InnerEntries(const std::string& backup, const std::string& inner) {
    // The "x" is a dummy file name: the parent is what counts, a folder such as
    // inner-qv_projects.zip. It is emptied first so that a failed extraction cannot be hidden by
    // an inner zip left from an earlier call.
    const fs::path out = ScratchFile("inner-" + inner + "/x").parent_path();
    fs::remove_all(out);
    std::string error;
    // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void.
    EXPECT_TRUE(ProjectArchive::Extract(backup, out.string(), &error)) << error;
    return Sorted(ProjectArchive::Entries((out / inner).string()));
}

const std::string kG1 = "11111111-0000-4000-8000-000000000001";
const std::string kG2 = "11111111-0000-4000-8000-000000000002";

} // namespace

TEST_F(LibraryTest, BackupHoldsTheProjectsFontsAndTablesAsInnerArchives) {
    AddProject(kG1, "One");
    // A file in a sub-folder shows whether the inner archive keeps the path below the GUID folder.
    WriteText(Projects() / kG1 / "Medias" / "clip.mp4", "v");
    WriteText(fs::path(Env::CustomFontDir()) / "Mine.ttf", "font");
    WriteText(fs::path(Env::LutDir()) / "warm.cube", "lut");

    const std::string backup = BackupArchive::Write();
    // An empty path means that no backup was written, and the checks below would have nothing to
    // read.
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(fs::path(backup).filename(), "qvbackup.zip");
    EXPECT_EQ(fs::path(backup).parent_path(), fs::path(Engine::Platform::TemporaryCachePath()));
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / "qvbackup"));
    // The expected lists are written in sorted order, as the entries go through Sorted. Bytes are
    // compared, so capitals come first: Medias, One.qv, thumb.png.
    EXPECT_EQ(Sorted(ProjectArchive::Entries(backup)),
              (std::vector<std::string>{"custom_fonts.zip", "custom_luts.zip", "qv_projects.zip"}));
    EXPECT_EQ(InnerEntries(backup, "qv_projects.zip"),
              (std::vector<std::string>{kG1 + "/Medias/clip.mp4", kG1 + "/One.qv", kG1 + "/thumb.png"}));
    EXPECT_EQ(InnerEntries(backup, "custom_fonts.zip"), (std::vector<std::string>{"Mine.ttf"}));
    EXPECT_EQ(InnerEntries(backup, "custom_luts.zip"), (std::vector<std::string>{"warm.cube"}));
}

TEST_F(LibraryTest, BackupWithoutFontsOrTablesHoldsOnlyTheProjects) {
    AddProject(kG1, "One");
    // SetUp removed both folders, so the font folder is missing while the table folder exists with
    // nothing in it. Both ways of having nothing to back up are covered at once.
    fs::create_directories(Env::LutDir()); // empty: left out
    const std::string backup = BackupArchive::Write();
    EXPECT_EQ(ProjectArchive::Entries(backup), (std::vector<std::string>{"qv_projects.zip"}));
    // The absent font and table archives count as nothing to do, not as damage.
    EXPECT_EQ(BackupArchive::Restore(backup), BackupArchive::ERestore::Restored);
}

TEST_F(LibraryTest, RestoringTwiceAddsNothingTheSecondTime) {
    AddProject(kG1, "One");
    AddProject(kG2, "Two");
    WriteText(fs::path(Env::CustomFontDir()) / "Mine.ttf", "font from backup");
    const std::string backup = (ScratchFile("kept/qvbackup.zip")).string();
    fs::create_directories(fs::path(backup).parent_path());
    // Moves the backup out of the temporary cache folder, where restoring does its own work.
    // rename creates no folders, hence the line before, and it fails if the two places lie on
    // different file systems.
    fs::rename(BackupArchive::Write(), backup);

    // After the backup: one project goes, one changes, the font changes.
    fs::remove_all(Projects() / kG2);
    // Same path as in the backup but another text, so the check after restoring can tell a kept
    // file from an overwritten one.
    WriteText(Projects() / kG1 / "One.qv", "edited since");
    WriteText(fs::path(Env::CustomFontDir()) / "Mine.ttf", "edited font");

    ASSERT_EQ(BackupArchive::Restore(backup), BackupArchive::ERestore::Restored);
    EXPECT_EQ(ReadText(Projects() / kG1 / "One.qv"), "edited since"); // existing project untouched
    EXPECT_EQ(ReadText(Projects() / kG2 / "Two.qv"), projectText_);   // missing project back
    EXPECT_EQ(ReadText(fs::path(Env::CustomFontDir()) / "Mine.ttf"), "edited font");

    // Collects the paths below the three folders, not the contents; those are compared by the
    // checks above.
    auto listing = [] {
        std::vector<std::string> all;
        for (const fs::path& dir : {Projects(), fs::path(Env::CustomFontDir()), fs::path(Env::LutDir())}) {
            std::error_code ec;
            // With the error_code overloads a missing folder sets ec instead of throwing, and the
            // loop ends without a pass. A failed increment ends it the same way.
            for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                all.push_back(it->path().string());
        }
        return Sorted(all);
    };
    // Taken after the first restore, so it already holds the project that came back.
    const auto once = listing();
    ASSERT_EQ(BackupArchive::Restore(backup), BackupArchive::ERestore::Restored);
    EXPECT_EQ(listing(), once);
    const fs::path temp = Engine::Platform::TemporaryCachePath();
    for (const char* stage :
         {"temp_extracted_backup", "temp_extracted_backup_proj", "temp_extracted_backup_customfonts"})
        EXPECT_FALSE(fs::exists(temp / stage)) << stage;
}

TEST_F(LibraryTest, RestoreTakesOnlyFoldersWithAProjectFileAndRefusesOtherArchives) {
    const fs::path work = ScratchFile("restore-cases/x").parent_path();
    fs::create_directories(work);
    const fs::path inner = work / "qv_projects.zip";
    // Three cases in one archive: a project file directly in its folder, which is taken; one a
    // level deeper, which is not; and a name that climbs out of the folder it is unpacked to,
    // which must leave no file in the places checked below.
    MakeZip(inner, {{kG1 + "/One.qv", projectText_},
                    {kG2 + "/deep/Two.qv", projectText_}, // project file only in a sub-folder
                    {"../escaped.qv", "climbed"}});
    // The bytes of the inner zip become the content of an outer entry. ReadText reads in binary
    // and MakeZip copies by size, so zero bytes survive.
    std::string innerBytes = ReadText(inner);
    const fs::path backup = work / "qvbackup.zip";
    // An entry that is no part of a backup is passed over; the result is still Restored.
    MakeZip(backup, {{"qv_projects.zip", innerBytes}, {"readme.txt", "ignored"}});

    ASSERT_EQ(BackupArchive::Restore(backup.string()), BackupArchive::ERestore::Restored);
    EXPECT_TRUE(fs::exists(Projects() / kG1 / "One.qv"));
    EXPECT_FALSE(fs::exists(Projects() / kG2));
    EXPECT_FALSE(fs::exists(Projects() / "escaped.qv"));
    // If ".." were followed from a staging folder in the cache folder, the file would land here.
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / "escaped.qv"));

    const fs::path other = work / "other.zip";
    MakeZip(other, {{"photo.jpg", "jpeg"}});
    // The two refusals differ: a sound zip without a backup's inner archives is NotABackup, while
    // bytes that are no zip at all are Unreadable.
    EXPECT_EQ(BackupArchive::Restore(other.string()), BackupArchive::ERestore::NotABackup);
    WriteText(work / "broken.zip", "not a zip");
    EXPECT_EQ(BackupArchive::Restore((work / "broken.zip").string()), BackupArchive::ERestore::Unreadable);
}

TEST_F(LibraryTest, ADamagedInnerArchiveIsReportedAndTheReadablePartsStillComeBack) {
    const fs::path work = ScratchFile("restore-damaged/x").parent_path();
    fs::create_directories(work);
    const fs::path fonts = work / "custom_fonts.zip";
    MakeZip(fonts, {{"Mine.ttf", "font"}});
    const fs::path backup = work / "qvbackup.zip";
    // The outer zip is sound and one inner entry is not, which is why the result is Damaged and
    // not Unreadable.
    MakeZip(backup, {{"qv_projects.zip", "cut short, no zip"}, {"custom_fonts.zip", ReadText(fonts)}});

    EXPECT_EQ(BackupArchive::Restore(backup.string()), BackupArchive::ERestore::Damaged);
    EXPECT_EQ(ReadText(fs::path(Env::CustomFontDir()) / "Mine.ttf"), "font");
    // A missing folder and an empty one both count, since neither holds a half-restored project.
    EXPECT_TRUE(!fs::exists(Projects()) || fs::is_empty(Projects())) << "nothing of the unreadable projects archive";
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / "temp_extracted_backup_proj"));

    // Only projects, and those unreadable: nothing came back, and it is still no success.
    MakeZip(backup, {{"qv_projects.zip", "cut short, no zip"}});
    // MakeZip truncates an existing file, so the fonts entry of the first backup is no longer in
    // this one.
    EXPECT_EQ(BackupArchive::Restore(backup.string()), BackupArchive::ERestore::Damaged);
}

TEST_F(LibraryTest, RestoredProjectsKeepTheirDatesAndSoTheirOrder) {
    AddProject(kG1, "Older");
    AddProject(kG2, "Newer");
    WriteText(Projects() / kG1 / "Medias" / "clip.mp4", "video");
    // The two dates lie 29 days apart, so the rounding of the zip format cannot swap them.
    const auto older = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    const auto newer = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // Set after the files are written, which would change the times, and before Write puts them in
    // the archive.
    fs::last_write_time(Projects() / kG1 / "Older.qv", older);
    fs::last_write_time(Projects() / kG2 / "Newer.qv", newer);
    const std::string backup = (ScratchFile("dated/qvbackup.zip")).string();
    fs::create_directories(fs::path(backup).parent_path());
    fs::rename(BackupArchive::Write(), backup);
    fs::remove_all(Projects());

    ASSERT_EQ(BackupArchive::Restore(backup), BackupArchive::ERestore::Restored);
    // The zip format keeps times to two seconds.
    auto near = [](fs::file_time_type a, fs::file_time_type b) {
        // Both differences are tested because either time may be the later one. Three seconds
        // leaves room for a time moved by up to two.
        return a - b < std::chrono::seconds(3) && b - a < std::chrono::seconds(3);
    };
    EXPECT_TRUE(near(fs::last_write_time(Projects() / kG1 / "Older.qv"), older));
    EXPECT_TRUE(near(fs::last_write_time(Projects() / kG2 / "Newer.qv"), newer));
    EXPECT_EQ(ReadText(Projects() / kG1 / "Medias" / "clip.mp4"), "video") << "whole, with its media";
    EXPECT_FALSE(fs::exists(fs::path(Engine::Platform::TemporaryCachePath()) / "temp_extracted_backup_proj"));
}

TEST_F(LibraryTest, DirectoryCopyKeepsExistingFilesAndFailsOnAMissingSource) {
    const fs::path src = ScratchFile("copy/src"), dst = ScratchFile("copy/dst");
    // Both folders lie below "copy", so removing the parent of src clears dst as well.
    fs::remove_all(src.parent_path());
    WriteText(src / "a.txt", "new a");
    WriteText(src / "sub" / "b.txt", "new b");
    WriteText(dst / "a.txt", "old a");
    // A file that is skipped because it exists is no failure, so the copy still reports true.
    EXPECT_TRUE(BackupArchive::DirectoryCopy(src, dst, true));
    EXPECT_EQ(ReadText(dst / "a.txt"), "old a");
    EXPECT_EQ(ReadText(dst / "sub" / "b.txt"), "new b");
    // The destination exists and is filled by now, so the missing source is the one reason to
    // fail.
    EXPECT_FALSE(BackupArchive::DirectoryCopy(src / "missing", dst, true));
    EXPECT_TRUE(log.Contains("Source directory does not exist or could not be found: "));
}

} // namespace QvTest
