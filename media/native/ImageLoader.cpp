// qv_image_*: still images decoded through FFmpeg's image demuxers, delivered as RGBA8 and
// upright (a photo's EXIF orientation applied).
#include <algorithm>
#include <cmath>
#include <vector>

#include "media/native/FrameConverter.h"
#include "media/native/ImageOrientation.h"
#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

struct qv_image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

namespace Quorvel::Native {
namespace {

// Decodes the first picture of the first video stream of an opened file.
bool DecodeFirstPicture(AVFormatContext* fmt, const char* path, AVFrame* picture) {
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        LogLine(AV_LOG_ERROR, "image: \"%s\" is not a readable image", path);
        return false;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    bool ok = false;
    int rc = ctx && packet ? avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar) : AVERROR(ENOMEM);
    if (rc >= 0) rc = avcodec_open2(ctx, codec, nullptr);
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "image: cannot open the %s decoder for \"%s\": %s", codec->name, path,
                AvError(rc).c_str());
    } else {
        bool sentEnd = false;
        for (;;) {
            rc = avcodec_receive_frame(ctx, picture);
            if (rc == 0) {
                ok = true;
                break;
            }
            if (rc != AVERROR(EAGAIN) || sentEnd) break;
            rc = av_read_frame(fmt, packet);
            if (rc < 0) {
                avcodec_send_packet(ctx, nullptr);
                sentEnd = true;
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(ctx, packet);
            av_packet_unref(packet);
        }
        if (!ok) LogLine(AV_LOG_ERROR, "image: \"%s\" holds no decodable picture", path);
    }
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return ok;
}

} // namespace
} // namespace Quorvel::Native

extern "C" qv_image* qv_image_load(const char* path, int max_side) {
    using namespace Quorvel::Native;
    InputFile input;
    if (!input.Open(path, "image")) return nullptr;
    AVFrame* picture = av_frame_alloc();
    if (!picture) return nullptr;
    qv_image* image = nullptr;
    if (DecodeFirstPicture(input.Get(), path, picture) && picture->width > 0 && picture->height > 0) {
        int w = picture->width, h = picture->height;
        if (max_side > 0 && std::max(w, h) > max_side) {
            const double scale = double(max_side) / std::max(w, h);
            w = std::max(1, int(std::lround(w * scale)));
            h = std::max(1, int(std::lround(h * scale)));
        }
        image = new qv_image;
        image->width = w;
        image->height = h;
        image->rgba.resize(size_t(w) * h * 4);
        FrameConverter converter;
        if (!converter.Convert(picture, AV_PIX_FMT_RGBA, w, h, image->rgba.data())) {
            delete image;
            image = nullptr;
        } else {
            ImageOrientation::MakeUpright(image->rgba, image->width, image->height, ImageOrientation::Of(picture));
        }
    }
    av_frame_free(&picture);
    return image;
}

extern "C" int qv_image_width(qv_image* img) { return img ? img->width : 0; }
extern "C" int qv_image_height(qv_image* img) { return img ? img->height : 0; }
extern "C" const uint8_t* qv_image_rgba(qv_image* img) { return img ? img->rgba.data() : nullptr; }
extern "C" void qv_image_free(qv_image* img) { delete img; }
