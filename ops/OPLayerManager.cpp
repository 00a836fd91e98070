#include "ops/OPLayerManager.h"

#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/EditorHooks.h"
#include "ops/OPSelectNode.h"

namespace Quorvel::Ops {

OPLayerManager::OPLayerManager(NodePtr selected, LayerTree oriData, LayerTree newData)
    : _selected(std::move(selected)), _ori(std::move(oriData)), _new(std::move(newData)) {}

void OPLayerManager::Apply(const LayerTree& data) {
    data.To(OpenProject::Current().Root);
    auto& hooks = EditorHooks::Get();
    hooks.RebuildNodeStrip();
    hooks.ResetUI(Context, true);
    OPSelectNode select(_selected ? _selected : OpenProject::Current().Root);
    select.SetUndo(true);
    select.Update();
}

bool OPLayerManager::Update() {
    Apply(_new);
    return true;
}

bool OPLayerManager::UpdateUndo() {
    Apply(_ori);
    return true;
}

bool OPLayerManager::UpdateRedo() {
    Apply(_new);
    return true;
}

void OPLayerManager::Release(bool) {
    DestroyIfUnlinked(_ori.AllNodes());
    DestroyIfUnlinked(_new.AllNodes());
}

} // namespace Quorvel::Ops
