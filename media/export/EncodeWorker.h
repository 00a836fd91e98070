#pragma once
// Hands the exported frames to the native encoder on a thread of its own, so that converting and
// encoding frame k overlaps drawing frame k + 1. The worker owns the encoder from its opening to
// its end and touches only what it is given: each frame's picture and audio (moved in, never
// shared).
//
// The encoder is opened on the worker's thread after that thread has lowered its own scheduling
// priority, so the encoder's threads (which inherit it) give way to the drawing thread and the
// software rasterizer's threads whenever they compete for a core: a rasterizer thread kept waiting
// holds up every other one at the end of its pass. With cores to spare the encoder runs as fast as
// before, and what it writes is the same.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct qv_enc;
struct qv_enc_params;

namespace Quorvel::Logic {

class EncodeWorker {
public:
    // How much nicer than the opening thread the worker and the encoder's threads run.
    static constexpr int kNicer = 10;

    // Opens the encoder of `params` on a new worker; null (the worker gone) when it does not open.
    static std::unique_ptr<EncodeWorker> Open(const qv_enc_params& params);
    // Abandons the file unless Finish ran.
    ~EncodeWorker();
    EncodeWorker(const EncodeWorker&) = delete;
    EncodeWorker& operator=(const EncodeWorker&) = delete;

    // What a frame's pixels are: the encoder's own layout (empty for audio only), the video's 4:2:0
    // planes already converted, or nothing, the picture of the frame before shown again.
    enum class Picture { Pixels, Planes, Repeat };
    // Queues frame k; waits while two frames already wait. False once a frame has failed.
    bool Submit(std::int64_t k, std::vector<std::uint8_t>&& pixels, std::vector<float>&& audio,
                Picture picture = Picture::Pixels);
    // Waits until every queued frame reached the encoder; false when one failed (FailedFrame).
    bool Drain();
    // Encodes what is queued, then the encoder's own delayed frames, and finishes the file; false
    // when a frame or the file failed (the file is gone then).
    bool Finish();
    // Drops the frames still queued and abandons the file (its temporary file removed).
    void Abandon();
    std::int64_t FailedFrame() const;
    // A picture buffer to fill for the next Submit (one the worker has finished with, when there is).
    std::vector<std::uint8_t> TakeBuffer();
    // Seconds Submit and Drain have waited for the worker so far.
    double WaitSeconds() const;

private:
    EncodeWorker() = default;
    struct Item {
        std::int64_t k;
        std::vector<std::uint8_t> pixels;
        std::vector<float> audio;
        Picture picture;
    };
    void Run(const qv_enc_params& params, int nice);
    // Ends the thread once it has done the queue (or dropped it, with `drop`).
    void Stop(bool drop);

    qv_enc* encoder_ = nullptr;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<Item> queue_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool opening_ = true;
    bool busy_ = false;
    bool stop_ = false;
    std::int64_t failed_ = -1;
    double waited_ = 0.0;
    std::thread thread_;
};

} // namespace Quorvel::Logic
