#include "ops/EditorHooks.h"

namespace Quorvel::Ops {

namespace {
using NodePtr = EditorHooks::NodePtr;
EditorHooks MakeDefaults() {
    // The editor installs every hook with its panels; a program without them (a command-line
    // verb, a test) has no panel to refresh, so each stand-in does nothing: a deletion is not
    // refused, a selection has a box.
    EditorHooks h;
    h.ResetUI = [](const std::shared_ptr<Context>&, bool) {};
    h.RefreshText = [] {};
    h.HighlightParams = [](const std::vector<std::shared_ptr<Data::BaseParam>>&) {};
    h.ActivatePropPanel = [](const NodePtr&) {};
    h.ConfirmDeleteNode = [](const NodePtr&) { return true; };
    h.RebuildNodeStrip = [] {};
    h.ReorderBoxes = [](const NodePtr&) {};
    h.SetBoxSiblingIndex = [](const NodePtr&, int) {};
    h.RefreshSubIcon = [](const NodePtr&) {};
    h.RefreshNodeIcons = [](const Logic::NodeBase*) {};
    h.ActivateBoundViewer = [](const NodePtr&) {};
    h.SelectInPanels = [](const NodePtr&, bool) { return true; };
    h.HideImportProgress = [] {};
    h.ResetZoomOffset = [] {};
    return h;
}
} // namespace

EditorHooks& EditorHooks::Get() {
    static EditorHooks hooks = MakeDefaults();
    return hooks;
}

void EditorHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Ops
