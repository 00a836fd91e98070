#pragma once
// Hands work from a transfer's worker thread to the main thread through the main dispatcher.
// Without a dispatcher (a shut-down program) the work is dropped with a log line.
#include <functional>

namespace Quorvel::Account {

void PostToMain(std::function<void()> action);

} // namespace Quorvel::Account
