// A group's loading steps forward to every child; its 3D draw is its ball-action prop's.
#include "engine/log/Log.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/NData.h"
#include "render/IRender3DProperty.h"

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

void NodeGroup::Draw3D(int mode) {
    for (const auto& p : GetPropList())
        if (p && IsExactKind(p.get(), "Quorvel.Data.DataBallAction")) {
            if (auto* r3d = dynamic_cast<Renderer::IRender3DProperty*>(p.get()))
                r3d->Render3D(static_cast<ERenderMode>(mode));
            else QV_PENDING("ball-action 3D render (DataBallAction.Render3D)");
            return;
        }
}

} // namespace Quorvel::Logic
