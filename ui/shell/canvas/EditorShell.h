#pragma once
// The editor shell's one registration step: makes the editor canvas and routes the
// application's, the operations' and playback's editor calls to its panels.
#include <string>

namespace Quorvel::UI {

class EditorShell {
public:
    static void Install();
    // Draws the editor (when it shows) into the window; false when it does not show.
    static bool Present(int width, int height);
    // Writes what the window shows as a PNG.
    static bool Shot(const std::string& path, int width, int height);
};

} // namespace Quorvel::UI
