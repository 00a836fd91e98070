#pragma once
// One background task slot of a media asset. Starting a task first cancels the previous one and
// waits for it to end, so two decodes of the same asset never run at once and a stale result never
// lands after a newer one. Work polls its stop token and returns early when asked.
#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace Quorvel::Native {

class MediaTask {
public:
    using Work = std::function<void(std::stop_token)>;

    explicit MediaTask(std::string name = "media task") : name_(std::move(name)) {}
    ~MediaTask() { Cancel(true); }
    MediaTask(const MediaTask&) = delete;
    MediaTask& operator=(const MediaTask&) = delete;

    // Cancels and awaits the running task, then starts `work` on a new thread. False (logged)
    // when called from the task's own thread, which could never await itself.
    bool Run(Work work);
    // Asks the running task to stop; with `wait`, returns once it has ended.
    void Cancel(bool wait);
    // Waits for the running task to end without asking it to stop.
    void Wait();
    bool IsRunning() const { return running_.load(); }
    bool OnTaskThread() const;

private:
    std::string name_;
    std::mutex mutex_; // guards thread_ (Run/Cancel from several callers)
    std::jthread thread_;
    std::atomic<bool> running_{false};
    std::atomic<std::thread::id> workerId_{};
};

} // namespace Quorvel::Native
