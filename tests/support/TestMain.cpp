// Every test process runs against a fresh temporary data folder, never the user's, with every
// folder's types registered as the program registers them.
#include "app/Registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("quorvel-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    setenv("QUORVEL_DATA_DIR", dir.c_str(), 1);
    setenv("QUORVEL_LOG_QUIET", "1", 0);
    Quorvel::RegisterAll();
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
