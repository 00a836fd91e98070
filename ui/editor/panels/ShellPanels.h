#pragma once
// Installs the hooks through which the application object, the operations and the remote
// settings reach the small shell panels (import progress, campaign banner).
#include <string>

namespace Quorvel::UI {

struct ShellPanels {
    static void Install();
    // Opens the URL map's address for `key` in the system browser (the application's map, else
    // one read for the interface language); false when no page opened.
    static bool OpenURL(const std::string& key);
};

} // namespace Quorvel::UI
