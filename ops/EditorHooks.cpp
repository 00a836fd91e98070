#include "ops/EditorHooks.h"

#include "engine/log/Log.h"

namespace Quorvel::Ops {

namespace {
using NodePtr = EditorHooks::NodePtr;
EditorHooks MakeDefaults() {
    EditorHooks h;
    h.ResetUI = [](const std::shared_ptr<Context>&, bool) { QV_PENDING("UICanvasApp.ResetUI"); };
    // The property panel installs these with itself; without it there are no rows to refresh.
    h.RefreshText = [] {};
    h.HighlightParams = [](const std::vector<std::shared_ptr<Data::BaseParam>>&) {};
    h.ActivatePropPanel = [](const NodePtr&) {};
    h.ConfirmDeleteNode = [](const NodePtr&) {
        QV_PENDING("UINodeContainer.OPDeleteNode");
        return true;
    };
    h.RebuildNodeStrip = [] { QV_PENDING("UIPropNodeContainer.Activate"); };
    h.ReorderBoxes = [](const NodePtr&) { QV_PENDING("UINodeContainer.OPReorder"); };
    h.SetBoxSiblingIndex = [](const NodePtr&, int) { QV_PENDING("UIPropNode.SetSiblingIndex"); };
    h.RefreshSubIcon = [](const NodePtr&) { QV_PENDING("UIPropNode.RefreshSubIcon"); };
    h.RefreshNodeIcons = [](const Logic::NodeBase*) {
        QV_PENDING("UINodeContainer.FindByNode and UIPropNode.RefreshIconState");
    };
    h.ActivateBoundViewer = [](const NodePtr&) { QV_PENDING("UIBoundViewer.Activate"); };
    h.RefreshTool = [](int) { QV_PENDING("UIViewContainer.RefreshTool"); };
    h.SelectInPanels = [](const NodePtr&, bool) {
        QV_PENDING("UINodeContainer.FindByNode and UINode.OPSelect");
        return true;
    };
    h.ShowLoading = [] { QV_PENDING("UIOverlay.ShowLoading"); };
    h.HideLoading = [](float) { QV_PENDING("UIOverlay.HideLoading"); };
    h.HideImportProgress = [] { QV_PENDING("UIImportProgress.Hide"); };
    h.ViewportCenter = [] { return glm::vec2(0.5f, 0.5f); };
    return h;
}
} // namespace

EditorHooks& EditorHooks::Get() {
    static EditorHooks hooks = MakeDefaults();
    return hooks;
}

void EditorHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Ops
