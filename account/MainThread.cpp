/*
 * Queues work for the main thread and turns byte counts into fractions for it. The progress
 * function runs on the transfer's thread and calls the caller's function only from an action it
 * posts.
 */
#include "account/MainThread.h"

#include "core/Dispatcher.h"
#include "engine/log/Log.h"

namespace Quorvel::Account {

void PostToMain(std::function<void()> action) {
    Dispatcher* d = Dispatcher::Main();
    if (!d) {
        Engine::Log::Warning("no main-thread dispatcher: a transfer's result is dropped");
        return;
    }
    // A worker task runs only with a parameter; the action travels as one.
    d->EnqueueThreadAction(
        Dispatcher::Task([](std::any& p) { std::any_cast<std::function<void()>&>(p)(); }, std::any(std::move(action))));
}

std::function<void(std::uint64_t, std::uint64_t)>
PercentProgress(const std::atomic<bool>* cancel, std::function<void(float)> cb, std::shared_ptr<void> keepAlive) {
    // Shared so that copies of the returned function agree on the last percent; -1 lets 0%
    // through.
    auto last = std::make_shared<int>(-1);
    return
        [cancel, cb = std::move(cb), keepAlive = std::move(keepAlive), last](std::uint64_t done, std::uint64_t total) {
            if (!cb || total == 0) return;
            const float p = static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
            const int percent = static_cast<int>(p * 100);
            if (percent == *last) return;
            *last = percent;
            // The flag is read when the action runs, so updates queued before a cancel are dropped
            // too; keepAlive holds its owner until then.
            PostToMain([cancel, cb, keepAlive, p] {
                if (!cancel || !cancel->load()) cb(p);
            });
        };
}

} // namespace Quorvel::Account
