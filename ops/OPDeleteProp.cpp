/*
 * Erases one prop from its layer in Begin and tells it that it was removed, between the two
 * snapshots that StructuralOP takes.
 */
#include "ops/OPDeleteProp.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/NData.h"
#include "model/params/PKeyFrame.h"
#include "ops/EditorHooks.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "project/VersionPatcher.h"

#include <algorithm>
#include <filesystem>

namespace Quorvel::Ops {

OPDeleteProp::OPDeleteProp(NodePtr node, PropPtr data) : node_(std::move(node)), data_(std::move(data)) {}

std::string OPDeleteProp::Info() const { return data_ ? data_->GetTypeInfo().ShortName() : ""; }

void OPDeleteProp::Begin() {
    // A null layer or prop gives -1, so the one test below also covers missing input and a prop
    // that is not on this layer.
    const int index = node_ && data_ ? node_->IndexOfProp(data_) : -1;
    if (index < 0 || !data_->AllowDelete()) {
        Cancel();
        return;
    }
    WatchProps(node_);
    TakeBefore();
    node_->Props->erase(node_->Props->begin() + index);
    // Deleting index 3 selects 2; deleting index 0 keeps the selection at 0.
    node_->SelectedPropId = std::max(index - 1, 0);
    data_->OnAddedOrRemoved(false);
    TakeAfter();
}

} // namespace Quorvel::Ops
