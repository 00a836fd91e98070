#pragma once
// The editor shell's one registration step: makes the editor canvas and routes the
// application's, the operations' and playback's editor calls to its panels.
#include <memory>

namespace Engine {
class Texture;
}

namespace Quorvel::UI {

class EditorShell {
public:
    static void Install();
    // A picture in the editor's viewport (none: the output target), once the editor has a view.
    static void ShowInViewport(std::shared_ptr<Engine::Texture> picture);
    // The editor is installed but has not opened yet, or still rebuilds behind its cover.
    static bool Opening();
};

} // namespace Quorvel::UI
