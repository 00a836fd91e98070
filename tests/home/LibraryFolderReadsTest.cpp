// What the library reads of a project folder it did not write: tag and picture files that are
// pipes, links or huge, folders with several project files, and names used as file names.
#include "HomeScreenFixture.h"

#include "core/Extension.h"

#include "engine/resources/Resources.h"
#include "project/Thumbnail.h"

#include <sys/stat.h>

#include <future>

using Quorvel::Project::ProjectLibrary;
using Quorvel::Project::ProjetFileInfo;
using Quorvel::Project::Thumbnail;

namespace QvTest {
namespace {

// A picture file whose header says `w` x `h` though it holds one pixel (PNG's header sits at a
// fixed place: the size is bytes 16 to 23, big-endian).
std::string PngClaiming(std::uint32_t w, std::uint32_t h) {
    // Starts from a real 1 x 1 picture and overwrites just the two sizes, width in bytes 16 to 19
    // and height in 20 to 23, highest byte first. 10000 is 0x2710, so its four bytes become 00 00
    // 27 10.
    std::string png = Thumbnail::EncodePNG(1, 1, {10, 20, 30, 255});
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>((w >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = static_cast<char>((h >> (24 - 8 * i)) & 0xFF);
    }
    return png;
}

// Runs `read` on a worker and says whether it came back within a few seconds: a read that waits
// on a pipe for ever fails the test instead of hanging it.
template <typename F>
bool ReturnsSoon(F read) {
    // launch::async forces a separate thread; a deferred task would not start, and wait_for would
    // never report it ready. The callers' lambdas write into the callers' locals by reference, so
    // those may be read only after a true result.
    auto done = std::async(std::launch::async, read);
    return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

} // namespace

// Three folders hold a tag file that must not count, next to one plain tag. The list of tagged
// files and the single lookup are both checked, since each could read the file in its own way.
TEST_F(LibraryTest, ATagFileThatIsAPipeALinkOrHugeIsNoTag) {
    const fs::path pipe = AddProject(Guid(1), "Pipe");
    // Opening a pipe for reading normally blocks until someone opens it for writing, and here
    // nobody does.
    ASSERT_EQ(::mkfifo((pipe / "tag.txt").c_str(), 0600), 0);
    const fs::path huge = AddProject(Guid(2), "Huge");
    {
        // The inner block closes the stream, so the text is on file before the size is changed.
        // The file begins with a valid tag, which leaves its size as the reason to refuse it.
        std::ofstream out(huge / "tag.txt", std::ios::binary);
        out << "Travel";
    }
    fs::resize_file(huge / "tag.txt", 2ull << 30); // sparse: 2 GiB on paper, nothing on the disk
    const fs::path link = AddProject(Guid(3), "Link");
    WriteText(Projects().parent_path() / "scratch" / "secret.txt", "Travel");
    // The target holds the same tag as the plain project, so a link that was followed would show
    // up as a second path under "Travel".
    fs::create_symlink(Projects().parent_path() / "scratch" / "secret.txt", link / "tag.txt");
    const fs::path plain = AddProject(Guid(4), "Plain", 0, "Travel");

    ProjectLibrary::TagList tags;
    ASSERT_TRUE(ReturnsSoon([&] { tags = ProjectLibrary::GetTagedFiles(ProjectLibrary::ListProjectFiles()); }));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].first, "Travel");
    EXPECT_EQ(tags[0].second, (std::vector<std::string>{plain.string()}));
    for (const fs::path& dir : {pipe, huge, link}) {
        // Starts as a text no lookup should give, so an empty result must have come from MyTag.
        std::string tag = "unread";
        ASSERT_TRUE(ReturnsSoon([&] { tag = ProjectLibrary::MyTag(dir.string()); })) << dir;
        EXPECT_EQ(tag, "") << dir;
    }
    EXPECT_TRUE(log.Contains("can't read tag file:"));
}

// Each refused file fails in its own way, and the reason text shows which check turned it down,
// not merely that no image came back.
TEST_F(LibraryTest, APictureFileIsReadOnlyWhenItsFileAndItsPixelsAreOfATilesSize) {
    const fs::path dir = Projects().parent_path() / "scratch" / "pictures";
    fs::create_directories(dir);
    // 2 x 2 pixels of 4 bytes make 16 values, all 200, which is the value looked for in the first
    // pixel below.
    WriteText(dir / "saved.png", Thumbnail::EncodePNG(2, 2, std::vector<std::uint8_t>(16, 200)));
    WriteText(dir / "claims-huge.png", PngClaiming(10000, 10000));
    WriteText(dir / "large-file.png", Thumbnail::EncodePNG(1, 1, {1, 2, 3, 255}));
    // The header still says 1 x 1, so the pixel check alone would let this file through; the
    // file's length has to be looked at too.
    fs::resize_file(dir / "large-file.png", 4ull << 30); // sparse
    WriteText(dir / "not-a-picture.png", "text");
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    struct Case {
        const char* file;
        bool read;
        const char* why; // part of the reason given
    } cases[] = {{"saved.png", true, ""},
                 {"claims-huge.png", false, "10000 x 10000 pixels"},
                 {"large-file.png", false, "bytes, more than"},
                 {"not-a-picture.png", false, "not a readable picture"},
                 {"pipe.png", false, "not a regular file"}};
    for (const Case& c : cases) {
        std::string why;
        std::shared_ptr<Engine::PixelImage> image;
        ASSERT_TRUE(ReturnsSoon([&] { image = Thumbnail::Read((dir / c.file).string(), &why); })) << c.file;
        EXPECT_EQ(image != nullptr, c.read) << c.file;
        // The empty reason of "saved.png" is found in any string, so for the picture that reads
        // this check always holds.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.file << ": " << why;
        if (image) EXPECT_EQ(image->pixels[0], 200);
    }
}

// While another project file is left in the folder, deleting removes only the chosen file;
// deleting the last one removes the folder with its media.
TEST_F(LibraryTest, AFolderWithTwoProjectFilesIsOneTileAndDeletingItTakesOnlyItsFile) {
    const fs::path dir = AddProject(Guid(1), "Older", 600);
    WriteText(dir / "Newer.qv", projectText_);
    // Media belong to the folder and not to one project file, so this clip has to outlive the
    // first deletion.
    WriteText(dir / "Medias" / "clip.mp4", "shared");
    AddProject(Guid(2), "Elsewhere");

    // The tile shows the file the folder opens with, however the file system lists them.
    const auto files = ProjectLibrary::ListProjectFiles();
    // Counts the listed files whose parent is this folder: two project files lie in it, but one
    // may be listed.
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [&](const std::string& f) { return fs::path(f).parent_path() == dir; }),
              1);
    ProjetFileInfo info = ProjectLibrary::GetProjectInfo(dir.string());
    EXPECT_EQ(info.Name, "Newer");

    EXPECT_TRUE(ProjectLibrary::Delete(info));
    EXPECT_FALSE(fs::exists(dir / "Newer.qv"));
    EXPECT_TRUE(fs::exists(dir / "Older.qv")) << "the other project of the folder stays";
    EXPECT_EQ(ReadText(dir / "Medias" / "clip.mp4"), "shared");
    // Read again because the earlier info still names the deleted "Newer"; the folder now opens
    // with "Older".
    info = ProjectLibrary::GetProjectInfo(dir.string());
    EXPECT_EQ(info.Name, "Older");
    EXPECT_TRUE(ProjectLibrary::Delete(info));
    EXPECT_FALSE(fs::exists(dir)) << "the last one takes the folder";
    EXPECT_TRUE(fs::exists(Projects() / Guid(2) / "Elsewhere.qv"));
}

// A mark such as U+202E reverses the text after it, so the first name would be displayed as
// "holidayexe.png" though it ends in ".exe". Such marks are dropped, separators become "_",
// leading dots go, and a name with nothing left becomes "_".
TEST_F(LibraryTest, NamesUsedAsFileNamesLoseDirectionMarksAndCopiesAreNumbered) {
    struct Named {
        const char* name;
        const char* file;
    } names[] = {{"holiday\u202Egnp.exe", "holidaygnp.exe"},
                 {"\u2067Trip\u2069 \u200Fone", "Trip one"},
                 {"a/b:c", "a_b_c"},
                 {"..hidden", "hidden"},
                 {"\u202E", "_"}};
    for (const Named& n : names) EXPECT_EQ(ProjectLibrary::FileNameOf(n.name), n.file) << n.name;

    AddProject(Guid(1), "Trial One");
    EXPECT_EQ(ProjectLibrary::FreeName("New"), "New");
    EXPECT_EQ(ProjectLibrary::FreeName("Trial One"), "Trial One (2)");
    // The second argument is the folder being named; its own project does not count as taken, so a
    // project can keep its name.
    EXPECT_EQ(ProjectLibrary::FreeName("Trial One", (Projects() / Guid(1)).string()), "Trial One")
        << "a folder's own name is no other project's";
    AddProject(Guid(2), "Trial One (2)");
    EXPECT_EQ(ProjectLibrary::FreeName("Trial One"), "Trial One (3)");
    // The number at the end is taken off before counting: "Trial One" and "Trial One (2)" are
    // taken, so the result is "Trial One (3)" and not "Trial One (2) (2)".
    EXPECT_EQ(ProjectLibrary::FreeName("Trial One (2)"), "Trial One (3)") << "counted on, not nested";
}

// A refused picture leaves the tile without a texture but with a visible note, while the tile
// beside it shows its picture and keeps the note hidden.
TEST_F(HomeScreenTest, ATilesPictureTooLargeToShowIsSaidOnTheTile) {
    // Both pictures are in place before the screen opens, so the tiles meet them on their first
    // load.
    WriteText(AddProject(Guid(1), "Huge") / "thumb.png", PngClaiming(10000, 10000));
    WriteText(AddProject(Guid(2), "Fine") / "thumb.png", Thumbnail::EncodePNG(1, 1, {1, 2, 3, 255}));
    Open(Quorvel::EHomeMode::PRO);
    Quorvel::UI::UIExplorerItemProject* huge = Tile("Huge");
    Quorvel::UI::UIExplorerItemProject* fine = Tile("Fine");
    ASSERT_TRUE(huge && fine);
    EXPECT_EQ(huge->Preview->texture, nullptr);
    EXPECT_TRUE(huge->PreviewNote->Owner()->ActiveInHierarchy());
    // Compared with the localized text, so the check does not depend on the language the test runs
    // in.
    EXPECT_EQ(huge->PreviewNote->Text(), Quorvel::Extension::LocString("_thumbnail_unreadable"));
    EXPECT_NE(fine->Preview->texture, nullptr);
    EXPECT_FALSE(fine->PreviewNote->Owner()->ActiveInHierarchy());
    EXPECT_TRUE(log.Contains("can't load thumbnail for project:"));
}

} // namespace QvTest
