#pragma once
// What every colour panel calls around an edit: the MINI check, the prop row's text refresh (which
// refreshes the panel), the canvas tools, re-showing the panels, and handing a drag that starts
// off the panel's handles to the property list so the panel scrolls.
#include "engine/ui/EventHandlers.h"

#include <functional>

namespace Engine {
class Component;
}

namespace Quorvel::UI {

class UIpropEditor;

struct ColourPanelCalls {
    static bool IsMINI();
    // The editor's row refreshes its texts (and so the editor); nothing without a row or in MINI.
    static void RefreshRow(UIpropEditor* editor);
    static void RefreshTool();
    static void ResetUI();
    // A drag on a panel that is not the panel's own: the property list scrolls with it.
    enum class EDrag { Begin, Drag, End };
    static void HandToPropList(EDrag step, Engine::UI::PointerEventData& e);
    // Runs `action` `frames` frames later while `owner` lives (at once without the main dispatcher),
    // for work that waits for the layout to settle.
    static void Later(Engine::Component* owner, std::function<void()> action, int frames);
};

} // namespace Quorvel::UI
