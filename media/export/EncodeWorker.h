#pragma once
// Hands the exported frames to the native encoder on a thread of its own, so that converting and
// encoding frame k overlaps drawing frame k + 1. The worker touches only what it is given: each
// frame's picture and audio (moved in, never shared) and the encoder, which nobody else uses
// until Drain or the destructor returned.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct qv_enc;

namespace Quorvel::Logic {

class EncodeWorker {
public:
    explicit EncodeWorker(qv_enc* encoder);
    // Stops after the frames already queued.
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
    std::int64_t FailedFrame() const;
    // A picture buffer to fill for the next Submit (one the worker has finished with, when there is).
    std::vector<std::uint8_t> TakeBuffer();

private:
    struct Item {
        std::int64_t k;
        std::vector<std::uint8_t> pixels;
        std::vector<float> audio;
        Picture picture;
    };
    void Run();

    qv_enc* encoder_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<Item> queue_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool busy_ = false;
    bool stop_ = false;
    std::int64_t failed_ = -1;
    std::thread thread_;
};

} // namespace Quorvel::Logic
