#pragma once
// The operation queue and the undo and redo history. One operation runs at a time, stepped once
// per frame; operations queued meanwhile wait in order. The undo history is trimmed to
// Config::MAX_UNDO_STACK entries before each push, so it holds at most MAX_UNDO_STACK + 1.
#include "ops/OP.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Quorvel::Ops {

class OPManager {
public:
    using OPPtr = std::shared_ptr<OP>;

    // The editor's manager (App.OPMgr).
    static OPManager& Main();

    OPManager() = default;
    ~OPManager();
    OPManager(const OPManager&) = delete;
    OPManager& operator=(const OPManager&) = delete;

    // Queues an operation. When the running operation has begun and is not done it is asked to
    // end ("prev op not finished:" logged) and is driven to its end before the new one begins;
    // an operation that enters the history clears the redo stack. One queued from inside the
    // running operation's own step (the refresh it starts ends a text edit, say) waits its turn.
    void Enqueue(OPPtr op);
    // Queues an edit that stays open until Close (a drag): the redo steps it clears are kept
    // aside until then, so that an edit that ends changing nothing gives them back.
    void EnqueueOpen(OPPtr op);
    // Closes an edit queued open: one that changed nothing is withdrawn and the redo stack it
    // cleared comes back; otherwise those redo steps are released.
    void Close(const OPPtr& op, bool changed);
    void Undo();
    void Redo();
    // An edit closed without changing anything leaves no step: dropped from the queue, or from
    // the top of the undo history where it went meanwhile. False when it is neither.
    bool Withdraw(const OPPtr& op);
    // One step of the running (or next queued) operation; called once per frame.
    void Update();

    void ClearUndoStack();
    void ClearRedoStack();
    // The project tree is being replaced: the running operation is brought to its end, queued
    // ones are dropped (they were made for the old tree) and both stacks are released.
    void Reset();

    size_t UndoCount() const { return undo_.size(); }
    // Counts every recorded operation done, undone or redone: a save that sees the same count
    // as before knows no recorded edit happened in between.
    std::uint64_t RecordedChanges() const { return recordedChanges_; }
    size_t RedoCount() const { return redo_.size(); }
    // Nothing running and nothing queued.
    bool Idle() const { return !running_ && queue_.empty(); }
    const std::deque<OPPtr>& UndoStack() const { return undo_; }
    const std::vector<OPPtr>& RedoStack() const { return redo_; }

    // Steps until idle (at most `maxSteps`); true when idle. For callers that need an
    // operation's effect at once (batch work, tests).
    bool RunAll(int maxSteps = 10000);

private:
    struct Entry {
        OPPtr op;
        EOPMode mode = EOPMode::Do;
        bool begun = false;
    };
    void Queue(OPPtr op, bool open);
    bool Step(Entry& e);
    // Step with failures contained: a throwing operation is rolled back, logged and dropped.
    bool SafeStep(Entry& e, bool& failed);
    void Finish(Entry& e);
    void DriveToEnd(Entry& e);
    void PushUndo(OPPtr op);
    // The redo steps kept aside for the open edit leave for good.
    void ReleaseSetAside();

    std::uint64_t recordedChanges_ = 0;
    bool stepping_ = false; // inside the running operation's step in Update
    std::unique_ptr<Entry> running_;
    std::deque<Entry> queue_;
    std::deque<OPPtr> undo_;  // oldest first
    std::vector<OPPtr> redo_; // newest last
    // The redo stack that queueing the open edit `setAsideFor_` cleared.
    std::vector<OPPtr> setAside_;
    OPPtr setAsideFor_;
};

} // namespace Quorvel::Ops
