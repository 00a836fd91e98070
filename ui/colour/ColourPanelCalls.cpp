/*
 * Connects the colour panels to the editor around them: an edit refreshes the panel's row or the
 * panel itself, the canvas tools or the layer's shown panels, and a drag is passed on to the
 * property list. It keeps no state of its own, so the project, the list and the dispatcher are
 * looked up at each call.
 */
#include "ui/colour/ColourPanelCalls.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "engine/scene/Handle.h"
#include "engine/ui/ScrollRect.h"
#include "model/OpenProject.h"
#include "model/playback/PlaybackServices.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/kit/UIpropEditor.h"

namespace Quorvel::UI {

bool ColourPanelCalls::IsMINI() {
    const auto& context = OpenProject::Current().Context;
    return context && context->IsMINI();
}

void ColourPanelCalls::RefreshRow(UIpropEditor* editor) {
    if (IsMINI() || !editor) return;
    if (UIPropItem* row = editor->PropItem()) row->RefreshText();
    else editor->Refresh(); // a panel shown without a row still follows its data
}

void ColourPanelCalls::RefreshTool() { Logic::PlaybackServices::Get().RefreshTool(-1.0f); }

// The clip chosen in the clip editor stays chosen: a colour panel only shows the layer again.
void ColourPanelCalls::ResetUI() { EditorEvents::RaiseEdited(OpenProject::Current().Context, false); }

void ColourPanelCalls::HandToPropList(EDrag step, Engine::UI::PointerEventData& e) {
    if (IsMINI()) return;
    UIPropContainer* panel = UIPropContainer::Instance();
    // The container, its list and the scroll area can each be missing; the step is then dropped.
    Engine::UI::ScrollRect* scroll = panel && panel->PropList ? panel->PropList->ScrollRect : nullptr;
    if (!scroll) return;
    switch (step) {
    case EDrag::Begin: scroll->OnBeginDrag(e); break;
    case EDrag::Drag: scroll->OnDrag(e); break;
    case EDrag::End: scroll->OnEndDrag(e); break;
    }
}

void ColourPanelCalls::Later(Engine::Component* owner, std::function<void()> action, int frames) {
    Dispatcher* d = Dispatcher::Main();
    if (!d) {
        action();
        return;
    }
    // The handle is asked when the action runs, not when it is queued, so an action that captured
    // a raw `this` is skipped if its owner was destroyed while it waited.
    d->Enqueue(
        [alive = Engine::Handle<Engine::Component>(owner), action = std::move(action)] {
            if (alive.Get()) action();
        },
        frames);
}

} // namespace Quorvel::UI
