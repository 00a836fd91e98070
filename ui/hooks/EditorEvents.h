#pragma once
// The editor-wide events the panels follow: a layer selected, and the project edited. The
// operations call one hook each (Ops::EditorHooks SelectInPanels and ResetUI); Install turns those
// calls into these events, a panel that edited the project itself raises Edited (RaiseEdited), and every panel that
// follows one connects to it (through Follow, so an installer run again replaces its listener instead of adding a
// second). Below them, what a panel asks of the editor root, which answers (nothing answers without a
// root). Main thread only.
#include "engine/ui/UiEvent.h"

#include <memory>
#include <string>

namespace Quorvel {
class Context;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

struct EditorEvents {
    using NodePtr = std::shared_ptr<Logic::Node>;
    using ContextPtr = std::shared_ptr<Context>;

    // A layer selected (undo: by an undo or a redo): each panel shows it.
    Engine::UI::UiEvent<const NodePtr&, bool> Selected;
    // After an edit: the context the panels show again, and whether the clip editor's own
    // selection resets.
    Engine::UI::UiEvent<const ContextPtr&, bool> Edited;
    // A clip newly chosen in the clip editor, before the editor records it as its selection: the
    // status bar names it and a parameter editor open for another layer closes.
    Engine::UI::UiEvent<const NodePtr&> ClipChosen;
    // The editor about to lay itself out (init: for a project just opened or made): a screen
    // shown in its place, the home screen, closes first.
    Engine::UI::UiEvent<bool> Opening;

    // Asked of the root. The status bar names a layer, or a parameter being edited (its path and
    // the editor's title).
    Engine::UI::UiEvent<const NodePtr&> StatusShowsNode;
    Engine::UI::UiEvent<const std::string&, const std::string&> StatusShowsParam;
    // The tutorial tip of this step, when the person has not seen it.
    Engine::UI::UiEvent<int> TutorialAsked;
    // A panel changed its height: the regions are placed again a frame later.
    Engine::UI::UiEvent<> PanelResized;
    // The time bar scrolled or zoomed: the property panel's key strips follow.
    Engine::UI::UiEvent<> TimeBarScrolled;
    // The time line opened on a layer, its shown time changed, the play head came onto a bookmark
    // (true) or left it: the tool bar's time and bookmark button follow.
    Engine::UI::UiEvent<> TimeLineOpened;
    Engine::UI::UiEvent<> TimeLineMoved;
    Engine::UI::UiEvent<bool> BookmarkHovered;
    // The view entered (true) or left full screen: the line masks and the regions follow.
    Engine::UI::UiEvent<bool> FullScreenChanged;

    static EditorEvents& Get();
    // Connects `listener` to `event` in the place of the one connected under the same `slot`.
    template <typename Event, typename Listener>
    static void Follow(Event& event, int& slot, Listener listener) {
        if (slot) event.RemoveListener(slot);
        slot = event.AddListener(std::move(listener));
    }
    // Raises the events from the operations' hooks. The node strip, where there is one, installs a
    // selection that may refuse a layer before raising Selected itself.
    static void Install();
    // Edited, for `context` as ShownAfterEdit has it: what the operations' ResetUI raises, and what
    // a panel that changed the project without an operation raises itself.
    static void RaiseEdited(const ContextPtr& context, bool resetSelectTimeNode);
    // The context an edit shows: the one it started with, or, when it selected another layer on
    // its way (a new layer, a delete, a reorder), that selection.
    static ContextPtr ShownAfterEdit(const ContextPtr& context);
};

} // namespace Quorvel::UI
