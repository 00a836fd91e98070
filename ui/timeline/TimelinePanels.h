#pragma once
// Puts the time line panels into the editor: the node strip in the "Node" region, the time bar
// and the clip editor (the "Time" region) in the view's pane, their pooled templates, and the editor hooks through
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
    // The time bar and the clip editor, each a region of `pane` placed by the editor's layout.
    static void BuildTimePanels(Engine::SceneObject* pane, Engine::SceneObject*& timeBar,
                                Engine::SceneObject*& clipEditor);
    // A project opened in the editor: the strip shows its tree; on desktop a project with
    // layers opens with the clip editor.
    static void OnProjectOpened();
    // The status icons of every box of the node strip (clipping mask, frame blending, prefetch);
    // nothing without a strip.
    static void RefreshNodeStripIcons();
};

} // namespace Quorvel::UI
