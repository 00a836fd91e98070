/*
 * Passes the operations' selection and reset hooks on to one shared set of events, once Install
 * has run. Edits go through ShownAfterEdit first, so listeners get the layer that is selected now.
 */
#include "ui/hooks/EditorEvents.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "ops/EditorHooks.h"

namespace Quorvel::UI {

EditorEvents& EditorEvents::Get() {
    static EditorEvents events;
    return events;
}

void EditorEvents::Install() {
    auto& hooks = Ops::EditorHooks::Get();
    hooks.SelectInPanels = [](const NodePtr& node, bool undo) {
        Get().Selected.Invoke(node, undo);
        return true;
    };
    hooks.ResetUI = RaiseEdited;
}

void EditorEvents::RaiseEdited(const ContextPtr& context, bool resetSelectTimeNode) {
    Get().Edited.Invoke(ShownAfterEdit(context), resetSelectTimeNode);
}

EditorEvents::ContextPtr EditorEvents::ShownAfterEdit(const ContextPtr& context) {
    const auto live = OpenProject::Current().Context;
    // A null context is returned as it came, so listeners of Edited can receive null.
    if (!context || !live || context == live || context->Node == live->Node) return context;
    // Changes go to a clone, leaving the caller's context on its own layer.
    auto shown = context->Clone();
    shown->Node = live->Node;
    shown->Prop = nullptr; // the new layer's remembered prop
    shown->TimeEditorOpened = live->TimeEditorOpened;
    shown->SelectedTimeEditorNode = live->SelectedTimeEditorNode;
    return shown;
}

} // namespace Quorvel::UI
