#pragma once
// The help addresses the rows open, from the interface language's URL map.
#include <string>

namespace Quorvel::UI {

struct PropLinks {
    // Opens the address registered under `key` in the system browser (nothing when unknown).
    static void OpenKey(const std::string& key);
    // Opens a page of the product's guide ("super_resolution.html").
    static void OpenGuide(const std::string& page);
};

} // namespace Quorvel::UI
