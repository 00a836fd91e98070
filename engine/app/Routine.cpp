#include "engine/app/Routine.h"

#include "engine/app/Time.h"
#include "engine/log/Log.h"

#include <exception>

namespace Engine {

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; its host and every other routine go on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in routine: ") + e.what());
    } catch (...) {
        Log::Error("exception in routine");
    }
}

Routine::promise_type::~promise_type() {
    if (child) child.destroy();
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitFrames w) {
    int due = Time::FrameCount() + (w.frames < 1 ? 1 : w.frames);
    return {[due] { return Time::FrameCount() >= due; }};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds w) {
    float due = Time::CurrentTime() + w.seconds;
    return {[due] { return Time::CurrentTime() >= due; }};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
    float due = Time::UnscaledTime() + w.seconds;
    return {[due] { return Time::UnscaledTime() >= due; }};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitUntil w) {
    return {std::move(w.condition)};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitWhile w) {
    auto c = std::move(w.condition);
    return {[c] { return !c(); }};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& nested) {
    Handle h = nested.handle_;
    nested.handle_ = nullptr; // the awaiting routine owns it from here
    return {h};
}

bool Routine::promise_type::ChildAwaiter::await_ready() {
    // The nested routine starts at once; one that ends without waiting costs no frame.
    if (!child) return true;
    if (!stepHandle(child, true)) {
        child.destroy();
        child = nullptr;
        return true;
    }
    return false;
}

bool Routine::promise_type::ChildAwaiter::await_suspend(Handle h) {
    h.promise().child = child;
    h.promise().ready = nullptr;
    child = nullptr;
    return true;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::Step() {
    if (!handle_ || handle_.done()) return false;
    bool first = handle_.promise().lastStepFrame < 0 && !handle_.promise().child;
    return stepHandle(handle_, first);
}

// Returns true while the routine has more to do.
bool Routine::stepHandle(Handle h, bool first) {
    promise_type& p = h.promise();
    if (h.done()) return false;
    if (!first) {
        if (p.child) {
            if (stepHandle(p.child, false)) return true;
            p.child.destroy();
            p.child = nullptr; // the nested routine ended: the awaiting one goes on in this frame
        } else {
            if (p.lastStepFrame == Time::FrameCount()) return true;
            if (p.ready && !p.ready()) return true;
        }
    }
    p.ready = nullptr;
    p.lastStepFrame = Time::FrameCount();
    h.resume();
    return !h.done();
}

} // namespace Engine
