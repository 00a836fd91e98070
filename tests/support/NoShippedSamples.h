#pragma once
// For tests that count the projects they make: the program's read-only data becomes an empty
// folder of the test's, so the MINI samples a first start copies into the library stay out.
#include "engine/platform/Platform.h"
#include "project/FileManager.h"

#include <filesystem>

namespace QvTest {

inline void StartWithoutShippedSamples() {
    const auto none = std::filesystem::path(Engine::Platform::PersistentDataPath()) / "readonly-without-samples";
    std::filesystem::create_directories(none);
    Quorvel::Project::FileManager::SetReadOnlyDataDir(none.string());
}

} // namespace QvTest
