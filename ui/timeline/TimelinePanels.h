#pragma once
// Puts the time line panels into the editor: the node strip in the "Node" region, the time bar
// and the clip editor (the "Time" region) in the view's pane, their pooled templates, and the editor hooks through
// which operations, selection and the universal refresh reach them.
#include "engine/ui/UiRect.h"

#include <optional>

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
    // The play head one frame back (-1) or on (1): the time bar's jump where it shows a layer, else
    // the selected layer's time moved by one frame within its span and that frame shown.
    static void JumpFrame(int delta);
    // The play head at `p`, a fraction of the selected layer (a key marker or curve handle let go
    // without a drag): the time bar places it where it shows a layer, else the layer's time moves.
    static void PlacePlayHead(float p, bool centerOn);
    // Edge scrolling of the time bar's axis while a drag runs inside `rect`; none ends it.
    static void EnableTimeBarEdgeScroll(std::optional<Engine::UI::UiRect> rect);
};

} // namespace Quorvel::UI
