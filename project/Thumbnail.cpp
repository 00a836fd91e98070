/*
 * Turns pictures into PNG byte strings and reads a stored picture back under size limits. RootPNG
 * takes the pixels of a render target and FromVideo those of a decoded frame; both bring them into
 * tightly packed RGBA rows, top row first, and end in EncodePNG. In these three an empty string is
 * the only sign of failure, while Read hands its `why` on to the resource reader.
 */
#include "project/Thumbnail.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/resources/Resources.h"
#include "media/native/QVNative.h"
#include "model/nodes/Node.h"


extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>

namespace Quorvel::Project {

std::string Thumbnail::EncodePNG(int width, int height, const std::vector<std::uint8_t>& rgba) {
    // The product is taken in size_t so that large sides do not overflow int. A longer buffer is
    // accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return {};
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) return {};
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::string png;
    if (ctx && frame && packet) {
        ctx->width = width;
        ctx->height = height;
        ctx->pix_fmt = AV_PIX_FMT_RGBA;
        ctx->time_base = AVRational{1, 1};
        frame->format = AV_PIX_FMT_RGBA;
        frame->width = width;
        frame->height = height;
        if (avcodec_open2(ctx, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
            // Row by row, because linesize may be wider than width * 4 when the frame's rows are
            // padded.
            for (int y = 0; y < height; ++y)
                std::copy_n(&rgba[size_t(y) * size_t(width) * 4], size_t(width) * 4,
                            frame->data[0] + y * frame->linesize[0]);
            if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_receive_packet(ctx, packet) >= 0)
                png.assign(reinterpret_cast<const char*>(packet->data), size_t(packet->size));
        }
    }
    // These calls accept null pointers, so a partly failed allocation is cleaned up here too.
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return png;
}

std::shared_ptr<Engine::PixelImage> Thumbnail::Read(const std::string& path, std::string* why) {
    return Engine::Resources::ReadPicture(path, kMaxFileBytes, kMaxPixels, why);
}

std::string Thumbnail::FromVideo(const std::string& path) {
    constexpr int kSide = 64; // as RootPNG's: the root's UIRT is 64 x 64
    qv_vdec* d = qv_vdec_open(path.c_str(), 1.0f, 0);
    qv_video_info info{};
    const std::uint8_t* px = d && qv_vdec_info(d, &info) && info.width > 0 && info.height > 0
                                 ? qv_vdec_seek(d, 0.0, 1, nullptr)
                                 : nullptr;
    std::vector<std::uint8_t> rgba;
    if (px) {
        rgba.resize(size_t(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // The middle of each cell of the frame (RGB24, top row first).
                const size_t sx = (size_t(2 * x + 1) * size_t(info.width)) / (2 * kSide);
                // Each axis scales alone, so a wide frame is squeezed, not cropped. With height
                // 1080, y = 0 reads row 1080 / 128 = 8 and y = 63 reads row 127 * 1080 / 128 =
                // 1071, still inside the frame.
                const size_t sy = (size_t(2 * y + 1) * size_t(info.height)) / (2 * kSide);
                const std::uint8_t* s = px + (sy * size_t(info.width) + sx) * 3;
                std::uint8_t* o = &rgba[(size_t(y) * kSide + x) * 4];
                o[0] = s[0], o[1] = s[1], o[2] = s[2], o[3] = 255;
            }
    }
    qv_vdec_close(d);
    return rgba.empty() ? std::string() : EncodePNG(kSide, kSide, rgba);
}

std::string Thumbnail::RootPNG(const Logic::Node& root) {
    if (!root.UIRT || !Engine::GfxContext::Current()) return {};
    const int w = root.UIRT->Desc().width, h = root.UIRT->Desc().height;
    std::vector<std::uint8_t> rows = root.UIRT->ReadRGBA8();
    // The row copies below index by w and h, so a readback of any other size must stop here.
    if (rows.size() != size_t(w) * size_t(h) * 4) return {};
    // GL rows come bottom first; a picture file starts at the top. The picture is opaque: the
    // root over black, as the editor shows it (a faint glow keeps its faintness).
    std::vector<std::uint8_t> top(rows.size());
    const size_t stride = size_t(w) * 4;
    for (int y = 0; y < h; ++y) std::copy_n(&rows[size_t(h - 1 - y) * stride], stride, &top[size_t(y) * stride]);
    for (size_t i = 0; i + 3 < top.size(); i += 4) {
        const unsigned a = top[i + 3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100.
        for (size_t c = 0; c < 3; ++c) top[i + c] = static_cast<std::uint8_t>((top[i + c] * a + 127) / 255);
        top[i + 3] = 255;
    }
    return EncodePNG(w, h, top);
}

} // namespace Quorvel::Project
