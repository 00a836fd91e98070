#include "ops/OPCopyProp.h"

#include "core/Context.h"
#include "engine/base/Check.h"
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

namespace {
NodePtr NodeOf(const PropPtr& p) {
    auto* n = p ? dynamic_cast<Logic::Node*>(p->Node) : nullptr;
    return n ? n->shared_from_this() : nullptr;
}
} // namespace

PropPtr OPCopyProp::CopyFor(const Data::NData& source, Logic::Node& target) {
    std::string error;
    auto copy = std::static_pointer_cast<Data::NData>(Engine::Serial::CloneObject(source, Data::NData::StaticType(), &error));
    QV_FAIL_IF(!copy, nullptr, "can't copy prop:" + error);
    const Logic::NodeBase* from = source.Node;
    copy->OnFixRef(&target);
    const float fromDur = from ? from->GetTimeLineDuration() : 0.0f;
    const float toDur = target.GetTimeLineDuration();
    if (from && fromDur > 0.0f && toDur > 0.0f && from != &target)
        for (const auto& k : copy->GetKeyFrames(true)) {
            if (!k) continue;
            const float world = from->ToWorldTime(k->X() * fromDur, false);
            k->_x = target.ToLocalTime(world) / toDur;
        }
    return copy;
}

OPCopyProp::OPCopyProp(PropPtr oriData, PropPtr newData) : _node(NodeOf(oriData)), _ori(std::move(oriData)), _new(std::move(newData)) {}

void OPCopyProp::Begin() {
    if (!_node || !_new || !_node->Props) {
        Cancel();
        return;
    }
    WatchProps(_node);
    TakeBefore();
    auto copy = CopyFor(*_new, *_node);
    if (!copy) {
        Cancel();
        return;
    }
    auto& props = *_node->Props;
    int index = -1;
    if (dynamic_cast<Data::DataTransform*>(copy.get())) index = _node->IndexOfProp(_node->Transform());
    else if (_ori && typeid(*_ori) == typeid(*copy) && _ori->GetName() == copy->GetName()) index = _node->IndexOfProp(_ori);
    if (index >= 0) {
        props[static_cast<size_t>(index)]->OnAddedOrRemoved(false);
        props[static_cast<size_t>(index)] = copy;
    } else {
        props.push_back(copy);
        index = static_cast<int>(props.size()) - 1;
        _node->SelectedPropId = index;
    }
    copy->OnAddedOrRemoved(true);
    TakeAfter();
}

} // namespace Quorvel::Ops
