#pragma once
// Where the UI tests write the pictures they draw (the build folder's ui-shots/), and a small
// SVG icon made by the test itself.
#include "support/BuildPaths.h"
#include "support/UiShotsAndTaps.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace QvTest {

inline std::string ShotPath(const std::string& name) { return ShotIn("ui-shots", name); }

// A 24 x 24 "plus in a circle" icon in `colour`, written into the test's data folder.
inline std::string PlusIcon(const std::string& colour = "#ffffff") {
    const auto path = std::filesystem::temp_directory_path() / ("qv-ui-plus-" + colour.substr(1) + ".svg");
    std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>"
                           "<circle cx='12' cy='12' r='10' fill='none' stroke='"
                        << colour
                        << "' stroke-width='2'/>"
                           "<path d='M12 7v10M7 12h10' stroke='"
                        << colour << "' stroke-width='2'/></svg>";
    return path.string();
}

} // namespace QvTest
