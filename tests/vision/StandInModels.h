#pragma once
// Stand-in models written once per test process by StandInModels.py (python3-onnx of the system
// Python) into a temporary app-assets folder: "SAM2/" and "FaceDIY/" as the runtime expects them.
#include "core/Env.h"
#include "support/BuildPaths.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace QvTest {

// Writes the stand-ins into `dir` ("unsupported" as `extra`: the models the runtime must refuse).
inline bool WriteModels(const std::string& dir, const std::string& extra = "") {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    const fs::path script = fs::path(QvTest::ResourceDir()).parent_path() / "tests/vision/StandInModels.py";
    const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + dir + "' " + extra;
    return std::system(cmd.c_str()) == 0;
}

// The app-assets folder of the test's data folder, holding the stand-ins; empty when they could
// not be written.
inline std::string AppAssets() {
    static const bool made = WriteModels(Quorvel::Env::AppAssetsDir());
    return made ? Quorvel::Env::AppAssetsDir() : std::string();
}

} // namespace QvTest
