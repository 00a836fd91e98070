// The executable's --shot command: a picture of what the window would show, without a display.
#include "support/ScratchDataFolder.h"
#include "UiShots.h"

#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace {

int RunQuorvel(const std::string& args) {
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY QUORVEL_LOG_QUIET=1 '" +
                            std::string(QvTest::QuorvelBin()) + "' " + args + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShotCommand, WritesThePictureAtTheAskedSize) {
    const std::string out = QvTest::ShotPath("shot_command.png");
    std::filesystem::remove(out);
    const auto data = QvTest::ScratchFile("qv-shot-data");
    ASSERT_EQ(RunQuorvel("--shot '" + out + "' --size 320x180 --frames 2 --data-dir '" + data.string() + "'"), 0);
    auto image = Engine::Resources::LoadImageFile(out);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 180);
}

TEST(ShotCommand, RefusesBadArguments) {
    EXPECT_EQ(RunQuorvel("--shot"), 2);
    EXPECT_EQ(RunQuorvel("--shot x.png --size 10"), 2);
    EXPECT_EQ(RunQuorvel("--shot x.png --frames 0"), 2);
    EXPECT_EQ(RunQuorvel("--shot /nonexistent-dir/x.png --size 64x64"), 1);
}

} // namespace
