#pragma once
// The main-thread queue: actions run a number of frames later, tasks handed over by worker
// threads (one per frame), routines that continue over frames, and one action for the next
// pointer release. Its work runs in the late step of every frame, after every Update.
#include "engine/app/Routine.h"
#include "engine/scene/Component.h"

#include <any>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace Quorvel {

class Dispatcher : public Engine::Behaviour {
public:
    struct Task {
        std::any Paramater; // handed to CB; empty stands for null
        std::function<void(std::any&)> CB;
        int Delay = -1; // due frame; -1 for worker-thread tasks

        Task() = default;
        // Due at CurFrame + delay.
        Task(std::function<void(std::any&)> cb, std::any param, int delay);
        // Without a delay (worker-thread tasks).
        Task(std::function<void(std::any&)> cb, std::any param);
    };

    // Raised by one at the end of every late step; readable from any thread.
    static int CurFrame();

    // The main scene's dispatcher: set by the application object, null without one.
    static Dispatcher* Main();
    static void SetMain(Dispatcher* dispatcher);

    // Starts the routine on the dispatcher's object at once.
    void Enqueue(Engine::Routine routine);
    // Runs `action(param)` in the late step of frame CurFrame + delay. Any thread.
    void Enqueue(std::function<void(std::any&)> action, int delay, std::any param);
    void Enqueue(std::function<void()> action, int delay);
    // From a worker thread: runs in a later late step, one task per frame, oldest first.
    void EnqueueThreadAction(Task task);
    bool HasTask() const;
    // Replaces the pending action for the next primary or secondary pointer release.
    void EnqueuePointerUpAction(std::function<void()> cb);

    void LateUpdate() override;

    // For tests: start the frame counter at 0 again.
    static void ResetFrameCounter();

private:
    static std::atomic<int> s_curFrame;
    mutable std::mutex mutex_;
    std::vector<Task> monoActions_;   // oldest first
    std::vector<Task> threadActions_; // oldest first
    std::function<void()> pointerUpCB_;
};

} // namespace Quorvel
