/*
 * Runs time-based animations from one shared list. The Tweens functions create a tween and add it
 * to the list, the chained setters configure it, and Update advances each tween, which passes
 * eased progress to its setter. A tween ends by finishing its loops, by being killed or by losing
 * its target; it is then marked dead and swept from the list later. Callbacks may start or kill
 * tweens, so the list is walked through copies.
 */
#include "engine/tween/Tween.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace Engine {
namespace {

// Allocated once and never deleted, so the list stays usable while static objects are destroyed at
// exit.
std::vector<Tween::Ptr>& active() {
    static auto* list = new std::vector<Tween::Ptr>();
    return *list;
}

// An exception is logged and goes no further, so one failing callback doesn't stop the other
// tweens in the same update.
void call(const std::function<void()>& cb, const char* what) {
    if (!cb) return;
    try {
        cb();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in tween ") + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("exception in tween ") + what);
    }
}

template <typename V>
Tween::Ptr make(V from, V to, float duration, std::function<void(V)> setter) {
    auto apply = [from, to, setter = std::move(setter)](float p) {
        // p may leave 0..1 with overshooting curves, and the value then goes past its ends: from
        // 10 to 20 with p = 1.1 gives 21.
        if (setter) setter(from + (to - from) * p);
    };
    auto t = std::make_shared<Tween>(duration, std::move(apply));
    active().push_back(t);
    return t;
}

} // namespace

Tween::Tween(float duration, std::function<void(float)> apply)
    : duration_(duration > 0.0f ? duration : 0.0f), apply_(std::move(apply)) {}

Tween::Ptr Tween::SetEase(Ease ease) {
    ease_ = ease;
    return shared_from_this();
}
Tween::Ptr Tween::SetDelay(float seconds) {
    delay_ = delayLeft_ = std::max(0.0f, seconds);
    return shared_from_this();
}
Tween::Ptr Tween::SetLoops(int loops, LoopType type) {
    // Zero loops would have no meaning and becomes 1; a negative count never meets the end test in
    // Advance and so runs until killed.
    loops_ = loops == 0 ? 1 : loops;
    loopType_ = type;
    return shared_from_this();
}
Tween::Ptr Tween::SetIgnoreTimeScale(bool ignore) {
    ignoreTimeScale_ = ignore;
    return shared_from_this();
}
Tween::Ptr Tween::SetTarget(SceneObject* target) {
    target_ = Handle<SceneObject>(target);
    // Remembered separately, so that a tween that never had a target can be told from one whose
    // target is gone.
    hasTarget_ = target != nullptr;
    return shared_from_this();
}
Tween::Ptr Tween::OnStart(std::function<void()> cb) {
    onStart_ = std::move(cb);
    return shared_from_this();
}
Tween::Ptr Tween::OnUpdate(std::function<void()> cb) {
    onUpdate_ = std::move(cb);
    return shared_from_this();
}
Tween::Ptr Tween::OnComplete(std::function<void()> cb) {
    onComplete_ = std::move(cb);
    return shared_from_this();
}
Tween::Ptr Tween::OnKill(std::function<void()> cb) {
    onKill_ = std::move(cb);
    return shared_from_this();
}

void Tween::applyAt(float t) {
    if (!apply_) return;
    try {
        apply_(Evaluate(ease_, t));
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in tween setter: ") + e.what());
    } catch (...) {
        Log::Error("exception in tween setter");
    }
}

void Tween::finish(bool complete) {
    if (!alive_) return;
    // Cleared before any callback runs, so a Kill from inside one returns at once and nothing
    // fires twice.
    alive_ = false;
    if (complete) {
        // An even number of yoyo loops ends back at the start value, so completing early must land
        // there too.
        bool backwards = loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0;
        applyAt(backwards ? 0.0f : 1.0f);
        call(onComplete_, "OnComplete");
    }
    call(onKill_, "OnKill");
}

void Tween::Kill(bool complete) { finish(complete); }

bool Tween::Advance(float dt) {
    if (!alive_) return false;
    if (hasTarget_ && !target_) {
        finish(false);
        return false;
    }
    if (paused_) return true;
    if (delayLeft_ > 0.0f) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0.0f) return true;
        // The part of the frame left after the delay counts as play time: with 0.04 of delay left
        // and a dt of 0.1, the tween advances by 0.06.
        dt = -delayLeft_;
        delayLeft_ = 0.0f;
    }
    if (!started_) {
        started_ = true;
        call(onStart_, "OnStart");
        // OnStart may have killed the tween.
        if (!alive_) return false;
    }
    elapsed_ += dt;
    // One long frame can cover several loops. With duration 0.5 and elapsed_ 1.2, two loops are
    // counted and the setter runs once, at t = 0.4.
    while (alive_) {
        bool reverse = loopType_ == LoopType::Yoyo && (loopsDone_ % 2 == 1);
        if (duration_ <= 0.0f || elapsed_ >= duration_) {
            ++loopsDone_;
            if (loops_ > 0 && loopsDone_ >= loops_) {
                applyAt(reverse ? 0.0f : 1.0f);
                call(onUpdate_, "OnUpdate");
                // If OnUpdate killed the tween, finish has already run the closing callbacks.
                if (!alive_) return false;
                alive_ = false;
                call(onComplete_, "OnComplete");
                call(onKill_, "OnKill");
                return false;
            }
            elapsed_ = duration_ > 0.0f ? elapsed_ - duration_ : 0.0f;
            if (duration_ <= 0.0f) {
                applyAt(reverse ? 0.0f : 1.0f);
                break;
            } // an endless zero-length loop: once per frame
            continue;
        }
        float t = elapsed_ / duration_;
        applyAt(reverse ? 1.0f - t : t);
        call(onUpdate_, "OnUpdate");
        break;
    }
    return alive_;
}

Tween::Ptr Tweens::To(float from, float to, float duration, std::function<void(float)> setter) {
    return make<float>(from, to, duration, std::move(setter));
}
Tween::Ptr Tweens::To(glm::vec2 from, glm::vec2 to, float duration, std::function<void(glm::vec2)> setter) {
    return make<glm::vec2>(from, to, duration, std::move(setter));
}
Tween::Ptr Tweens::To(glm::vec3 from, glm::vec3 to, float duration, std::function<void(glm::vec3)> setter) {
    return make<glm::vec3>(from, to, duration, std::move(setter));
}
Tween::Ptr Tweens::To(glm::vec4 from, glm::vec4 to, float duration, std::function<void(glm::vec4)> setter) {
    return make<glm::vec4>(from, to, duration, std::move(setter));
}

Tween::Ptr Tweens::Delay(float seconds, std::function<void()> onComplete) {
    // The wait is the tween's duration, not its delay, and with no setter applyAt does nothing.
    auto t = std::make_shared<Tween>(seconds, nullptr);
    t->onComplete_ = std::move(onComplete);
    t->ease_ = Ease::Linear;
    active().push_back(t);
    return t;
}

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    // Tweens started by callbacks are not in the copy and first advance in the next update. Those
    // killed meanwhile are still in it, but Advance returns at once for them.
    std::vector<Tween::Ptr> snapshot = active(); // callbacks may start or kill tweens
    for (auto& t : snapshot) t->Advance(t->ignoreTimeScale_ ? unscaledDeltaTime : deltaTime);
    std::erase_if(active(), [](const Tween::Ptr& t) { return !t->alive_; });
}

int Tweens::KillTarget(SceneObject* target, bool complete) {
    int n = 0;
    std::vector<Tween::Ptr> snapshot = active();
    for (auto& t : snapshot)
        if (t->alive_ && t->hasTarget_ && t->target_ == target) {
            t->finish(complete);
            ++n;
        }
    std::erase_if(active(), [](const Tween::Ptr& t) { return !t->alive_; });
    return n;
}

void Tweens::KillAll(bool complete) {
    std::vector<Tween::Ptr> snapshot;
    // The shared list is emptied before callbacks run, so tweens they start survive.
    snapshot.swap(active());
    for (auto& t : snapshot) t->finish(complete);
}

int Tweens::ActiveCount() {
    // Killed tweens can stay in the list until the next sweep, so only live ones are counted.
    return static_cast<int>(std::count_if(active().begin(), active().end(), [](auto& t) { return t->alive_; }));
}

} // namespace Engine
