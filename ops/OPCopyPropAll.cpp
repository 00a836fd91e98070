/*
 * Rebuilds the prop list of ori_ from copies of the props of new_: ori_ is the layer that changes
 * and new_ is only read. The new list is put together on the side, the props that leave or join
 * are notified, and then the list is swapped in.
 */
#include "ops/OPCopyPropAll.h"
#include "ops/OPCopyProp.h"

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

OPCopyPropAll::OPCopyPropAll(NodePtr oriNode, NodePtr newNode) : ori_(std::move(oriNode)), new_(std::move(newNode)) {}

void OPCopyPropAll::Begin() {
    if (!ori_ || !new_ || !ori_->Props || !new_->Props || ori_ == new_) {
        Cancel();
        return;
    }
    WatchProps(ori_);
    TakeBefore();
    std::vector<PropPtr> result;
    // The layer's own identity props (those that cannot be deleted and have no counterpart) stay.
    for (const auto& p : *ori_->Props) {
        // If the layer has undeletable A and B and deletable C, and the other layer has A and D,
        // the result is B, copy of A, copy of D.
        if (!p || p->AllowDelete()) continue;
        const bool counterpart = std::any_of(new_->Props->begin(), new_->Props->end(),
                                             [&](const PropPtr& q) { return q && typeid(*q) == typeid(*p); });
        if (!counterpart) result.push_back(p);
    }
    for (const auto& p : *new_->Props)
        if (p)
            if (auto copy = OPCopyProp::CopyFor(*p, *ori_)) result.push_back(copy);
    // Both loops compare the old list with the new one by pointer, so a kept prop gets neither
    // call. They must run before result is moved into the layer.
    for (const auto& p : *ori_->Props)
        if (p && std::find(result.begin(), result.end(), p) == result.end()) p->OnAddedOrRemoved(false);
    for (const auto& p : result)
        if (std::find(ori_->Props->begin(), ori_->Props->end(), p) == ori_->Props->end()) p->OnAddedOrRemoved(true);
    *ori_->Props = std::move(result);
    // The old index may point past the new list or at another prop, so selection restarts at the
    // first.
    ori_->SelectedPropId = 0;
    TakeAfter();
}

} // namespace Quorvel::Ops
