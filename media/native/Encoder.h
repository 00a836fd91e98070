#pragma once
// Encodes pictures and streamed interleaved audio into an MP4 (H.264 or HEVC with AAC).
// The file is written under a temporary name and renamed only when it is complete, so a failed
// or abandoned export never leaves a half-written file under the final name.
#include <cstdint>
#include <string>
#include <vector>

#include "media/native/QVNative.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace Quorvel::Native {

class Encoder {
public:
    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder(); // an encoder not closed is aborted

    bool Open(const qv_enc_params& params);
    // With `repeat` (and no pixels) the last picture again; with `planes` the pixels are already
    // the 4:2:0 planes (Y, U, V, rows top first) and are taken as they are.
    bool Frame(int64_t frame, const uint8_t* pixels, const float* audio, int count, bool repeat = false,
               bool planes = false);
    bool Close();
    void Abort();

private:
    bool OpenVideo(const qv_enc_params& params);
    bool OpenAudio(const qv_enc_params& params);
    bool EncodeAudio(bool final);
    // Sends `frame` (null = end) to `codec` and writes every packet it gives back.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    void Release();

    std::string finalPath_;
    std::string tempPath_;
    AVFormatContext* out_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    SwsContext* sws_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* samples_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVPixelFormat inputFormat_ = AV_PIX_FMT_RGBA;
    int inputBytes_ = 4;
    bool bottomUp_ = false;
    int channels_ = 0;
    int64_t lastFrame_ = -1;
    int64_t audioPts_ = 0;
    std::vector<float> audioPending_; // interleaved values not yet encoded (any count)
    bool headerWritten_ = false;
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace Quorvel::Native
