#pragma once
// The editor shell's one registration step: makes the editor canvas and routes the
// application's, the operations' and playback's editor calls to its panels.
namespace Quorvel::UI {

class EditorShell {
public:
    static void Install();
    // The editor is installed but has not opened yet, or still rebuilds behind its cover.
    static bool Opening();
};

} // namespace Quorvel::UI
