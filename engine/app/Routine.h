#pragma once
// Routines: functions that continue over frames (C++20 coroutines).
//
//   Engine::Routine FadeIn(Handle<Panel> panel) {
//       co_await Engine::WaitSeconds(0.25f);
//       while (panel && panel->Alpha() < 1) { panel->Step(); co_await Engine::NextFrame(); }
//       co_await OtherRoutine();            // runs the nested routine to its end
//   }
//   behaviour->StartRoutine(FadeIn(handle));
//
// A routine runs on its host behaviour: it starts at once (up to its first wait), resumes at
// most once per frame after the Update pass, and ends when its host is destroyed or its object
// deactivated. Parameters are copied into the routine; a lambda coroutine must not capture
// anything that can die before it ends (pass values or handles as parameters instead).
#include <coroutine>
#include <functional>
#include <memory>

namespace Engine {

struct WaitFrames {
    int frames = 1;
}; // resume `frames` frames later (at least 1)
inline WaitFrames NextFrame() { return WaitFrames{1}; }
struct WaitSeconds {
    float seconds = 0;
}; // scaled time (Time::CurrentTime)
struct WaitRealSeconds {
    float seconds = 0;
}; // unscaled time (Time::UnscaledTime)
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::function<bool()> ready; // the current wait; empty: resume at the next step
        Handle child;                // a nested routine being awaited (owned)
        int lastStepFrame = -1;      // resumes at most once per frame

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type();

        struct WaitAwaiter {
            std::function<bool()> condition;
            bool await_ready() const { return false; }
            void await_suspend(Handle h) { h.promise().ready = std::move(condition); }
            void await_resume() const {}
        };
        struct ChildAwaiter {
            Handle child;
            bool await_ready();
            bool await_suspend(Handle h);
            void await_resume() const {}
        };
        WaitAwaiter await_transform(WaitFrames w);
        WaitAwaiter await_transform(WaitSeconds w);
        WaitAwaiter await_transform(WaitRealSeconds w);
        WaitAwaiter await_transform(WaitUntil w);
        WaitAwaiter await_transform(WaitWhile w);
        ChildAwaiter await_transform(Routine&& nested);
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

    // Resumes the routine if its wait is over; returns true while it has more to do.
    // Hosts call this once per frame; the first call starts it.
    bool Step();

private:
    explicit Routine(Handle h) : handle_(h) {}
    static bool stepHandle(Handle h, bool first);
    Handle handle_;
};

} // namespace Engine
