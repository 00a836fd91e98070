#pragma once
// An undoable operation. The manager steps it once per frame: Begin once, Update until it
// reports done, End; an undo or redo runs UpdateUndo or UpdateRedo until done. Each operation
// keeps copies of the editor context taken when it was made and when its run ended, for the
// panels to re-show after an undo and after a run or redo.
#include <memory>
#include <string>
#include <vector>

namespace Quorvel {
class Context;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Ops {

enum class EOPMode { Do = 0, Undo = 1, Redo = 2 };

class OP {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;

    OP();
    virtual ~OP() = default;
    OP(const OP&) = delete;
    OP& operator=(const OP&) = delete;

    // Class name for the project log ("OPNewNode").
    virtual std::string TypeName() const = 0;
    // Extra text after the class name in the log.
    virtual std::string Info() const { return ""; }
    // False for operations that never enter the history (and leave the redo stack alone).
    virtual bool Recorded() const { return true; }

    virtual void Begin() {}
    virtual bool Update() = 0;
    virtual void End() {}
    virtual bool UpdateUndo() = 0;
    virtual bool UpdateRedo() = 0;

    // Another operation was queued while this one runs: bring it to a consistent end quickly
    // (the manager then keeps stepping it until it reports done).
    virtual void OnCancel() { cancelRequested_ = true; }
    // Leaves the history for good; `undoSide` tells from which stack. Layers that no longer
    // belong to the project are destroyed here.
    virtual void Release(bool undoSide) {}
    // A step threw: put back whatever the operation had changed so far.
    virtual void OnFailed() {}
    // After a step in `mode` has ended and the panels were re-shown for it (rows rebuilt by that
    // refresh can be marked here).
    virtual void AfterRefresh(EOPMode mode) {}

    // The operation gave up before changing anything (equal indexes, refused deletion): it is
    // dropped without a history entry.
    bool Cancelled() const { return cancelled_; }
    bool CancelRequested() const { return cancelRequested_; }

    const std::shared_ptr<Quorvel::Context>& GetContext() const { return Context; }
    // The context the panels re-show after a step in `mode`: an undo returns to the state the
    // operation was made in, a run and a redo to the state its run left (an edit that opened or
    // closed an editor keeps it so).
    const std::shared_ptr<Quorvel::Context>& RefreshContext(EOPMode mode) const;
    // Keeps the live context as the state after the run: an edit does so when it ends, the
    // manager for every operation whose run ended without it.
    void KeepContextAfter();
    bool KeptContextAfter() const { return after_ != nullptr; }

    // Calls Destroy on each layer that the project root does not contain (the live layers it
    // still lists are let go of first).
    static void DestroyIfUnlinked(const std::vector<NodePtr>& nodes);
    // The root or a layer under it.
    static bool InProject(const NodePtr& node);

protected:
    void Cancel() { cancelled_ = true; }

    std::shared_ptr<Quorvel::Context> Context;

private:
    std::shared_ptr<Quorvel::Context> after_;
    bool cancelled_ = false;
    bool cancelRequested_ = false;
};

} // namespace Quorvel::Ops
