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

OPDeleteProp::OPDeleteProp(NodePtr node, PropPtr data) : node_(std::move(node)), _data(std::move(data)) {}

std::string OPDeleteProp::Info() const { return _data ? _data->GetTypeInfo().ShortName() : ""; }

void OPDeleteProp::Begin() {
    const int index = node_ && _data ? node_->IndexOfProp(_data) : -1;
    if (index < 0 || !_data->AllowDelete()) {
        Cancel();
        return;
    }
    WatchProps(node_);
    TakeBefore();
    node_->Props->erase(node_->Props->begin() + index);
    node_->SelectedPropId = std::max(index - 1, 0);
    _data->OnAddedOrRemoved(false);
    TakeAfter();
}

} // namespace Quorvel::Ops
