/*
 * Pastes a clone of one prop onto the layer that owns another. CopyFor makes the clone and
 * converts its key times, and Begin decides whether it replaces a prop or is appended.
 */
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
    auto* n = p ? p->Layer() : nullptr;
    return n ? n->shared_from_this() : nullptr;
}
} // namespace

PropPtr OPCopyProp::CopyFor(const Data::NData& source, Logic::Node& target) {
    std::string error;
    auto copy = std::static_pointer_cast<Data::NData>(
        Engine::Serial::CloneObject(source, Data::NData::StaticType(), &error));
    QV_FAIL_IF(!copy, nullptr, "can't copy prop:" + error);
    const Logic::NodeBase* from = source.Node;
    copy->OnFixRef(&target);
    const float fromDur = from ? from->GetTimeLineDuration() : 0.0f;
    const float toDur = target.GetTimeLineDuration();
    // Key times are fractions of a layer's duration, so they go through world time. A key at 0.5
    // on a layer of duration 20 has local time 10; if that is world time 15, and the target maps
    // 15 to local 6 with duration 24, the key becomes 0.25. A zero duration on either side leaves
    // the keys as they are, which also avoids dividing by zero.
    if (from && fromDur > 0.0f && toDur > 0.0f && from != &target)
        for (const auto& k : copy->GetKeyFrames(true)) {
            if (!k) continue;
            const float world = from->ToWorldTime(k->X() * fromDur, false);
            k->x_ = target.ToLocalTime(world) / toDur;
        }
    return copy;
}

// node_ is declared before ori_ and so is initialised first, while oriData still holds its
// pointer. Swapping the two members would make NodeOf read a moved-from pointer.
OPCopyProp::OPCopyProp(PropPtr oriData, PropPtr newData)
    : node_(NodeOf(oriData)), ori_(std::move(oriData)), new_(std::move(newData)) {}

void OPCopyProp::Begin() {
    if (!node_ || !new_ || !node_->Props) {
        Cancel();
        return;
    }
    WatchProps(node_);
    TakeBefore();
    auto copy = CopyFor(*new_, *node_);
    if (!copy) {
        Cancel();
        return;
    }
    auto& props = *node_->Props;
    int index = -1;
    if (dynamic_cast<Data::DataTransform*>(copy.get())) index = node_->IndexOfProp(node_->Transform());
    else if (ori_ && typeid(*ori_) == typeid(*copy) && ori_->GetName() == copy->GetName())
        index = node_->IndexOfProp(ori_);
    if (index >= 0) {
        props[static_cast<size_t>(index)]->OnAddedOrRemoved(false);
        props[static_cast<size_t>(index)] = copy;
    } else {
        props.push_back(copy);
        index = static_cast<int>(props.size()) - 1;
        node_->SelectedPropId = index;
    }
    copy->OnAddedOrRemoved(true);
    TakeAfter();
}

} // namespace Quorvel::Ops
