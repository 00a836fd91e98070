#pragma once
// The editor shell's one registration function: its object templates, and the dialog, loading
// overlay and theme calls that the application core, the project files, the editing operations,
// playback and the text layers make through their hooks.
namespace Quorvel::UI {

class ShellServices {
public:
    static void Install();
};

} // namespace Quorvel::UI
