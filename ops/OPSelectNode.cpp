#include "ops/OPSelectNode.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "ops/EditorHooks.h"
#include "project/ProjectHooks.h"

namespace Quorvel::Ops {

OPSelectNode::OPSelectNode(NodePtr node)
    : node_(std::move(node)),
      previous_(OpenProject::Current().Context ? OpenProject::Current().Context->Node : nullptr) {}

std::string OPSelectNode::Info() const { return node_ ? node_->Name : ""; }

void OPSelectNode::Select(const NodePtr& node, bool undo) {
    auto& hooks = EditorHooks::Get();
    Project::ProjectHooks::Get().HideLoading(0.25f);
    if (!OpenProject::Current().Root || !node || !OpenProject::Current().Context) return;
    // A placeholder after a group's children stands for that group.
    NodePtr target = node;
    if (node->Type == Logic::ENode::Dummy && node->Parent) target = node->Parent->shared_from_this();
    const NodePtr previous = OpenProject::Current().Context->Node;
    // The new layer shows the moment the previous one was showing: its time is set before the
    // panels (the time bar's play head among them) show it, and kept when they refuse it.
    const float before = target->LocalTime;
    if (previous && previous != target)
        target->LocalTime = target->ToLocalTime(previous->ToWorldTime(previous->LocalTime, false));
    if (!hooks.SelectInPanels(target, undo)) {
        target->LocalTime = before;
        return;
    }
    OpenProject::Current().Context->Node = target;
    // Another layer, or the root again (as every opening of a project selects it), starts unzoomed.
    if (previous != target || target == OpenProject::Current().Root) hooks.ResetZoomOffset();
    if (const auto& fetch = OpenProject::Current().FetchMgr) fetch->ShowCurrentFrame(target);
}

bool OPSelectNode::Update() {
    Select(node_, undo_);
    return true;
}

bool OPSelectNode::UpdateUndo() {
    Select(previous_ ? previous_ : OpenProject::Current().Root, true);
    return true;
}

bool OPSelectNode::UpdateRedo() {
    Select(node_, true);
    return true;
}

} // namespace Quorvel::Ops
