#pragma once
// Puts the time line panels into the editor: the node strip in the "Node" region, the time bar
// and the clip editor in the "Time" region, their pooled templates, and the editor hooks through
// which operations, selection and the universal refresh reach them.
namespace Engine {
class SceneObject;
}

namespace Quorvel::UI {

class TimelinePanels {
public:
    // The row and box templates and the hooks; after the editor shell's own hooks.
    static void Install();
    static void BuildNodeStrip(Engine::SceneObject* region, float leftInset);
    static void BuildTimePanels(Engine::SceneObject* region);
    // A project opened in the editor: the strip shows its tree; on desktop a project with
    // layers opens with the clip editor.
    static void OnProjectOpened();
};

} // namespace Quorvel::UI
