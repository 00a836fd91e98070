// What a project file, a name or an archive cannot do to the editor: leave the data folder, keep
// values no parameter allows, be unsavable, repeat a layer, leave temporary files or unpack
// without limit.
#include "ProjectFixture.h"
#include "model/OpenProject.h"

#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/TimeMath.h"
#include "model/params/BaseParam.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>

using namespace QvTest;
namespace fs = std::filesystem;
using Quorvel::Env;
using Quorvel::Project::ProjectArchive;
using Quorvel::Project::ProjectFiles;

namespace {

// Changes the first match only. Missing text is a failure, so a change in how projects are written
// cannot leave a test running on an unaltered file. The ASSERT leaves this helper alone; the
// calling test goes on with the failure recorded.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Checks the byte structure only: the lead byte gives the length and each following byte must look
// like 10xxxxxx. 0xC3 shifted right by 5 is 6, so two bytes are expected, and a name cut right
// after it fails because the second is missing. A stray continuation byte gives length 0 and fails
// too.
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace

class LoadSafetyTest : public ProjectTest {};

TEST_F(LoadSafetyTest, AGuidThatIsNotOneFolderNameGetsANewOne) {
    ASSERT_TRUE(files.SaveProject(false, false));
    const fs::path folder = Folder();
    const std::string guid = Setting().ProjectGUID;
    // Every case edits this first text. Each round ends by saving under a new GUID, so the
    // original GUID would not be found in a later file.
    const std::string saved = ReadFile(ProjectFile());
    // Where "../escaped" would lead when joined to the base folder: a sibling of that folder.
    const fs::path outside = fs::path(Env::ProjectBaseDir()).parent_path() / "escaped";
    struct Case {
        const char* json; // as written in the file
        std::string value;
    };
    // The last case is escaped twice: the C++ literal puts a\\b into the file, which JSON reads as
    // a\b, the value compared below.
    for (const Case& c : {Case{"../escaped", "../escaped"},
                          Case{"/tmp/qv-absolute-guid", "/tmp/qv-absolute-guid"}, // fixed-path-ok: refused
                          Case{"..", ".."}, Case{".", "."}, Case{"a/b", "a/b"}, Case{"a\\\\b", "a\\b"}}) {
        std::string text = saved;
        Replace(text, "\"ProjectGUID\":\"" + guid + "\"", std::string("\"ProjectGUID\":\"") + c.json + "\"");
        std::ofstream(folder / "Holiday.qv", std::ios::trunc) << text;
        ASSERT_TRUE(files.LoadProjectByDir(folder.string())) << c.value;
        LoadFrames();
        const std::string now = Setting().ProjectGUID;
        // The bad value must be replaced, not just refused: the load succeeds, and the save that
        // follows has to land in a folder inside the base folder.
        EXPECT_NE(now, c.value);
        EXPECT_TRUE(ProjectFiles::IsFileName(now)) << now;
        EXPECT_TRUE(ProjectFiles::IsInside(Env::ProjectBaseDir(), Setting().ProjectPath())) << Setting().ProjectPath();
        ASSERT_TRUE(files.SaveProject(false, false));
        EXPECT_TRUE(fs::exists(Folder() / "Holiday.qv"));
    }
    // Checked after all the cases, since it is the saves, not the loads, that would have created
    // these folders.
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists("/tmp/qv-absolute-guid/Holiday.qv")); // fixed-path-ok: never written
    EXPECT_TRUE(log.Contains("project GUID is not a folder name"));
}

TEST_F(LoadSafetyTest, StoredValuesAreHeldToTheirRangesAndTheLongestProject) {
    auto layer = Layer(Quorvel::OpenProject::Current().Root);
    Quorvel::OpenProject::Current().Root->TimeLine->Duration = 6e7f; // would cost gigabytes of playback state
    Quorvel::OpenProject::Current().Root->TimeLine->End = 6e7f;
    layer->TimeLine->Pos = 1e30f;
    // Doubles as a marker: the odd value makes this entry easy to find in the saved text, where it
    // is swapped for 1e300. That is beyond the largest float, about 3.4e38.
    layer->TimeLine->Duration = -5.5f;
    layer->TimeLine->Stretch = 0.0f;
    auto fps = Setting().GetParam("_fps");
    fps->Max = 1e30f; // a file can hold any range: the one this build defines holds
    fps->Value = 1e30f;
    ASSERT_TRUE(files.SaveProject(false, false));
    const fs::path folder = Folder();
    std::string text = ReadFile(ProjectFile());
    // A number too large for a float reads as infinity.
    Replace(text, "\"Duration\":-5.5", "\"Duration\":1e300");
    std::ofstream(ProjectFile(), std::ios::trunc) << text;

    ASSERT_TRUE(files.LoadProjectByDir(folder.string()));
    LoadFrames();
    const float max = Quorvel::Logic::TimeMath::MAX_TIME;
    EXPECT_LE(Quorvel::OpenProject::Current().Root->TimeLine->Duration, max);
    ASSERT_EQ(Quorvel::OpenProject::Current().Root->Children().size(), 1u);
    const auto& line = *Quorvel::OpenProject::Current().Root->Children()[0]->TimeLine;
    // Covers the 1e30 position, the overflowing duration and the zero stretch set above, and the
    // fields that may be derived from them. The two checks after the loop add that duration must
    // be positive and stretch not zero.
    for (float v : {line.Pos, line.Start, line.End, line.Duration, line.Stretch}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LE(std::fabs(v), max);
    }
    EXPECT_GT(line.Duration, 0.0f);
    EXPECT_NE(line.Stretch, 0.0f);
    const auto readFps = Setting().GetParam("_fps");
    // The stored maximum of 1e30 is dropped for the built-in 60 and the value is held to that. If
    // the stored range were believed, 1e30 would pass as a legal frame rate.
    EXPECT_FLOAT_EQ(readFps->Max, 60.0f);
    EXPECT_FLOAT_EQ(readFps->Value, 60.0f);
    // Frame rates no export can use come back within the project's range.
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string again = ReadFile(ProjectFile());
    // Relies on the writer putting Value directly before Name. Should that order change, nothing
    // matches and the ASSERT_NE in the loop reports it.
    const std::regex fpsValue("\"Value\":[-+0-9.eE]+,\"Name\":\"_fps\"");
    // Two values below the range and two above; the last also overflows a float. Each must come
    // back between 10 and 60.
    for (const char* bad : {"0", "-5", "1e30", "1e300"}) {
        const std::string text = std::regex_replace(again, fpsValue,
                                                    std::string("\"Value\":") + bad + ",\"Name\":\"_fps\"");
        ASSERT_NE(text, again) << bad;
        std::ofstream(ProjectFile(), std::ios::trunc) << text;
        ASSERT_TRUE(files.LoadProjectByDir(folder.string())) << bad;
        LoadFrames();
        const float v = Setting().GetParam("_fps")->Value;
        EXPECT_TRUE(v >= 10.0f && v <= 60.0f) << bad << " read as " << v;
    }
    for (const auto& p : Quorvel::OpenProject::Current().Root->GetAllParams(true)) {
        EXPECT_TRUE(std::isfinite(p->Value) && std::isfinite(p->Min) && std::isfinite(p->Max)) << p->Name;
        // Only parameters with Clamp set promise to stay between Min and Max; the others just have
        // to be finite.
        if (p->Clamp) {
            EXPECT_GE(p->Value, p->Min) << p->Name;
            EXPECT_LE(p->Value, p->Max) << p->Name;
        }
    }
}

TEST_F(LoadSafetyTest, ALongProjectNameIsShortenedToAFileNameThatSaves) {
    std::string name;
    // Two-byte characters, so that a cut at a byte limit can fall inside one. With the "x" the
    // name is 301 bytes long.
    for (int i = 0; i < 150; ++i) name += "\xC3\xA9"; // 300 bytes of "é"
    Setting().ProjectName = name + "x";
    ASSERT_TRUE(files.SaveProject(false, false));
    const fs::path file = ProjectFiles::FindProjectFile(Folder());
    ASSERT_FALSE(file.empty());
    const std::string fileName = file.filename().string();
    EXPECT_LE(fileName.size(), ProjectFiles::kMaxFileNameBytes);
    EXPECT_EQ(file.extension(), ".qv");
    EXPECT_TRUE(ValidUtf8(fileName)) << fileName;
    EXPECT_EQ(Setting().ProjectName, name + "x"); // the name itself is kept
    // A second save replaces that file rather than adding one.
    ASSERT_TRUE(files.SaveProject(true, false));
    int projectFiles = 0;
    // The comparison adds 1 for each .qv file and 0 for anything else.
    for (const auto& e : fs::directory_iterator(Folder())) projectFiles += e.path().extension() == ".qv";
    EXPECT_EQ(projectFiles, 1);

    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    // The extension is kept and the stem gives way. With a limit of 8, ".mp4" takes 4 bytes and
    // leaves "abcd". With 6, ".qv" leaves 3 bytes, which would split the é, so it goes whole and
    // the result has only 5. The second literal is in two pieces because "cd" would otherwise be
    // read as more hex digits.
    for (const Case& c : {Case{"abcdef.mp4", 8, "abcd.mp4"},
                          Case{"ab\xC3\xA9"
                               "cd.qv",
                               6, "ab.qv"},
                          Case{"short.qv", 241, "short.qv"}, Case{"noext", 3, "noe"}})
        EXPECT_EQ(ProjectFiles::FitFileName(c.in, c.max), c.out) << c.in;
}

TEST_F(LoadSafetyTest, ALayerTwiceInTheTreeIsRefusedThenKeptOnce) {
    auto g = Group(Quorvel::OpenProject::Current().Root);
    auto layer = Layer(g);
    g->ChildList->push_back(layer); // the same layer listed twice
    auto other = Layer(Quorvel::OpenProject::Current().Root);
    // Walked plainly, the tree now has seven entries: the group twice, its layer four times and
    // the other layer once.
    other->ChildList->push_back(g); // and its group inside another layer too
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    ASSERT_TRUE(files.CloseProject(false));

    // The first attempt fails and logs the repeat; a second attempt with the same GUID opens the
    // project with the repeats removed. The order of the two calls is what is tested.
    EXPECT_FALSE(files.LoadProjectByDir(guid));
    EXPECT_TRUE(log.Contains("is in the tree twice"));
    ASSERT_TRUE(files.LoadProjectByDir(guid));
    LoadFrames();
    ASSERT_TRUE(Quorvel::OpenProject::Current().Root);
    std::vector<std::shared_ptr<Node>> all;
    Quorvel::OpenProject::Current().Root->GetAllChildren(all);
    std::set<const Node*> distinct;
    for (const auto& n : all) distinct.insert(n.get());
    // Compares pointers, so a node reached by two paths would make the list longer than the set.
    EXPECT_EQ(all.size(), distinct.size());
    EXPECT_EQ(all.size(), 3u); // the group, its layer and the other layer, each once
}

TEST_F(LoadSafetyTest, StrayTemporaryFilesGoAtOpenAndStayOutOfArchives) {
    ASSERT_TRUE(files.SaveProject(false, false));
    const fs::path folder = Folder();
    // Names ending in ".tmp" and digits, directly in the project folder. The two files below each
    // miss one of these conditions and must survive.
    for (const char* stray : {"Holiday.qv.tmp1234567", "thumb.png.tmp42", "backup.tmp9"})
        std::ofstream(folder / stray) << "half written";
    fs::create_directories(folder / Env::LocalMediaFolderName);
    std::ofstream(folder / Env::LocalMediaFolderName / "clip.tmp1") << "a user's file"; // not ours
    std::ofstream(folder / "notes.tmpx") << "kept";

    TempDir out;
    const fs::path zip = out.Path() / "share.zip";
    // Exported before the project is opened, because opening deletes the strays and would leave
    // nothing for the archive to skip.
    ASSERT_TRUE(files.ExportArchive(folder.string(), zip.string()));
    for (const auto& name : ProjectArchive::Entries(zip.string())) EXPECT_FALSE(ProjectFiles::IsTempName(name)) << name;

    ASSERT_TRUE(files.LoadProjectByDir(folder.string()));
    LoadFrames();
    for (const char* stray : {"Holiday.qv.tmp1234567", "thumb.png.tmp42", "backup.tmp9"})
        EXPECT_FALSE(fs::exists(folder / stray)) << stray;
    EXPECT_TRUE(fs::exists(folder / Env::LocalMediaFolderName / "clip.tmp1"));
    EXPECT_TRUE(fs::exists(folder / "notes.tmpx"));
    EXPECT_TRUE(fs::exists(folder / "Holiday.qv"));
}

TEST(ProjectArchiveLimits, AnArchiveThatUnpacksBeyondTheLimitIsRefused) {
    TempDir dir;
    const fs::path zip = dir.Path() / "bomb.zip";
    {
        int err = 0;
        zip_t* z = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_TRUE(z);
        const size_t size = 100u << 20; // 100 MiB of zeros pack to about 100 KiB
        void* zeros = calloc(size, 1);
        // The final 1 hands the buffer to libzip, which releases it with free(), hence calloc and
        // no free here. The data is read only in zip_close, so the buffer must live until then.
        zip_source_t* src = zip_source_buffer(z, zeros, size, 1);
        ASSERT_GE(zip_file_add(z, "Medias/zeros.bin", src, 0), 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    // Shows that the archive itself is under 1 MiB, so the refusal must come from the unpacked
    // size.
    ASSERT_LT(fs::file_size(zip), 1u << 20);
    const fs::path target = dir.Path() / "out";
    std::string error;
    EXPECT_FALSE(ProjectArchive::Extract(zip.string(), target.string(), &error));
    EXPECT_NE(error.find("archive unpacks to more than"), std::string::npos) << error;
    // A refusal must not leave the oversized entry behind, not even in part.
    EXPECT_FALSE(fs::exists(target / "Medias" / "zeros.bin"));
}
