#include "media/export/EncodeWorker.h"

#include "media/native/QVNative.h"

namespace Quorvel::Logic {

namespace {
constexpr size_t kMaxQueued = 2; // frames waiting: bounds the memory and keeps the encoder fed
}

EncodeWorker::EncodeWorker(qv_enc* encoder) : encoder_(encoder), thread_([this] { Run(); }) {}

EncodeWorker::~EncodeWorker() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool EncodeWorker::Submit(std::int64_t k, std::vector<std::uint8_t>&& pixels, std::vector<float>&& audio,
                          Picture picture) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return queue_.size() < kMaxQueued || failed_ >= 0; });
    if (failed_ >= 0) return false;
    queue_.push_back({k, std::move(pixels), std::move(audio), picture});
    cv_.notify_all();
    return true;
}

bool EncodeWorker::Drain() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return (queue_.empty() && !busy_) || failed_ >= 0; });
    return failed_ < 0;
}

std::int64_t EncodeWorker::FailedFrame() const {
    std::lock_guard<std::mutex> lock(m_);
    return failed_;
}

std::vector<std::uint8_t> EncodeWorker::TakeBuffer() {
    std::lock_guard<std::mutex> lock(m_);
    if (spare_.empty()) return {};
    auto b = std::move(spare_.back());
    spare_.pop_back();
    return b;
}

void EncodeWorker::Run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [&] { return !queue_.empty() || stop_; });
        if (queue_.empty()) return; // stopped with nothing left
        Item item = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        const bool skip = failed_ >= 0;
        lock.unlock();
        const float* audio = item.audio.empty() ? nullptr : item.audio.data();
        const int count = static_cast<int>(item.audio.size());
        const std::uint8_t* pixels = item.pixels.empty() ? nullptr : item.pixels.data();
        int done = 1;
        if (!skip) {
            switch (item.picture) {
            case Picture::Repeat: done = qv_enc_repeat(encoder_, item.k, audio, count); break;
            case Picture::Planes: done = qv_enc_frame_planes(encoder_, item.k, pixels, audio, count); break;
            case Picture::Pixels: done = qv_enc_frame(encoder_, item.k, pixels, audio, count); break;
            }
        }
        const bool ok = done != 0;
        lock.lock();
        busy_ = false;
        if (!ok && failed_ < 0) failed_ = item.k;
        if (!item.pixels.empty() && spare_.size() < kMaxQueued + 1) spare_.push_back(std::move(item.pixels));
        cv_.notify_all();
    }
}

} // namespace Quorvel::Logic
