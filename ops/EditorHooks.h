#pragma once
// The editor panels that the operations call (the preview below them they call directly,
// model/playback/Playback.h). Each hook carries the name of the real call
// (UIPropContainer.RefreshText, UICanvasApp.ResetUI, ...); the editor installs them all, and
// without it each does nothing, so every operation runs headless.
#include <functional>
#include <memory>
#include <vector>


namespace Quorvel {
class Context;
}
namespace Quorvel::Logic {
class Node;
class NodeBase;
} // namespace Quorvel::Logic
namespace Quorvel::Data {
class BaseParam;
class NData;
} // namespace Quorvel::Data

namespace Quorvel::Ops {

struct EditorHooks {
    using NodePtr = std::shared_ptr<Logic::Node>;

    // UICanvasApp.ResetUI(context, full): re-shows every panel for a context after an edit.
    std::function<void(const std::shared_ptr<Context>&, bool)> ResetUI;
    // UIPropContainer.RefreshText / HighlightParams / Activate(node, none, false).
    std::function<void()> RefreshText;
    std::function<void(const std::vector<std::shared_ptr<Data::BaseParam>>&)> HighlightParams;
    std::function<void(const NodePtr&)> ActivatePropPanel;
    // UINodeContainer.OPDeleteNode: false refuses the deletion.
    std::function<bool(const NodePtr&)> ConfirmDeleteNode;
    // UIPropNodeContainer.Activate: rebuilds the whole node strip.
    std::function<void()> RebuildNodeStrip;
    // UINodeContainer.OPReorder(parent): rebuilds one parent's boxes.
    std::function<void(const NodePtr&)> ReorderBoxes;
    // The node strip box of a layer gets a sibling index within its parent's box.
    std::function<void(const NodePtr&, int)> SetBoxSiblingIndex;
    // UIPropNode.RefreshSubIcon(parent).
    std::function<void(const NodePtr&)> RefreshSubIcon;
    // UINodeContainer.FindByNode(layer) and UIPropNode.RefreshIconState: the status icons of a
    // layer's node strip box (clipping mask, frame blending, prefetch).
    std::function<void(const Logic::NodeBase*)> RefreshNodeIcons;
    // UIBoundViewer.Activate(group); the canvas tool's refresh is the preview's
    // (Logic::PlaybackServices RefreshTool).
    std::function<void(const NodePtr&)> ActivateBoundViewer;
    // The panel side of a selection (property panel, time bar, clip editor, node strip box
    // through UINodeContainer.FindByNode and UINode.OPSelect, status bar, viewport reset).
    // Returns false when the node strip has no box for the layer.
    std::function<bool(const NodePtr&, bool undo)> SelectInPanels;
    // UIImportProgress: hides the media import progress panel.
    std::function<void()> HideImportProgress;
    // UIViewport.ResetZoomOffset: the viewer back to scale 1, centred.
    std::function<void()> ResetZoomOffset;

    static EditorHooks& Get();
    // Back to the stand-ins (tests).
    static void Reset();
};

} // namespace Quorvel::Ops
