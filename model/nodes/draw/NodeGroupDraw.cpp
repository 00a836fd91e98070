// A group's loading steps forward to every child; its 3D draw is its ball-action prop's.
#include "engine/log/Log.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/NData.h"
#include "model/nodes/draw/Node3DPass.h"

namespace Quorvel::Logic {

bool NodeGroup::IsLoading() {
    for (const auto& c : Children())
        if (c && c->IsLoading()) return true;
    return false;
}

void NodeGroup::Fetch(float wtime) {
    TimeInRange(wtime, true);
    for (const auto& c : Children())
        if (c) c->Fetch(wtime);
}

bool NodeGroup::RefreshNativeTex(float time) {
    if (Children().empty()) return true;
    bool any = false;
    for (const auto& c : Children())
        if (c && c->RefreshNativeTex(time)) any = true; // every child is called
    return any;
}

void NodeGroup::OnFetched(float wtime) {
    Node::OnFetched(wtime);
    for (const auto& c : Children())
        if (c) c->OnFetched(wtime);
}

bool NodeGroup::TimeInterpolation(float time) {
    bool all = true;
    for (const auto& c : Children())
        if (c && !c->TimeInterpolation(time)) all = false;
    return all;
}

void NodeGroup::Draw3D(int mode) { Node3DPass::RenderFirstProp(*this, {{"Quorvel.Data.DataBallAction", true}}, mode); }

} // namespace Quorvel::Logic
