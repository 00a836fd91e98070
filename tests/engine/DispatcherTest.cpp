/*
 * Drives a Dispatcher through whole engine frames and checks when queued work runs, in what order,
 * and what happens when it fails. Tests queue work directly, from a worker thread or from the
 * Hook's onUpdate, then call Frames to let the dispatcher take its turn. The Hook also changes
 * input in the middle of a frame, ahead of the dispatcher's late step. Frame numbers in the
 * expectations count from the reset in SetUp, which the static CurFrame needs because it is shared
 * between tests.
 */
#include "EngineFixture.h"

#include "core/Dispatcher.h"
#include "engine/app/Redraw.h"
#include "engine/input/Input.h"

#include <stdexcept>
#include <thread>

using namespace Engine;
using Quorvel::Dispatcher;

namespace {

class DispatcherTest : public QvTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The counter is static and would carry over from an earlier test; the tests rely on their
        // first frame being 0.
        Dispatcher::ResetFrameCounter();
        d = SceneObject::Create("Dispatcher")->AddComponent<Dispatcher>();
        // A behaviour that runs its Update before the dispatcher's late step each frame.
        updater = SceneObject::Create("Updater")->AddComponent<Hook>();
    }
    struct Hook : Behaviour {
        std::function<void()> onUpdate;
        void Update() override {
            // Calling an empty std::function throws std::bad_function_call, so frames with no
            // action set must skip the call.
            if (onUpdate) onUpdate();
        }
    };
    Dispatcher* d = nullptr;
    Hook* updater = nullptr;
};

} // namespace

TEST_F(DispatcherTest, DueActionsRunNewestFirstAtTheirFrame) {
    std::vector<std::string> ran;
    updater->onUpdate = [&] {
        // Update runs every frame, so without this guard frames 1 and 2 would queue the four
        // actions again and the size check would fail.
        if (Dispatcher::CurFrame() != 0) return;
        d->Enqueue([&] { ran.push_back("first@" + std::to_string(Dispatcher::CurFrame())); }, 0);
        d->Enqueue([&] { ran.push_back("second@" + std::to_string(Dispatcher::CurFrame())); }, 0);
        d->Enqueue([&] { ran.push_back("delay1@" + std::to_string(Dispatcher::CurFrame())); }, 1);
        d->Enqueue(
            [&](std::any& p) {
                // The cast names the exact stored type. The parameter is therefore passed as a
                // std::string; a bare literal would be stored as const char* and the cast would
                // throw.
                ran.push_back(std::any_cast<std::string>(p) + "@" + std::to_string(Dispatcher::CurFrame()));
            },
            2, std::string("delay2"));
    };
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"second@0", "first@0"}));
    EXPECT_TRUE(d->HasTask()); // waiting for their frames
    Frames(1);
    EXPECT_EQ(ran.back(), "delay1@1");
    Frames(1);
    EXPECT_EQ(ran.back(), "delay2@2");
    EXPECT_EQ(ran.size(), 4u);
    EXPECT_FALSE(d->HasTask());
    EXPECT_EQ(Dispatcher::CurFrame(), 3);
}

TEST_F(DispatcherTest, AnActionEnqueuedByAnActionWaitsForTheNextFrame) {
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        // The action queues itself while it is running. With delay 0 it becomes due in the next
        // frame, so three frames give three runs and one copy is still queued at the end. It
        // refers to again by reference, so again has to outlive those frames.
        d->Enqueue(again, 0);
    };
    d->Enqueue(again, 0);
    Frames(3);
    EXPECT_EQ(runs, 3); // once per frame, not over and over within one
}

TEST_F(DispatcherTest, WorkerTasksRunOnePerFrameOldestFirstAndNeedAParameter) {
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i)
            d->EnqueueThreadAction(Dispatcher::Task([&ran](std::any& p) { ran.push_back(std::any_cast<int>(p)); }, i));
        // An empty std::any marks the task as having no parameter. If it ran anyway, -1 would show
        // up in ran.
        d->EnqueueThreadAction(Dispatcher::Task([&ran](std::any&) { ran.push_back(-1); }, std::any()));
        d->Enqueue([&ran] { ran.push_back(100); }, 0); // delayed actions may come from workers too
    });
    // The worker only queues; the lambdas touch ran later, during Frames. Joining first makes the
    // queue order certain.
    worker.join();
    Frames(1);
    // The first frame takes one worker task, 1, and also the due delayed action, 100. Tasks 2 and
    // 3 wait for a frame each.
    EXPECT_EQ(ran, (std::vector<int>{1, 100}));
    Frames(3);
    EXPECT_EQ(ran, (std::vector<int>{1, 100, 2, 3})); // the null-parameter task was dropped unrun
    EXPECT_FALSE(d->HasTask());
}

TEST_F(DispatcherTest, FailingAndEmptyActionsAreLoggedAndTheRestRuns) {
    std::vector<std::string> ran;
    d->Enqueue([&] { ran.push_back("old"); }, 0);
    d->Enqueue([] { throw std::runtime_error("bad"); }, 0);
    d->Enqueue(std::function<void()>(), 0);
    // An int is not a std::exception, so a handler for that type alone would let this one escape.
    d->EnqueueThreadAction(Dispatcher::Task([](std::any&) { throw 42; }, 1));
    d->Enqueue([&] { ran.push_back("new"); }, 0);
    Frames(1);
    // The two failing delayed actions sit between "new" and "old", so reaching "old" shows that a
    // failure does not end the pass.
    EXPECT_EQ(ran, (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(LogCount("exception in dispatcher, ignore"), 2);
    EXPECT_EQ(LogCount("something wrong please check, maybe caused by thread action? check OSSManager"), 1);
    EXPECT_FALSE(d->HasTask());
}

TEST_F(DispatcherTest, PointerReleaseActionRunsOnceOnTheNextRelease) {
    struct Case {
        const char* what;
        std::function<void()> press, release;
    };
    const std::vector<Case> cases = {
        {"primary button", [] { Input::SetMouseButton(0, true); }, [] { Input::SetMouseButton(0, false); }},
        {"secondary button", [] { Input::SetMouseButton(1, true); }, [] { Input::SetMouseButton(1, false); }},
        {"touch",
         [] {
             Input::SetTouch(7, TouchPhase::Began, {1, 1});
         },
         [] {
             Input::SetTouch(7, TouchPhase::Ended, {1, 1});
         }},
    };
    for (const Case& c : cases) {
        int calls = 0;
        d->EnqueuePointerUpAction([&] { ++calls; });
        // Input changes from within Update, so the edge falls in the same frame that the
        // dispatcher looks at afterwards.
        updater->onUpdate = c.press;
        Frames(1);
        updater->onUpdate = nullptr;
        Frames(2);
        EXPECT_EQ(calls, 0) << c.what; // pressed and held: nothing yet
        updater->onUpdate = c.release;
        Frames(1);
        updater->onUpdate = nullptr;
        EXPECT_EQ(calls, 1) << c.what;
        // A second press and release with nothing registered anew: calls stays 1 because the first
        // release used the action up.
        updater->onUpdate = c.press;
        Frames(1);
        updater->onUpdate = c.release;
        Frames(1);
        EXPECT_EQ(calls, 1) << c.what; // one-shot
        updater->onUpdate = nullptr;
    }
    // The middle button is not a pointer release.
    int middle = 0;
    d->EnqueuePointerUpAction([&] { ++middle; });
    Input::SetMouseButton(2, true);
    Frames(1);
    updater->onUpdate = [] { Input::SetMouseButton(2, false); };
    Frames(1);
    EXPECT_EQ(middle, 0);
}

TEST_F(DispatcherTest, RoutinesRunOnTheDispatcher) {
    std::vector<int> frames;
    // The vector is passed as a parameter because a coroutine keeps its parameters in its own
    // frame. A capture would live in the temporary lambda, which is gone once this statement ends,
    // before the routine resumes.
    d->Enqueue([](std::vector<int>* f) -> Routine {
        f->push_back(Time::FrameCount());
        co_await WaitFrames{2};
        f->push_back(Time::FrameCount());
    }(&frames));
    // The routine has already run up to its first co_await inside Enqueue, before any frame was
    // stepped.
    EXPECT_EQ(frames, (std::vector<int>{0}));
    Frames(3);
    EXPECT_EQ(frames, (std::vector<int>{0, 2}));
}

TEST_F(DispatcherTest, AFrameThatRanATaskIsDrawn) {
    // A task may change what the window shows, and nothing else may ask for the drawing then.
    bool ran = false;
    d->Enqueue([&] { ran = true; }, 1);
    Frames(1);
    // With delay 1 the action is not due in the frame just stepped, so this value is taken right
    // before the frame that runs it.
    const unsigned before = Redraw::Generation();
    Frames(1);
    ASSERT_TRUE(ran);
    EXPECT_NE(Redraw::Generation(), before) << "the frame that ran it asks for a drawing";
    const unsigned after = Redraw::Generation();
    Frames(1);
    EXPECT_EQ(Redraw::Generation(), after) << "a frame with no task asks for none";
}
