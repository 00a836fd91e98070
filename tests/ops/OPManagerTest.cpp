/*
 * Checks the operation manager by queueing small operations that write down each call made to
 * them, then comparing the order of those lines. An operation waits in the queue, is stepped by
 * the manager's per-frame Update, lands on the undo stack when it ends, and moves between the undo
 * and redo stacks until it is released. The operations of a test share one journal owned by the
 * fixture, so the order between two operations shows as well as the order within one. The tests
 * cover stepping, the redo steps set aside by an open edit, the history bound, interruption,
 * cancelling and project replacement.
 */
#include "OpsFixture.h"

#include "core/Config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace QvTest;
using Quorvel::Ops::OP;

namespace {

// Records its steps in a shared journal; takes `steps` frames to finish.
class JournalOp : public OP {
public:
    JournalOp(std::string name, std::vector<std::string>& journal, int steps = 1)
        : name_(std::move(name)), journal_(journal), steps_(steps) {}
    std::string TypeName() const override { return "JournalOp"; }
    std::string Info() const override { return name_; }
    void Begin() override { journal_.push_back(name_ + ".Begin"); }
    // Writes its line before deciding, so the journal counts the frames spent. With steps at 3 the
    // counter goes 2, 1, 0 and the third call returns true; a requested cancel returns true at
    // once and leaves the counter alone.
    bool Update() override {
        journal_.push_back(name_ + ".Update");
        if (CancelRequested()) return true;
        return --steps_ <= 0;
    }
    void End() override { journal_.push_back(name_ + ".End"); }
    bool UpdateUndo() override {
        journal_.push_back(name_ + ".Undo");
        return true;
    }
    bool UpdateRedo() override {
        journal_.push_back(name_ + ".Redo");
        return true;
    }
    // The side is part of the line because an operation can leave the history from either stack,
    // and the tests tell the two apart.
    void Release(bool undoSide) override { journal_.push_back(name_ + (undoSide ? ".ReleaseUndo" : ".ReleaseRedo")); }

private:
    std::string name_;
    // Refers to the fixture's vector, which has to outlive each operation that writes to it.
    std::vector<std::string>& journal_;
    int steps_;
};

// Its undo queues another operation from inside its own step, as a refresh that ends a text
// field's edit does.
class UndoThatQueuesOp : public JournalOp {
public:
    UndoThatQueuesOp(std::string name, std::vector<std::string>& journal, std::function<void()> queue)
        : JournalOp(std::move(name), journal), queue_(std::move(queue)) {}
    bool UpdateUndo() override {
        // The callback is taken out before it runs, so a second undo queues nothing. It runs ahead
        // of the base call, which places the manager call inside the undo step, before the ".Undo"
        // line is written.
        if (queue_) std::exchange(queue_, nullptr)();
        return JournalOp::UpdateUndo();
    }

private:
    std::function<void()> queue_;
};

// Cancels in Begin, before its first Update, and writes no ".Begin" line because it does not call
// the base.
class SelfCancellingOp : public JournalOp {
public:
    using JournalOp::JournalOp;
    void Begin() override { Cancel(); }
};

} // namespace

class OPManagerTest : public OpsTest {
protected:
    std::shared_ptr<JournalOp> Make(const std::string& name, int steps = 1) {
        return std::make_shared<JournalOp>(name, journal, steps);
    }
    std::vector<std::string> journal;
};

TEST_F(OPManagerTest, StepsOncePerFrameAndLogsDoUndoRedo) {
    // Three steps take three frames: Begin shares the first with the first Update, and End shares
    // the third with the last Update.
    manager->Enqueue(Make("a", 3));
    EXPECT_TRUE(journal.empty()); // nothing runs before the next frame
    manager->Update();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Begin", "a.Update"}));
    manager->Update();
    manager->Update();
    EXPECT_EQ(journal.back(), "a.End");
    EXPECT_EQ(manager->UndoCount(), 1u);
    EXPECT_TRUE(log.Contains("[OP]JournalOp:a"));

    Undo();
    EXPECT_EQ(journal.back(), "a.Undo");
    EXPECT_EQ(manager->UndoCount(), 0u);
    EXPECT_EQ(manager->RedoCount(), 1u);
    EXPECT_TRUE(log.Contains("[Undo]JournalOp:a"));
    Redo();
    EXPECT_EQ(journal.back(), "a.Redo");
    EXPECT_EQ(manager->UndoCount(), 1u);
    EXPECT_TRUE(log.Contains("[Redo]JournalOp:a"));

    // Undo and redo with empty stacks do nothing.
    manager->ClearUndoStack();
    EXPECT_EQ(journal.back(), "a.ReleaseUndo");
    manager->Undo();
    manager->Redo();
    EXPECT_TRUE(manager->Idle());
}

TEST_F(OPManagerTest, NewOperationClearsRedoAndReleasesIt) {
    manager->Enqueue(Make("a"));
    Run();
    Undo();
    ASSERT_EQ(manager->RedoCount(), 1u);
    manager->Enqueue(Make("b"));
    // The Enqueue call itself clears the redo stack; "b" has not run a frame yet.
    EXPECT_EQ(manager->RedoCount(), 0u);
    EXPECT_EQ(journal.back(), "a.ReleaseRedo");
    Run();
    EXPECT_EQ(manager->UndoCount(), 1u);
}

// An edit left open (a drag) keeps the redo steps it cleared until it closes: closed changing
// nothing it leaves no step and gives them back, closed changed it releases them.
TEST_F(OPManagerTest, AnOpenEditGivesTheRedoBackWhenItChangedNothing) {
    // Counts instead of searching, so a second release of the same operation would show.
    auto released = [this](const std::string& name) {
        return std::count(journal.begin(), journal.end(), name + ".ReleaseRedo");
    };
    struct Case {
        const char* what;
        bool changed;
        bool runFirst; // the edit reached the history before it closed
    } cases[] = {
        {"unchanged, still queued", false, false},
        {"unchanged, in the history", false, true},
        {"changed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset comes before the journal is cleared, since dropping the previous case's history
        // can write release lines.
        manager->Reset();
        journal.clear();
        auto a = Make("a");
        manager->Enqueue(a);
        Run();
        Undo();
        ASSERT_EQ(manager->RedoCount(), 1u);
        auto drag = Make("drag");
        manager->EnqueueOpen(drag);
        EXPECT_EQ(manager->RedoCount(), 0u) << "no redo while the edit is open";
        EXPECT_EQ(released("a"), 0);
        if (c.runFirst) Run();
        // In the first case "drag" is still waiting, so closing it has to keep it from leaving a
        // step later. In the other two it already reached the history, and closing either removes
        // it or keeps it.
        manager->Close(drag, c.changed);
        Run();
        if (c.changed) {
            EXPECT_EQ(manager->RedoCount(), 0u);
            EXPECT_EQ(released("a"), 1);
            ASSERT_EQ(manager->UndoCount(), 1u);
            EXPECT_EQ(manager->UndoStack().back(), drag);
        } else {
            EXPECT_EQ(manager->UndoCount(), 0u);
            ASSERT_EQ(manager->RedoCount(), 1u);
            EXPECT_EQ(manager->RedoStack().back(), a);
            EXPECT_EQ(released("a"), 0);
            Redo();
            EXPECT_EQ(journal.back(), "a.Redo");
        }
    }

    // An ordinary operation queued while an edit is open releases what the edit set aside.
    manager->Reset();
    journal.clear();
    auto a = Make("a");
    manager->Enqueue(a);
    Run();
    Undo();
    auto drag = Make("drag");
    manager->EnqueueOpen(drag);
    manager->Enqueue(Make("b"));
    // Queueing "b" releases "a" at once, so the later Close(drag, false) has nothing left to give
    // back.
    EXPECT_EQ(released("a"), 1);
    Run();
    manager->Close(drag, false);
    EXPECT_EQ(manager->RedoCount(), 0u) << "nothing given back after another edit";
    EXPECT_EQ(released("a"), 1) << "released once";
}

TEST_F(OPManagerTest, TwentyEditsKeepTheBoundedHistoryAndReleaseTheOldest) {
    for (int i = 0; i < 20; ++i) {
        manager->Enqueue(Make("e" + std::to_string(i)));
        Run();
    }
    // The checks below fix this bound at 16: of the edits e0 to e19, the first four are released
    // and e4 is the oldest one kept, 20 - 4 = 16.
    const size_t bound = Quorvel::Config::MAX_UNDO_STACK + 1;
    EXPECT_EQ(manager->UndoCount(), bound);
    for (int i = 0; i < 20 - static_cast<int>(bound); ++i)
        EXPECT_NE(std::find(journal.begin(), journal.end(), "e" + std::to_string(i) + ".ReleaseUndo"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "e4.ReleaseUndo"), journal.end());
    // Every kept entry can be undone, newest first.
    for (size_t i = 0; i < bound; ++i) manager->Undo();
    // Sixteen undo requests were made with no frame between them; running to idle has to carry out
    // each one, ending at e4.
    Run();
    EXPECT_EQ(journal.back(), "e4.Undo");
    EXPECT_EQ(manager->RedoCount(), bound);
}

TEST_F(OPManagerTest, OperationQueuedWhileAnotherRunsLetsTheFirstFinishFirst) {
    manager->Enqueue(Make("long", 50));
    manager->Update();
    // "long" has had one of its 50 updates. Enqueue itself has to bring it to its end, since the
    // checks below run before another frame does.
    manager->Enqueue(Make("next"));
    EXPECT_TRUE(log.Contains("prev op not finished:JournalOp"));
    // The running one ended consistently and is in the history before the next one begins.
    EXPECT_EQ(journal.back(), "long.End");
    EXPECT_EQ(manager->UndoCount(), 1u);
    Run();
    EXPECT_EQ(manager->UndoCount(), 2u);

    // Operations queued before any began simply run in order.
    journal.clear();
    manager->Enqueue(Make("x"));
    manager->Enqueue(Make("y"));
    Run();
    EXPECT_EQ(journal, (std::vector<std::string>{"x.Begin", "x.Update", "x.End", "y.Begin", "y.Update", "y.End"}));
}

TEST_F(OPManagerTest, AnOperationQueuedFromInsideAnUndoWaitsForIt) {
    manager->Enqueue(std::make_shared<UndoThatQueuesOp>("del", journal, [&] { manager->Enqueue(Make("text")); }));
    Run();
    journal.clear();
    manager->Undo();
    Run();
    EXPECT_FALSE(log.Contains("prev op not finished")) << "the undo was not cut short";
    EXPECT_EQ(journal, (std::vector<std::string>{"del.Undo", "text.Begin", "text.Update", "text.End"}));
    EXPECT_EQ(manager->UndoCount(), 1u);
    EXPECT_TRUE(log.Contains("[Undo]JournalOp:del"));
    EXPECT_TRUE(log.Contains("[OP]JournalOp:text"));
}

TEST_F(OPManagerTest, SelfCancelledOperationLeavesNoEntry) {
    manager->Enqueue(std::make_shared<SelfCancellingOp>("c", journal));
    Run();
    EXPECT_EQ(manager->UndoCount(), 0u);
    EXPECT_FALSE(log.Contains("[OP]JournalOp:c"));
}

TEST_F(OPManagerTest, ReplacingTheProjectEndsTheRunningOperationAndDropsTheQueue) {
    manager->Enqueue(Make("done"));
    Run();
    manager->Enqueue(Make("long", 50));
    manager->Enqueue(Make("queued")); // waits: "long" has not begun yet
    manager->Update();
    // Cleared so that the lines checked below come from Reset alone.
    journal.clear();
    manager->Reset();
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "queued.Begin"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "long.End"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "done.ReleaseUndo"), journal.end());
    EXPECT_TRUE(manager->Idle());
    EXPECT_EQ(manager->UndoCount(), 0u);
    EXPECT_EQ(manager->RedoCount(), 0u);
}
