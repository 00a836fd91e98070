#include "media/native/FrameConverter.h"

#include "media/native/NativeCommon.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace Quorvel::Native {
namespace {

// The deprecated full-range "J" formats: scale them as their plain twins with the range set,
// which keeps swscale from warning on every frame.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

int SwsMatrix(AVColorSpace space, int height) {
    switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

} // namespace

FrameConverter::~FrameConverter() { sws_freeContext(sws_); }

bool FrameConverter::Convert(const AVFrame* frame, AVPixelFormat format, int width, int height, uint8_t* dst) {
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = PlainFormat(static_cast<AVPixelFormat>(frame->format), fullRange);
    // Same size: swscale's unscaled SIMD path (it ignores the filter); smaller: area averaging.
    const bool sameSize = width == frame->width && height == frame->height;
    const bool shrinking = width < frame->width || height < frame->height;
    const int flags = sameSize ? SWS_BILINEAR : (shrinking ? SWS_AREA : SWS_BICUBIC) | SWS_ACCURATE_RND;
    sws_ = sws_getCachedContext(sws_, frame->width, frame->height, source, width, height, format, flags, nullptr,
                                nullptr, nullptr);
    if (!sws_) {
        LogLine(AV_LOG_ERROR, "frame conversion: no scaler from %s %dx%d to %dx%d", av_get_pix_fmt_name(source),
                frame->width, frame->height, width, height);
        return false;
    }
    // Setting the colour details rebuilds the scaler's tables: only when they change.
    const int matrixId = SwsMatrix(frame->colorspace, frame->height);
    if (sws_ != configured_ || matrixId != matrix_ || fullRange != fullRange_) {
        const int* matrix = sws_getCoefficients(matrixId);
        sws_setColorspaceDetails(sws_, matrix, fullRange ? 1 : 0, matrix, 1, 0, 1 << 16, 1 << 16);
        configured_ = sws_;
        matrix_ = matrixId;
        fullRange_ = fullRange;
    }
    const int bytes = format == AV_PIX_FMT_RGBA ? 4 : 3;
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    int strides[4] = {width * bytes, 0, 0, 0};
    const int rows = sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    return rows == height;
}

} // namespace Quorvel::Native
