#pragma once
// A clip of the synthetic room seen by a camera on a known path (support/SyntheticVideo.h),
// written once per test process.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "media/native/QVNative.h"
#include "support/SyntheticVideo.h"

namespace QvTest {

constexpr int kRoomW = 400, kRoomH = 240, kRoomFrames = 36;

inline const std::filesystem::path& RoomClip() {
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() / ("quorvel-room-" + std::to_string(::getpid()) + ".mp4");
        qv_enc_params e{};
        const std::string name = p.string();
        e.path = name.c_str();
        e.width = kRoomW;
        e.height = kRoomH;
        e.fps = 30.0;
        e.codec = QV_CODEC_H264;
        e.crf = 10;
        e.preset = "ultrafast";
        e.pixel_format = QV_PIXEL_RGB24;
        qv_enc* enc = qv_enc_open(&e);
        for (int i = 0; enc && i < kRoomFrames; ++i) {
            const auto bytes = Bytes(RenderRoom(RoomCamera(i, kRoomFrames), kRoomW, kRoomH, 300));
            qv_enc_frame(enc, i, bytes.data(), nullptr, 0);
        }
        if (enc) qv_enc_close(enc);
        return p;
    }();
    return path;
}

} // namespace QvTest
