#pragma once
// Files dropped onto the window become new layers, as the new-node menu would import them:
// videos, images and audio by their extension, anything else as a file import; while another
// screen shows it takes them first.
#include <functional>
#include <string>

namespace Quorvel::UI {

class DroppedFiles {
public:
    // Listens to the window's drop events.
    static void Install();
    static void Import(const std::string& path);
    // A screen that takes drops itself while it shows (the home screen): true when it took it.
    static std::function<bool(const std::string& path)>& Taker();
};

} // namespace Quorvel::UI
