#pragma once
// Hands work from a transfer's worker thread to the main thread through the main dispatcher.
// Without a dispatcher (a shut-down program) the work is dropped with a log line.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Quorvel::Account {

void PostToMain(std::function<void()> action);

// A transfer's byte progress as a fraction on the main thread, posted only when the whole percent
// changes (about a hundred posts for any size), and not once `cancel` is set.
std::function<void(std::uint64_t done, std::uint64_t total)>
PercentProgress(const std::atomic<bool>* cancel, std::function<void(float)> cb, std::shared_ptr<void> keepAlive);

} // namespace Quorvel::Account
