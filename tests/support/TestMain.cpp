// Every test process runs against a fresh temporary data folder, never the user's, with every
// folder's types registered as the program registers them.
#include "app/Registration.h"
#include "tests/support/ScratchDataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    QvTest::ScratchDataFolder data("quorvel-test-");
    setenv("QUORVEL_LOG_QUIET", "1", 0);
    Quorvel::RegisterAll();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
