/*
 * Runs queued operations one at a time and moves finished ones between the undo and redo stacks.
 * Update takes the front entry into running_ and steps it through SafeStep; Finish then ends it,
 * logs it, files it on a stack and refreshes the panels. Undo and Redo take the operation off its
 * stack when asked and queue it like any other. A second redo stack can be set aside for an
 * operation queued through EnqueueOpen, until Close either restores or releases it.
 */
#include "ops/OPManager.h"

#include "core/Config.h"
#include "core/Logger.h"
#include "engine/log/Log.h"
#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/playback/FetchManager.h"
#include "ops/EditorHooks.h"

#include <exception>

namespace Quorvel::Ops {

namespace {
// Bounded so that an operation waiting on something that never comes cannot hang the queue.
constexpr int kDriveSteps = 100000;

// Gives "[OP]OPDeleteNode:Sky" for a layer named Sky, and no colon when Info is empty.
std::string LogLine(const char* tag, const OP& op) {
    std::string info = op.Info();
    return std::string(tag) + op.TypeName() + (info.empty() ? "" : ":" + info);
}
} // namespace

OPManager& OPManager::Main() {
    static OPManager manager;
    return manager;
}

OPManager::~OPManager() {
    // Released without destroying layers: the tree may already be gone at exit.
    queue_.clear();
    running_.reset();
}

void OPManager::Enqueue(OPPtr op) { Queue(std::move(op), false); }

void OPManager::EnqueueOpen(OPPtr op) { Queue(std::move(op), true); }

void OPManager::Queue(OPPtr op, bool open) {
    if (!op) return;
    // From inside the running step, ending that operation here would free it under its own feet.
    if (running_ && running_->begun && !stepping_) {
        Engine::Log::Warning("prev op not finished:" + running_->op->TypeName());
        running_->op->OnCancel();
        DriveToEnd(*running_);
        running_.reset();
    }
    // The redo stack is dealt with at queue time, before the operation runs. An open operation
    // only sets it aside, so that Close can bring it back if nothing changed. op must still be
    // valid for setAsideFor_, so the move into the queue comes last.
    if (op->Recorded()) {
        if (open) {
            ReleaseSetAside();
            setAside_ = std::move(redo_);
            redo_.clear();
            if (!setAside_.empty()) setAsideFor_ = op;
        } else {
            ClearRedoStack();
        }
    }
    queue_.push_back(Entry{std::move(op), EOPMode::Do, false});
}

void OPManager::Close(const OPPtr& op, bool changed) {
    if (!op) return;
    // An unchanged operation that cannot be withdrawn, because it is running or lies deeper in the
    // history, is treated like a changed one.
    if (changed || !Withdraw(op)) {
        if (op == setAsideFor_) ReleaseSetAside();
        return;
    }
    if (op != setAsideFor_) return;
    if (!redo_.empty()) return ReleaseSetAside(); // an undo meanwhile made a redo stack of its own
    redo_ = std::move(setAside_);
    setAside_.clear();
    setAsideFor_.reset();
}

void OPManager::ReleaseSetAside() {
    // The members are emptied before the Release calls, so code called from Release finds no
    // half-released stack.
    auto aside = std::move(setAside_);
    setAside_.clear();
    setAsideFor_.reset();
    for (auto& op : aside) op->Release(false);
}

void OPManager::Undo() {
    if (undo_.empty()) return;
    OPPtr op = undo_.back();
    // Popped now and not when the step runs, so two quick calls queue two different operations.
    undo_.pop_back();
    queue_.push_back(Entry{std::move(op), EOPMode::Undo, false});
}

void OPManager::Redo() {
    if (redo_.empty()) return;
    OPPtr op = redo_.back();
    redo_.pop_back();
    queue_.push_back(Entry{std::move(op), EOPMode::Redo, false});
}

// Takes an operation out without running its undo. In the queue only a pending first run matches;
// in the history only the top entry does, since later operations build on the ones below.
bool OPManager::Withdraw(const OPPtr& op) {
    if (!op) return false;
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (it->op == op && it->mode == EOPMode::Do) {
            queue_.erase(it);
            return true;
        }
    if (!undo_.empty() && undo_.back() == op) {
        undo_.pop_back();
        return true;
    }
    return false;
}

bool OPManager::Step(Entry& e) {
    OP& op = *e.op;
    if (!e.begun) {
        e.begun = true;
        // Begin and the first Update share a step, so an operation whose Update returns true at
        // once completes in one call. Begin also runs for an operation that its constructor
        // cancelled; the check after it ends the step.
        if (e.mode == EOPMode::Do) op.Begin();
        if (op.Cancelled()) return true;
    }
    switch (e.mode) {
    case EOPMode::Do: return op.Cancelled() || op.Update();
    case EOPMode::Undo: return op.UpdateUndo();
    case EOPMode::Redo: return op.UpdateRedo();
    }
    return true;
}

bool OPManager::SafeStep(Entry& e, bool& failed) {
    failed = false;
    try {
        return Step(e);
    } catch (const std::exception& ex) {
        Engine::Log::Error("op failed:" + e.op->TypeName() + " " + ex.what());
    } catch (...) {
        Engine::Log::Error("op failed:" + e.op->TypeName());
    }
    failed = true;
    try {
        e.op->OnFailed();
    } catch (...) {
        Engine::Log::Error("op rollback failed:" + e.op->TypeName());
    }
    // A failed step counts as finished, with failed set, so callers drop the entry without Finish
    // and it enters no stack.
    return true;
}

void OPManager::Finish(Entry& e) {
    OPPtr op = e.op;
    if (op->Cancelled()) return; // nothing changed, nothing recorded
    switch (e.mode) {
    case EOPMode::Do:
        op->End();
        // Must come before RefreshContext below, which shows this kept context after a run.
        if (!op->KeptContextAfter()) op->KeepContextAfter();
        Logger::Log(LogLine("[OP]", *op));
        if (op->Recorded()) {
            PushUndo(op);
            // Undo and redo raise this too, so undoing a change does not bring back the earlier
            // count.
            ++recordedChanges_;
        }
        break;
    case EOPMode::Undo:
        Logger::Log(LogLine("[Undo]", *op));
        redo_.push_back(op);
        ++recordedChanges_;
        break;
    case EOPMode::Redo:
        Logger::Log(LogLine("[Redo]", *op));
        PushUndo(op);
        ++recordedChanges_;
        break;
    }
    EditorHooks::Get().ResetUI(op->RefreshContext(e.mode), true);
    // The step's pictures left the frame cache with the refresh; the viewer shows the frame anew.
    if (const auto& fetch = OpenProject::Current().FetchMgr) {
        const auto& shown = op->RefreshContext(e.mode);
        fetch->ShowCurrentFrame(shown ? shown->Node : nullptr);
    }
    op->AfterRefresh(e.mode);
}

void OPManager::DriveToEnd(Entry& e) {
    for (int i = 0; i < kDriveSteps; ++i) {
        bool failed = false;
        if (SafeStep(e, failed)) {
            // An operation that completes after the cancel request is recorded as usual, unless it
            // marked itself cancelled.
            if (!failed) Finish(e);
            return;
        }
    }
    // Still not done: it stays out of the history; what it did so far is its own consistent state.
    Engine::Log::Error("op did not finish after cancel:" + e.op->TypeName());
}

void OPManager::Update() {
    if (!running_) {
        if (queue_.empty()) return;
        running_ = std::make_unique<Entry>(std::move(queue_.front()));
        queue_.pop_front();
    }
    bool failed = false;
    // Tells Queue that a call comes from inside a step, so it must not end and free the running
    // entry.
    stepping_ = true;
    const bool finished = SafeStep(*running_, failed);
    stepping_ = false;
    if (finished) {
        // running_ is emptied before Finish, so an operation queued from End or AfterRefresh finds
        // nothing running.
        auto done = std::move(running_);
        if (!failed) Finish(*done);
    }
}

bool OPManager::RunAll(int maxSteps) {
    for (int i = 0; i < maxSteps && !Idle(); ++i) Update();
    return Idle();
}

void OPManager::PushUndo(OPPtr op) {
    while (undo_.size() > static_cast<size_t>(Config::MAX_UNDO_STACK)) {
        OPPtr oldest = undo_.front();
        undo_.pop_front();
        oldest->Release(true);
    }
    undo_.push_back(std::move(op));
}

void OPManager::Reset() {
    // The running operation is ended first, because its Finish may still push onto a stack; the
    // stacks are cleared after that.
    if (running_) {
        if (running_->begun) {
            running_->op->OnCancel();
            DriveToEnd(*running_);
        }
        running_.reset();
    }
    queue_.clear();
    ClearUndoStack();
    ClearRedoStack();
}

void OPManager::ClearUndoStack() {
    auto undo = std::move(undo_);
    undo_.clear();
    for (auto& op : undo) op->Release(true);
}

void OPManager::ClearRedoStack() {
    ReleaseSetAside();
    auto redo = std::move(redo_);
    redo_.clear();
    for (auto& op : redo) op->Release(false);
}

} // namespace Quorvel::Ops
