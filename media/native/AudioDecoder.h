#pragma once
// Streams one audio stream as interleaved float at a chosen rate and channel count.
#include <cstdint>
#include <vector>

#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"
#include "media/native/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
}

namespace Quorvel::Native {

class AudioDecoder {
public:
    AudioDecoder() = default;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;
    ~AudioDecoder();

    bool Open(const char* path, int rate, int channels);
    const qv_audio_info& Info() const { return info_; }
    int64_t Read(float* out, int64_t maxFrames);
    float Progress() const;

private:
    bool Resample(const AVFrame* frame); // appends converted samples to pending_
    bool Flush();
    bool SetupResampler(const AVFrame* frame);

    InputFile input_;
    StreamDecoder decoder_;
    AVFrame* frame_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVChannelLayout swrInLayout_{};
    int swrInRate_ = 0;
    int swrInFormat_ = -1;
    bool decodeDone_ = false;
    bool flushed_ = false;
    bool started_ = false;
    double startTime_ = 0.0;     // format start: the zero of media time
    double decodedTime_ = 0.0;   // media time reached so far
    std::vector<float> pending_; // converted, not yet handed out
    size_t pendingRead_ = 0;
    qv_audio_info info_{};
};

} // namespace Quorvel::Native
