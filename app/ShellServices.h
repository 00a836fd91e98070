#pragma once
// The editor shell's one registration function: its object templates, and the dialog, loading
// overlay and theme calls that the application core, the project files, the editing operations,
// playback and the text layers make through their hooks.
namespace Quorvel::UI {

class ShellServices {
public:
    static void Install();
    // The loading overlay shows a title (a long task named), for the iOS picking watchdog.
    static bool LoadingHasTitle();
};

} // namespace Quorvel::UI
