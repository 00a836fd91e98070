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

} // namespace Quorvel::Account
