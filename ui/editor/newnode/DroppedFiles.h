#pragma once
// Files dropped onto the window become what the menus would make of them: videos, pictures and
// sounds new media layers (copied into the project), 3D models the model import, a .cube the
// look-up-table import on the selected layer; anything else is named in a notice. While another
// screen shows it takes them first; while a dialog or menu is open a drop is refused with a word.
#include <functional>
#include <string>

namespace Quorvel::UI {

class DroppedFiles {
public:
    // Listens to the window's drop events.
    static void Install();
    // One dropped file, as the window's drop hands it on.
    static void Take(const std::string& path);
    static void Import(const std::string& path);
    // A screen that takes drops itself while it shows (the home screen): true when it took it.
    static std::function<bool(const std::string& path)>& Taker();

private:
    static void ImportCube(const std::string& path);
};

} // namespace Quorvel::UI
