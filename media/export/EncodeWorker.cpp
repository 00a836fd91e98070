#include "media/export/EncodeWorker.h"

#include <cerrno>

#include "media/export/ScopeSeconds.h"
#include "media/native/QVNative.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace Quorvel::Logic {

namespace {
constexpr size_t kMaxQueued = 2; // frames waiting: bounds the memory and keeps the encoder fed

// The calling thread's nice value raised by `by` (on Linux a thread's own; threads it starts
// inherit it). Lowering one's own priority needs no privilege.
void LowerOwnPriority(int by) {
#if defined(__linux__)
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0) setpriority(PRIO_PROCESS, self, now + by);
#else
    (void)by;
#endif
}
} // namespace

std::unique_ptr<EncodeWorker> EncodeWorker::Open(const qv_enc_params& params) {
    std::unique_ptr<EncodeWorker> w(new EncodeWorker());
    // The parameters' texts are the caller's: they live until the encoder has opened.
    w->thread_ = std::thread([worker = w.get(), &params] { worker->Run(params, kNicer); });
    std::unique_lock<std::mutex> lock(w->m_);
    w->cv_.wait(lock, [&] { return !w->opening_; });
    if (w->encoder_) return w;
    lock.unlock();
    w->thread_.join(); // the thread ended when the encoder did not open
    return nullptr;
}

EncodeWorker::~EncodeWorker() { Abandon(); }

void EncodeWorker::Stop(bool drop) {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        if (drop) queue_.clear();
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool EncodeWorker::Finish() {
    const bool drained = Drain();
    Stop(false);
    qv_enc* enc = encoder_;
    encoder_ = nullptr;
    if (!enc) return false;
    if (!drained) {
        qv_enc_abort(enc);
        return false;
    }
    return qv_enc_close(enc) != 0;
}

void EncodeWorker::Abandon() {
    Stop(true);
    if (encoder_) qv_enc_abort(encoder_);
    encoder_ = nullptr;
}

bool EncodeWorker::Submit(std::int64_t k, std::vector<std::uint8_t>&& pixels, std::vector<float>&& audio,
                          Picture picture) {
    std::unique_lock<std::mutex> lock(m_);
    if (queue_.size() >= kMaxQueued && failed_ < 0) {
        const ScopeSeconds waiting(waited_);
        cv_.wait(lock, [&] { return queue_.size() < kMaxQueued || failed_ >= 0; });
    }
    if (failed_ >= 0 || stop_) return false;
    queue_.push_back({k, std::move(pixels), std::move(audio), picture});
    cv_.notify_all();
    return true;
}

bool EncodeWorker::Drain() {
    std::unique_lock<std::mutex> lock(m_);
    const ScopeSeconds waiting(waited_);
    cv_.wait(lock, [&] { return (queue_.empty() && !busy_) || failed_ >= 0; });
    return failed_ < 0;
}

std::int64_t EncodeWorker::FailedFrame() const {
    std::lock_guard<std::mutex> lock(m_);
    return failed_;
}

double EncodeWorker::WaitSeconds() const {
    std::lock_guard<std::mutex> lock(m_);
    return waited_;
}

std::vector<std::uint8_t> EncodeWorker::TakeBuffer() {
    std::lock_guard<std::mutex> lock(m_);
    if (spare_.empty()) return {};
    auto b = std::move(spare_.back());
    spare_.pop_back();
    return b;
}

void EncodeWorker::Run(const qv_enc_params& params, int nice) {
    LowerOwnPriority(nice);
    qv_enc* opened = qv_enc_open(&params);
    std::unique_lock<std::mutex> lock(m_);
    encoder_ = opened;
    opening_ = false;
    cv_.notify_all();
    if (!opened) return;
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
            case Picture::Repeat: done = qv_enc_repeat(opened, item.k, audio, count); break;
            case Picture::Planes: done = qv_enc_frame_planes(opened, item.k, pixels, audio, count); break;
            case Picture::Pixels: done = qv_enc_frame(opened, item.k, pixels, audio, count); break;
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
