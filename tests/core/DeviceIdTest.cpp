// The device identifier of the start log and new projects: a keyed hash of the machine id.
#include "TempDir.h"
#include "core/DeviceId.h"

#include <gtest/gtest.h>

#include <regex>

using Quorvel::DeviceId;

// Writes small id files to a temporary folder and checks that the identifier is 32 lowercase hex
// digits, repeats for the same file and differs for another id.
TEST(DeviceId, IsAHashOfTheMachineIdThatHidesIt) {
    TempDir dir;
    const std::string machine = "0123456789abcdef0123456789abcdef";
    dir.Write("machine-id", machine + "\n");
    dir.Write("other-id", "fedcba9876543210fedcba9876543210\n");
    const std::string id = DeviceId::FromMachineIdFile(dir.File("machine-id"));
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_NE(id, machine) << "the machine id itself is never shown";
    EXPECT_EQ(DeviceId::FromMachineIdFile(dir.File("machine-id")), id) << "the same on every start";
    EXPECT_NE(DeviceId::FromMachineIdFile(dir.File("other-id")), id);

    // A file with just a line break and a file that was never written both give an empty string,
    // not a hash of nothing.
    dir.Write("empty-id", "\n");
    EXPECT_EQ(DeviceId::FromMachineIdFile(dir.File("empty-id")), "");
    EXPECT_EQ(DeviceId::FromMachineIdFile(dir.File("missing")), "");
}
