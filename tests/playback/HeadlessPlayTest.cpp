// The executable plays a saved project headless: `quorvel --headless --frames N FOLDER`.
#include "support/BuildPaths.h"
#include "PlaybackFixture.h"

#include "core/TempDir.h"
#include "engine/Spawn.h"
#include "model/nodes/draw/NodeFill.h"
#include "project/FileManager.h"

#include <fstream>
#include <map>
#include <regex>
#include <thread>

namespace QvTest {
namespace {

// Runs the built executable as a child process on a project saved by the test process, then judges
// it by its exit code, its output and the files it leaves. SaveProject must come first, since the
// child knows the project only from disk. Run starts the child on a data folder of its own, and
// Wait must return before the output or files are checked. The expected numbers follow from the
// saved project: one second at 30 fps is 30 frames, and each 320 x 180 RGB frame takes 172,800
// bytes.
class HeadlessPlayTest : public PlaybackTestBase {
protected:
    // Saves a project of two fill layers over one second, previewed at 25 %, and returns its
    // folder.
    std::string SaveProject() {
        // Both layers end at one second: the first spans 0 to 1, the second starts at 0.5 and
        // lasts 1.0 - 0.5 = 0.5. The preview's length, and so the 30 frames expected later,
        // depends on that shared end.
        for (float pos : {0.0f, 0.5f}) {
            auto fill = Node::New<Quorvel::Logic::NodeFill>(Quorvel::Logic::NodeFill::kSolidColor,
                                                            Quorvel::Data::Color(pos, 0.5f, 1.0f, 1.0f));
            fill->TimeLine->Pos = pos;
            fill->TimeLine->Duration = fill->TimeLine->End = 1.0f - pos;
            root->AddChild(fill);
        }
        auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
        setting->ProjectName = "Headless";
        // Has to be set before the save, because the child takes its preview size from the project
        // file.
        SetSetting("_preview_resolution", 2.0f);
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, so they don't compile
        // in a function that returns a string.
        EXPECT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
        return setting->ProjectPath();
    }
    QvTest::Child Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> all{"--headless", "--data-dir", childData.Str()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<std::string> environment{"QUORVEL_LOG_QUIET", "DISPLAY", "WAYLAND_DISPLAY"};
        environment.insert(environment.end(), env.begin(), env.end());
        return QvTest::Spawn(QvTest::QuorvelBin(), all, environment, (childData.Path() / "run.log").string());
    }
    // gtest builds a new fixture object for each test, so no test sees another's cache file,
    // library or log.
    TempDir childData;
};

TEST_F(HeadlessPlayTest, PlaysASavedProjectIntoTheFrameCache) {
    const std::string folder = SaveProject();
    // Asks for ten frames more than the project has; the 30 expected below shows that playing
    // stops at the project's end.
    auto child = Run({"--frames", "40", folder});
    ASSERT_EQ(child.Wait(std::chrono::seconds(60)), 0) << child.Output();
    const std::string out = child.Output();
    EXPECT_NE(out.find("project opened: " + folder), std::string::npos) << out;
    EXPECT_NE(out.find("preview: 30 frames at 30 fps, 320x180"), std::string::npos) << out;
    // All 30 frames played, each parked in its 320 x 180 x 3 slot.
    EXPECT_NE(out.find("preview: 30 frames played, frame cache 30 frames, 5184000 bytes"), std::string::npos) << out;
    // The path is built from childData because the fixture keeps a cache file of its own open in
    // this process, at TexProxy::FilePath().
    EXPECT_FALSE(std::filesystem::exists(childData.Path() / TexProxy::FileName)) << "deleted at quit";
}

// What a headless run only plays, it reads where it lies: the folder (outside the run's data
// folder) is left as it was, nothing is copied into the run's library, and no one hears the
// sound, so the audio device stays closed (SDL's disk driver would write the played sound).
TEST_F(HeadlessPlayTest, APlayedProjectIsReadWhereItLiesAndNothingIsWrittenOrSounded) {
    const std::string folder = SaveProject();
    std::map<std::string, std::string> before;
    // Maps file name to content, so an added, removed or changed file makes the maps differ,
    // whatever order the directory is listed in.
    for (const auto& e : std::filesystem::directory_iterator(folder)) before[e.path().filename()] = ReadFile(e.path());
    const std::filesystem::path sound = childData.Path() / "sound.raw";
    auto child = Run({"--frames", "12", folder}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()});
    ASSERT_EQ(child.Wait(std::chrono::seconds(60)), 0) << child.Output();
    const std::string out = child.Output();
    EXPECT_NE(out.find("project opened: " + folder), std::string::npos) << out;
    EXPECT_NE(out.find("preview: 12 frames played"), std::string::npos) << out;
    EXPECT_EQ(out.find("copy in it"), std::string::npos) << out;
    std::map<std::string, std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(folder)) after[e.path().filename()] = ReadFile(e.path());
    EXPECT_EQ(after, before) << "the project's folder is as it was";
    std::error_code ec;
    // With an error code the iterator doesn't throw when the folder is missing; it equals the end,
    // the loop runs zero times and the check passes.
    for (const auto& e : std::filesystem::directory_iterator(childData.Path() / "Projects", ec))
        EXPECT_FALSE(std::filesystem::exists(e.path() / "Headless.qv")) << "copied into the library: " << e.path();
    EXPECT_FALSE(std::filesystem::exists(sound)) << "the audio device was opened";
}

TEST_F(HeadlessPlayTest, FramesCountPlayedFrames) {
    const std::string folder = SaveProject();
    auto child = Run({"--frames", "12", folder});
    ASSERT_EQ(child.Wait(std::chrono::seconds(60)), 0) << child.Output();
    std::smatch m;
    // The matches in m point into this string, so it must be a named variable that outlives them.
    const std::string out = child.Output();
    ASSERT_TRUE(
        std::regex_search(out, m, std::regex("preview: (\\d+) frames played, frame cache (\\d+) frames, (\\d+) bytes")))
        << out;
    // Taken out now because the second search below overwrites m.
    const int played = std::stoi(m[1]), cached = std::stoi(m[2]);
    EXPECT_GT(played, 0);
    EXPECT_EQ(played, 12) << "--frames counts played frames";
    EXPECT_GE(cached, played);
    // 320 x 180 x 3 = 172,800 bytes a frame, so 12 cached frames make 2,073,600.
    EXPECT_EQ(std::stoll(m[3]), static_cast<long long>(cached) * 172800);
    // The rate the frames were played at follows.
    ASSERT_TRUE(std::regex_search(out, m, std::regex("frame cache \\d+ frames, \\d+ bytes, ([0-9.]+) fps\n"))) << out;
    EXPECT_GT(std::stod(m[1]), 0.0);
}

TEST_F(HeadlessPlayTest, AMissingProjectIsReportedAndANewOneStarts) {
    // Nothing creates this path. The run must still exit with 0, and its 300 frames, not 30, show
    // that a new project is playing.
    auto child = Run({"--frames", "3", (childData.Path() / "no-such-project").string()});
    ASSERT_EQ(child.Wait(std::chrono::seconds(60)), 0) << child.Output();
    const std::string out = child.Output();
    EXPECT_NE(out.find("cannot open project: "), std::string::npos) << out;
    EXPECT_NE(out.find("preview: 300 frames at 30 fps"), std::string::npos) << out;
}

TEST_F(HeadlessPlayTest, OpensTheProjectFileThatWasNamed) {
    const std::string folder = SaveProject();
    // A newer project file beside it, at 20 frames a second.
    std::ifstream in(std::filesystem::path(folder) / "Headless.qv", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const std::string other = std::regex_replace(text, std::regex("\"Value\":[0-9.]+,\"Name\":\"_fps\""),
                                                 "\"Value\":20,\"Name\":\"_fps\"");
    // The pattern needs the value directly before the name, without spaces. If the saved format
    // changes, nothing is replaced and the test stops here, not at a puzzling frame rate later.
    ASSERT_NE(other, text);
    // Gives the second file a later modification time, so a child that picked the newest file
    // would report 20 fps in the first run.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before a child starts.
    std::ofstream(std::filesystem::path(folder) / "Newer.qv", std::ios::binary) << other;

    auto child = Run({"--frames", "3", (std::filesystem::path(folder) / "Headless.qv").string()});
    ASSERT_EQ(child.Wait(std::chrono::seconds(60)), 0) << child.Output();
    EXPECT_NE(child.Output().find("preview: 30 frames at 30 fps"), std::string::npos) << child.Output();
    // The same second of layers at 20 fps gives 20 frames, which shows that the edited rate was
    // read from this file.
    auto newer = Run({"--frames", "3", (std::filesystem::path(folder) / "Newer.qv").string()});
    ASSERT_EQ(newer.Wait(std::chrono::seconds(60)), 0) << newer.Output();
    EXPECT_NE(newer.Output().find("preview: 20 frames at 20 fps"), std::string::npos) << newer.Output();
}

} // namespace
} // namespace QvTest
