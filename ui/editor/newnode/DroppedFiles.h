#pragma once
// Files dropped onto the window become new layers, as the new-node menu would import them:
// videos, images and audio by their extension, anything else as a file import.
#include <string>

namespace Quorvel::UI {

class DroppedFiles {
public:
    // Listens to the window's drop events.
    static void Install();
    static void Import(const std::string& path);
};

} // namespace Quorvel::UI
