#pragma once
// The home screen's one installation: its templates, the canvas with the library and the
// settings page, the release-notes and notice panels, and the calls the application object, the
// project files, the remote settings and the editor make into them through their hooks.
namespace Quorvel::UI {

class HomeServices {
public:
    // After the editor shell's installation (the home screen wraps its editor activation).
    static void Install();
    // The home screen is shown and laid out (its start cover gone).
    static bool Ready();
};

} // namespace Quorvel::UI
