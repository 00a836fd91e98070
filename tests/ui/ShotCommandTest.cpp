// The executable's --shot command: a picture of what the window would show, without a display.
#include "support/ScratchDataFolder.h"
#include "UiShots.h"

#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// `args` goes through the shell as it stands, so callers put their paths in single quotes. Both
// display variables are unset, so the run can't lean on the desktop the tests were started from.
int RunQuorvel(const std::string& args) {
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY QUORVEL_LOG_QUIET=1 '" +
                            std::string(QvTest::QuorvelBin()) + "' " + args + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked before
    // a test can compare it. A child ended by a signal reads as -1, which no test here expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShotCommand, WritesThePictureAtTheAskedSize) {
    const std::string out = QvTest::ShotPath("shot_command.png");
    // A picture left by an earlier run would let the size checks pass with nothing written.
    std::filesystem::remove(out);
    const auto data = QvTest::ScratchFile("qv-shot-data");
    ASSERT_EQ(RunQuorvel("--shot '" + out + "' --size 320x180 --frames 2 --data-dir '" + data.string() + "'"), 0);
    auto image = Engine::Resources::LoadImageFile(out);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 180);
}

// The shot's editor has the same shell services as the window's: the theme colours the output,
// and no service the shell supplies is left to its stand-in.
TEST(ShotCommand, HasTheShellServicesOfTheWindow) {
    const std::string out = QvTest::ShotPath("shot_services.png");
    const auto data = QvTest::ScratchFile("qv-shot-services");
    const auto log = QvTest::ScratchFile("qv-shot-services.log");
    // The log variable is unset here, while RunQuorvel sets it: the check below looks for words
    // that must be absent, so a log without its messages would prove nothing. stderr follows
    // stdout into the same file.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QUORVEL_LOG_QUIET '" +
                            std::string(QvTest::QuorvelBin()) + "' --shot '" + out +
                            "' --size 320x180 --frames 2 --data-dir '" + data.string() + "' > '" + log.string() +
                            "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* standIn :
         {"pending: UIStyle.Bkg", "pending: UIDlg", "pending: UIOverlay", "pending: UIStyle.Palette"})
        EXPECT_EQ(text.find(standIn), std::string::npos) << standIn << "\n" << text;
}

TEST(ShotCommand, RefusesBadArguments) {
    // Exit code 2 means the arguments were refused: no path, a size without a height, zero frames.
    // The last case is well formed but its folder doesn't exist, and that failure is told apart by
    // code 1.
    EXPECT_EQ(RunQuorvel("--shot"), 2);
    EXPECT_EQ(RunQuorvel("--shot x.png --size 10"), 2);
    EXPECT_EQ(RunQuorvel("--shot x.png --frames 0"), 2);
    EXPECT_EQ(RunQuorvel("--shot /nonexistent-dir/x.png --size 64x64"), 1);
}

} // namespace
