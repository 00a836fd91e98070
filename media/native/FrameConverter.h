#pragma once
// Converts decoded frames to packed RGB (RGB24 or RGBA) at a given size, honouring the frame's
// colour matrix and range. One converter per handle; it reuses its scaler while the input stays alike.
#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace Quorvel::Native {

class FrameConverter {
public:
    FrameConverter() = default;
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;
    ~FrameConverter();

    // Writes `frame` as `format` (AV_PIX_FMT_RGB24 or AV_PIX_FMT_RGBA) of width x height into `dst`
    // (rows of width x bytes-per-pixel, no padding). False (logged) when no scaler fits.
    bool Convert(const AVFrame* frame, AVPixelFormat format, int width, int height, uint8_t* dst);
    // Bytes a destination needs past its last pixel: swscale's vector writers of packed RGB24
    // store up to 16 bytes beyond it.
    static constexpr size_t TailPadding = 64;

private:
    SwsContext* sws_ = nullptr;
    const SwsContext* configured_ = nullptr; // the scaler the colour details below were set on
    int matrix_ = -1;
    bool fullRange_ = false;
};

} // namespace Quorvel::Native
