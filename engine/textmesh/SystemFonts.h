#pragma once
// Font files installed on the system, found by file name under the usual font folders at run time
// (no font configuration service is assumed).
#include <string>

namespace Engine {

// The full path of the first file named `fileName` under /usr/share/fonts, /usr/local/share/fonts
// or ~/.fonts (searched recursively); "" when there is none.
std::string FindSystemFont(const std::string& fileName);

} // namespace Engine
