/*
 * Runs queued work in the late step of each frame. Any thread may add tasks under mutex_;
 * LateUpdate takes them out under the lock and calls them after releasing it, so a task can queue
 * more work without deadlock. Due frames are measured against s_curFrame, a counter shared by all
 * dispatchers and raised at the end of the step.
 */
#include "core/Dispatcher.h"

#include "engine/app/Redraw.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/Handle.h"

#include <exception>

namespace Quorvel {

namespace {
Engine::Handle<Dispatcher> gMainDispatcher;
} // namespace

Dispatcher* Dispatcher::Main() { return gMainDispatcher.Get(); }
void Dispatcher::SetMain(Dispatcher* main) { gMainDispatcher = main; }

std::atomic<int> Dispatcher::s_curFrame{0};

// The due frame is fixed at construction: a delay of 2 at frame 10 gives 12.
Dispatcher::Task::Task(std::function<void(std::any&)> cb, std::any param, int delay)
    : Paramater(std::move(param)), CB(std::move(cb)), Delay(delay + s_curFrame.load()) {}

Dispatcher::Task::Task(std::function<void(std::any&)> cb, std::any param)
    : Paramater(std::move(param)), CB(std::move(cb)), Delay(-1) {}

int Dispatcher::CurFrame() { return s_curFrame.load(); }
void Dispatcher::ResetFrameCounter() { s_curFrame.store(0); }

void Dispatcher::Enqueue(Engine::Routine routine) { StartRoutine(std::move(routine)); }

void Dispatcher::Enqueue(std::function<void(std::any&)> action, int delay, std::any param) {
    Task task(std::move(action), std::move(param), delay);
    std::lock_guard lock(mutex_);
    monoActions_.push_back(std::move(task));
}

void Dispatcher::Enqueue(std::function<void()> action, int delay) {
    std::function<void(std::any&)> cb;
    // An empty action is passed on empty instead of being wrapped, so LateUpdate can detect and
    // report it.
    if (action) cb = [a = std::move(action)](std::any&) { a(); };
    Enqueue(std::move(cb), delay, std::any());
}

void Dispatcher::EnqueueThreadAction(Task task) {
    std::lock_guard lock(mutex_);
    threadActions_.push_back(std::move(task));
}

// Counts actions that are not due yet, but neither running routines nor the pointer-release
// action.
bool Dispatcher::HasTask() const {
    std::lock_guard lock(mutex_);
    return !monoActions_.empty() || !threadActions_.empty();
}

// pointerUpCB_ is not covered by mutex_, so call this on the thread that runs LateUpdate.
void Dispatcher::EnqueuePointerUpAction(std::function<void()> cb) { pointerUpCB_ = std::move(cb); }

namespace {

void runGuarded(Dispatcher::Task& task) {
    // Catching everything lets the remaining tasks run and the frame counter still advance after
    // one of them throws.
    try {
        task.CB(task.Paramater);
    } catch (...) {
        Engine::Log::Error("exception in dispatcher, ignore");
    }
}

} // namespace

void Dispatcher::LateUpdate() {
    // 1. One worker-thread task, the oldest; one without a parameter is dropped unrun.
    Task threadTask;
    bool haveThreadTask = false;
    {
        std::lock_guard lock(mutex_);
        if (!threadActions_.empty()) {
            threadTask = std::move(threadActions_.front());
            threadActions_.erase(threadActions_.begin());
            haveThreadTask = true;
        }
    }
    // This runs before the main-thread actions are collected, so an action it queues with delay 0
    // still runs in this same step.
    if (haveThreadTask && threadTask.CB && threadTask.Paramater.has_value()) runGuarded(threadTask);

    // 2. Due main-thread actions, newest first, among those queued before this step began.
    std::vector<Task> due;
    int emptyEntries = 0;
    {
        std::lock_guard lock(mutex_);
        int frame = s_curFrame.load();
        // Walking backwards keeps the index valid, since an erase only shifts entries already
        // visited. With A, B and C queued in that order and all due, C runs first.
        for (size_t i = monoActions_.size(); i-- > 0;) {
            if (!monoActions_[i].CB) {
                ++emptyEntries;
                monoActions_.erase(monoActions_.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (frame >= monoActions_[i].Delay) {
                due.push_back(std::move(monoActions_[i]));
                monoActions_.erase(monoActions_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    // Reported after the lock is released, once per empty entry removed above.
    for (int i = 0; i < emptyEntries; ++i)
        Engine::Log::Error("something wrong please check, maybe caused by thread action? check OSSManager");
    // Anything these tasks queue waits for the next step at the earliest, because due is already
    // complete.
    for (Task& task : due) runGuarded(task);
    // A queued task may change what the window shows (a panel finishing its build a frame later
    // sets its pictures directly): the window draws after any task ran.
    if (haveThreadTask || !due.empty()) Engine::Redraw::Request();

    // 3. The pointer-release action.
    if (pointerUpCB_ && Engine::Input::PointerReleased()) {
        // Cleared before the call, so the callback can register a new action for a later release
        // without having it wiped afterwards.
        std::function<void()> cb = std::move(pointerUpCB_);
        pointerUpCB_ = nullptr;
        try {
            cb();
        } catch (...) {
            Engine::Log::Error("exception in dispatcher, ignore");
        }
    }

    // 4. The frame counter.
    s_curFrame.fetch_add(1);
}

} // namespace Quorvel
