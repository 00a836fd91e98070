// Tests that need more than one process: the executable's own runs, and settings written by one
// process and read by the next.
#include "support/BuildPaths.h"
#include "Spawn.h"

#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Engine;
using QvTest::Spawn;
namespace fs = std::filesystem;

namespace {

std::string scratch(const std::string& name) {
    fs::path dir = fs::path(Platform::PersistentDataPath()) / "process-test";
    fs::create_directories(dir);
    return (dir / name).string();
}

// Environment of a child that has no display, so the executable picks the headless loop itself.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QUORVEL_LOG_QUIET"};

} // namespace

TEST(Executable, HeadlessRunOfSomeFramesExitsCleanly) {
    const std::string dataDir = scratch("data-flag");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"--headless", "--frames", "3"}, 0, "frame loop: headless"},
        {{"--frames", "2"}, 0, "frame loop: headless"}, // no display: headless without asking
        {{"--headless", "--frames", "1", "--data-dir", dataDir, "some/project.qv"}, 0, "data folder: " + dataDir},
        {{"--headless", "--frames", "-1"}, 2, "--frames needs a whole number"},
        {{"--headless", "--frames"}, 2, "--frames needs a whole number"},
        {{"--headless", "--frames", "3x"}, 2, "--frames needs a whole number"},
        {{"--data-dir"}, 2, "--data-dir needs a folder"},
        {{"--no-such-option"}, 2, "unknown option --no-such-option"},
        {{"a.qv", "b.qv", "--frames", "1"}, 2, "more than one project"},
    };
    for (const Case& c : cases) {
        std::string log = scratch("run.log");
        auto child = Spawn(QvTest::QuorvelBin(), c.args, kNoDisplay, log);
        ASSERT_GT(child.pid, 0);
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        EXPECT_EQ(child.Wait(), c.exitCode) << joined << "\n" << child.Output();
        EXPECT_NE(child.Output().find(c.output), std::string::npos) << joined << "\n" << child.Output();
    }
    EXPECT_TRUE(fs::is_directory(dataDir));

    // A display without OpenGL: the window cannot get its context, so the loop runs headless.
    std::vector<std::string> dummyVideo = kNoDisplay;
    dummyVideo.push_back("SDL_VIDEODRIVER=dummy");
    auto child = Spawn(QvTest::QuorvelBin(), {"--frames", "2"}, dummyVideo, scratch("dummy.log"));
    EXPECT_EQ(child.Wait(), 0) << child.Output();
    EXPECT_NE(child.Output().find("running headless"), std::string::npos) << child.Output();
}

// libavfilter and libcurl, with the thirty libraries they bring, are opened at the first audio
// filter and the first request, not by the loader at every start (the loader's own list of what it
// opens says so).
TEST(Executable, StartsAndPlaysWithoutTheAudioFilterAndHttpLibraries) {
    std::vector<std::string> env = kNoDisplay;
    env.push_back("LD_DEBUG=files");
    auto child = Spawn(QvTest::QuorvelBin(), {"--headless", "--frames", "1"}, env, scratch("libraries.log"));
    ASSERT_EQ(child.Wait(), 0) << child.Output();
    EXPECT_NE(child.Output().find("file=libavformat.so"), std::string::npos) << child.Output();
    EXPECT_EQ(child.Output().find("file=libavfilter.so"), std::string::npos);
    EXPECT_EQ(child.Output().find("file=libcurl.so"), std::string::npos);
}

TEST(Executable, InterruptQuitsTheOpenEndedLoopCleanly) {
    std::string log = scratch("sigint.log");
    auto child = Spawn(QvTest::QuorvelBin(), {"--headless"}, kNoDisplay, log);
    ASSERT_GT(child.pid, 0);
    // Wait until the loop runs, then interrupt it.
    for (int i = 0; i < 400 && child.Output().find("frame loop") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(child.pid, SIGINT);
    EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0) << child.Output();
    EXPECT_NE(child.Output().find("quorvel stopped"), std::string::npos);
}

// The writing half of the test below; it does nothing unless started by it.
TEST(PrefsAcrossProcesses, ChildWrites) {
    const char* dir = std::getenv("QUORVEL_TEST_PREFS_CHILD");
    if (!dir) GTEST_SKIP() << "runs only as a child process";
    Platform::SetPersistentDataPath(dir); // the test runner gives every process its own fresh folder
    Prefs::SetInt("count", Prefs::GetInt("count") + 1);
    Prefs::SetString("writer", "child");
    Prefs::SetFloat("ratio", 0.1f);
}

// Writes, then dies without closing anything (as a crash or a kill would end it).
TEST(PrefsAcrossProcesses, ChildWritesAndIsKilled) {
    const char* dir = std::getenv("QUORVEL_TEST_PREFS_KILLED_CHILD");
    if (!dir) GTEST_SKIP() << "runs only as a child process";
    Platform::SetPersistentDataPath(dir);
    Prefs::SetInt("count", 7);
    Prefs::SetString("writer", "killed child");
    raise(SIGKILL);
}

TEST(PrefsAcrossProcesses, ValuesWrittenByAKilledProcessAreKept) {
    if (std::getenv("QUORVEL_TEST_PREFS_KILLED_CHILD")) GTEST_SKIP();
    const std::string dataDir = scratch("killed-data");
    auto child = Spawn("/proc/self/exe", {"--gtest_filter=PrefsAcrossProcesses.ChildWritesAndIsKilled"},
                       {"QUORVEL_TEST_PREFS_KILLED_CHILD=" + dataDir}, scratch("killed-child.log"));
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.Wait(), 128 + SIGKILL) << child.Output();
    Platform::SetPersistentDataPath(dataDir);
    EXPECT_EQ(Prefs::GetInt("count"), 7);
    EXPECT_EQ(Prefs::GetString("writer"), "killed child");
    EXPECT_EQ(Prefs::TakeProblem().kind, Prefs::Problem::Kind::None);
    Platform::SetPersistentDataPath("");
}

TEST(PrefsAcrossProcesses, ValuesWrittenByOneProcessAreReadByTheNext) {
    if (std::getenv("QUORVEL_TEST_PREFS_CHILD")) GTEST_SKIP();
    const std::string dataDir = scratch("shared-data");
    const std::vector<std::string> env = {"QUORVEL_TEST_PREFS_CHILD=" + dataDir};
    for (int run = 0; run < 2; ++run) {
        auto child = Spawn("/proc/self/exe", {"--gtest_filter=PrefsAcrossProcesses.ChildWrites"}, env,
                           scratch("child.log"));
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(child.Wait(), 0) << child.Output();
    }
    Platform::SetPersistentDataPath(dataDir);
    EXPECT_EQ(Prefs::GetInt("count"), 2);
    EXPECT_EQ(Prefs::GetString("writer"), "child");
    EXPECT_EQ(Prefs::GetFloat("ratio"), 0.1f);
    Platform::SetPersistentDataPath("");
}
