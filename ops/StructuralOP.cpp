#include "ops/StructuralOP.h"

#include "model/nodes/Node.h"
#include "ops/EditorHooks.h"
#include "ops/OPSelectNode.h"

#include <algorithm>

namespace Quorvel::Ops {

namespace {
void AddUnique(std::vector<NodePtr>& list, const NodePtr& n) {
    if (n && std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}
} // namespace

void StructuralOP::WatchParent(const NodePtr& parent) { AddUnique(_parents, parent); }
void StructuralOP::WatchProps(const NodePtr& node) { AddUnique(_propNodes, node); }
void StructuralOP::WatchTime(const NodePtr& node) { AddUnique(_timeNodes, node); }

StructuralOP::State StructuralOP::Take() const {
    State s;
    for (const auto& p : _parents) s.lists.push_back(ChildListState::Take(p));
    for (const auto& n : _propNodes) s.props.push_back(PropListState::Take(n));
    s.time = TimeState::Take(_timeNodes);
    s.color = ColorState::Take();
    return s;
}

void StructuralOP::Apply(const State& s) {
    s.color.Restore();
    for (const auto& l : s.lists) l.Restore();
    for (const auto& p : s.props) p.Restore();
    s.time.Restore();
}

bool StructuralOP::UpdateUndo() {
    Apply(_before);
    AfterUndo();
    return true;
}

bool StructuralOP::UpdateRedo() {
    Apply(_after);
    AfterRedo();
    return true;
}

void StructuralOP::Release(bool) { DestroyIfUnlinked(_owned); }

void StructuralOP::OnFailed() {
    if (_beforeTaken) Apply(_before);
    DestroyIfUnlinked(_owned);
}

void StructuralOP::SelectNow(const NodePtr& node, bool undo) {
    if (!node) return;
    OPSelectNode select(node);
    select.SetUndo(undo);
    select.Update();
}

bool StructuralOP::BeginOnLayer(const NodePtr& layer) {
    StopPlayback();
    if (!layer || !layer->Parent) {
        Cancel();
        return false;
    }
    WatchParent(layer->Parent->shared_from_this());
    WatchTime(layer);
    TakeBefore();
    return true;
}

void StructuralOP::StopPlayback() {
    auto& hooks = EditorHooks::Get();
    if (hooks.IsPlaying()) hooks.StopPlaying();
}

} // namespace Quorvel::Ops
