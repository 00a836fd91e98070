#include "ops/StructuralOP.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/Playback.h"
#include "ops/OPSelectNode.h"

#include <algorithm>

namespace Quorvel::Ops {

namespace {
void AddUnique(std::vector<NodePtr>& list, const NodePtr& n) {
    if (n && std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}

// Targets for the layers of the subtree that have none (a layer that joined the tree after it was
// loaded), at the size the open project draws at; the others keep theirs and their pictures.
void MakeMissingTargets(Logic::Node& node, bool highres) {
    if (node.Destroyed) return;
    for (const auto& c : node.Children())
        if (c) MakeMissingTargets(*c, highres);
    if (!node.RT) node.ResetRT(highres);
}
} // namespace

void StructuralOP::WatchParent(const NodePtr& parent) { AddUnique(parents_, parent); }
void StructuralOP::WatchProps(const NodePtr& node) { AddUnique(propNodes_, node); }
void StructuralOP::WatchTime(const NodePtr& node) { AddUnique(timeNodes_, node); }

StructuralOP::State StructuralOP::Take() const {
    State s;
    for (const auto& p : parents_) s.lists.push_back(ChildListState::Take(p));
    for (const auto& n : propNodes_) s.props.push_back(PropListState::Take(n));
    s.time = TimeState::Take(timeNodes_);
    s.color = ColorState::Take();
    return s;
}

void StructuralOP::Apply(const State& s) {
    s.color.Restore();
    for (const auto& l : s.lists) l.Restore();
    for (const auto& p : s.props) p.Restore();
    s.time.Restore();
    MakeTargets(s);
}

void StructuralOP::MakeTargets(const State& s) {
    const auto& context = OpenProject::Current().Context;
    const bool highres = context && context->ForceHighResolution;
    for (const auto& l : s.lists)
        for (const auto& c : l.children)
            if (c) MakeMissingTargets(*c, highres);
}

bool StructuralOP::UpdateUndo() {
    Apply(before_);
    AfterUndo();
    KeepSelectionInProject(EOPMode::Undo);
    return true;
}

bool StructuralOP::UpdateRedo() {
    Apply(after_);
    AfterRedo();
    KeepSelectionInProject(EOPMode::Redo);
    return true;
}

void StructuralOP::KeepSelectionInProject(EOPMode mode) const {
    const auto& live = OpenProject::Current().Context;
    if (!live || InProject(live->Node)) return;
    const auto& shown = RefreshContext(mode);
    SelectNow(shown && InProject(shown->Node) ? shown->Node : NodePtr(OpenProject::Current().Root), true);
}

void StructuralOP::Release(bool) { DestroyIfUnlinked(owned_); }

void StructuralOP::OnFailed() {
    if (beforeTaken_) Apply(before_);
    DestroyIfUnlinked(owned_);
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

void StructuralOP::StopPlayback() { Logic::Playback::StopPlaying(); }

} // namespace Quorvel::Ops
