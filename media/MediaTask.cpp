#include "media/MediaTask.h"

#include <exception>

#include "engine/log/Log.h"

namespace Quorvel::Native {

bool MediaTask::OnTaskThread() const { return running_.load() && workerId_.load() == std::this_thread::get_id(); }

bool MediaTask::Run(Work work) {
    if (OnTaskThread()) {
        Engine::Log::Error(name_ + ": a task can't restart itself from its own thread");
        return false;
    }
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    running_ = true;
    thread_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
        workerId_ = std::this_thread::get_id();
        try {
            work(stop);
        } catch (const std::exception& e) {
            Engine::Log::Error(name_ + " failed: " + e.what());
        } catch (...) {
            Engine::Log::Error(name_ + " failed");
        }
        workerId_ = std::thread::id{};
        running_ = false;
    });
    return true;
}

void MediaTask::Cancel(bool wait) {
    if (OnTaskThread()) {
        thread_.request_stop();
        return;
    }
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    thread_.request_stop();
    if (wait) thread_.join();
}

void MediaTask::Wait() {
    if (OnTaskThread()) return;
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
}

} // namespace Quorvel::Native
