/*
 * Puts a whole layer arrangement on the project root; do, undo and redo differ only in which
 * stored tree they hand to Apply.
 */
#include "ops/OPLayerManager.h"

#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/EditorHooks.h"
#include "ops/OPSelectNode.h"

namespace Quorvel::Ops {

OPLayerManager::OPLayerManager(NodePtr selected, LayerTree oriData, LayerTree newData)
    : selected_(std::move(selected)), ori_(std::move(oriData)), new_(std::move(newData)) {}

void OPLayerManager::Apply(const LayerTree& data) {
    data.To(OpenProject::Current().Root);
    auto& hooks = EditorHooks::Get();
    hooks.RebuildNodeStrip();
    hooks.ResetUI(Context, true);
    // Run directly on the stack and not queued, so the selection change makes no history entry of
    // its own. Without a stored layer the root is selected.
    OPSelectNode select(selected_ ? selected_ : OpenProject::Current().Root);
    select.SetUndo(true);
    select.Update();
}

bool OPLayerManager::Update() {
    Apply(new_);
    return true;
}

bool OPLayerManager::UpdateUndo() {
    Apply(ori_);
    return true;
}

bool OPLayerManager::UpdateRedo() {
    Apply(new_);
    return true;
}

void OPLayerManager::Release(bool) {
    DestroyIfUnlinked(ori_.AllNodes());
    DestroyIfUnlinked(new_.AllNodes());
}

} // namespace Quorvel::Ops
