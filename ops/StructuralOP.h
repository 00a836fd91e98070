#pragma once
// Base of the operations that change the tree's structure: each names the parents, prop lists
// and time lines it touches; the state of those is taken before and after the change, and undo
// and redo put one of them back exactly. Layers the operation made or removed are destroyed
// when it leaves the history while they are outside the project.
#include "ops/OP.h"
#include "ops/TreeState.h"

#include <vector>

namespace Quorvel::Ops {

class StructuralOP : public OP {
public:
    bool UpdateUndo() override;
    bool UpdateRedo() override;
    void Release(bool undoSide) override;
    void OnFailed() override;

protected:
    struct State {
        std::vector<ChildListState> lists;
        std::vector<PropListState> props;
        TimeState time;
        ColorState color;
    };

    // What the snapshots cover (set before TakeBefore).
    void WatchParent(const NodePtr& parent);
    void WatchProps(const NodePtr& node);
    void WatchTime(const NodePtr& node);
    void Own(const NodePtr& node) { owned_.push_back(node); }

    void TakeBefore() {
        before_ = Take();
        beforeTaken_ = true;
    }
    void TakeAfter() {
        after_ = Take();
        MakeTargets(after_);
    }

    virtual void AfterUndo() {}
    virtual void AfterRedo() {}
    // A step that took the selected layer out of the project selects the layer the panels showed
    // in the state it returned to (the root when that one is gone too): no panel keeps showing a
    // layer that is no longer there.
    void KeepSelectionInProject(EOPMode mode) const;

    // The start of the operations on one layer in its parent: stops playback, cancels (false)
    // when the layer has no parent, else watches the parent's child list and the layer's time
    // and takes the state before.
    bool BeginOnLayer(const NodePtr& layer);

    static void Apply(const State& s);
    // An immediate selection, as a sub-operation (no history entry).
    static void SelectNow(const NodePtr& node, bool undo);
    static void StopPlayback();

    State before_;
    State after_;

private:
    State Take() const;
    // Every layer of the watched child lists can be drawn: one that joined (new, pasted, dropped
    // or back from a deletion) gets its render targets here, on each path that changes the tree.
    static void MakeTargets(const State& s);
    std::vector<NodePtr> parents_;
    std::vector<NodePtr> propNodes_;
    std::vector<NodePtr> timeNodes_;
    std::vector<NodePtr> owned_;
    bool beforeTaken_ = false;
};

} // namespace Quorvel::Ops
