#pragma once
// Decodes one video stream to RGB24 frames at a reduced size, with exact seeking:
// a seek lands on the frame shown at the asked time, not on the key frame before it.
#include <cstdint>
#include <vector>

#include "media/native/FrameConverter.h"
#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"
#include "media/native/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Quorvel::Native {

class VideoDecoder {
public:
    VideoDecoder() = default;
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;
    ~VideoDecoder();

    bool Open(const char* path, float res);
    const qv_video_info& Info() const { return info_; }
    const uint8_t* Seek(double time, bool backward, double* frameTime);
    const uint8_t* Next(double* frameTime);

private:
    double FrameTime(const AVFrame* frame);
    bool SeekDemuxer(double time);
    const uint8_t* Publish(AVFrame* frame, double time, double* frameTime);
    // The next frame in order into scratch_ (the kept lookahead first); false at the end.
    bool TakeFrame(double& time);
    void KeepAsLookahead(AVFrame* frame, double time);

    InputFile input_;
    StreamDecoder decoder_;
    AVFrame* scratch_ = nullptr;
    AVFrame* lookahead_ = nullptr; // decoded past a seek target; the next frame in order
    bool hasLookahead_ = false;
    double lookaheadTime_ = 0.0;
    AVRational timeBase_{1, 1};
    int64_t startPts_ = 0;
    double frameDuration_ = 1.0 / 30.0;
    double lastTime_ = -1.0; // time of the last decoded frame (for frames without a stamp)
    bool hasCurrent_ = false;
    double currentTime_ = 0.0;
    qv_video_info info_{};
    FrameConverter converter_;
    std::vector<uint8_t> rgb_;
};

} // namespace Quorvel::Native
