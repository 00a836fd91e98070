#pragma once
// The panel and driver tests' footage: a textured square moving on a known path over a textured
// background, 45 frames at 30 fps, encoded once per test process.
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>

#include <opencv2/core.hpp>

#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "media/native/QVNative.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "support/SyntheticVideo.h"

namespace QvTest {

struct SquareClip {
    static constexpr int kW = 320, kH = 240, kSide = 64, kFrames = 45;

    // Top-left corner of the square at frame i.
    static cv::Point2d At(int i) {
        const double a = 2.0 * std::numbers::pi * i / 60.0;
        return {kW / 2.0 - kSide / 2.0 + 60.0 * std::sin(a), kH / 2.0 - kSide / 2.0 + 40.0 * std::sin(2 * a)};
    }
    static cv::Point2d CentreAt(int i) { return At(i) + cv::Point2d(kSide / 2.0, kSide / 2.0); }

    // The clip, encoded at a high quality so the texture survives.
    static const std::filesystem::path& Path() {
        static const std::filesystem::path path = [] {
            const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                            ("quorvel-tracking-" + std::to_string(::getpid()) + ".mp4");
            const cv::Mat background = Texture(kW, kH, 7, 60);
            const cv::Mat patch = Texture(kSide, kSide, 11, 120);
            qv_enc_params e{};
            const std::string name = p.string();
            e.path = name.c_str();
            e.width = kW;
            e.height = kH;
            e.fps = 30.0;
            e.codec = QV_CODEC_H264;
            e.crf = 8;
            e.preset = "ultrafast";
            e.pixel_format = QV_PIXEL_RGB24;
            qv_enc* enc = qv_enc_open(&e);
            for (int i = 0; enc && i < kFrames; ++i) {
                const auto bytes = Bytes(SquareFrame(background, patch, At(i).x, At(i).y));
                qv_enc_frame(enc, i, bytes.data(), nullptr, 0);
            }
            if (enc) qv_enc_close(enc);
            return p;
        }();
        return path;
    }

    // A video layer "Square" of the clip, in no tree yet; null when the clip does not open.
    static std::shared_ptr<Quorvel::Logic::NodeMediaVideo> Layer() {
        auto video = std::make_shared<Quorvel::Native::QVAssetVideo>();
        if (!video->Init(Path().string())) return nullptr;
        auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeMediaVideo>(
            video, std::make_shared<Quorvel::Native::QVAssetAudio>());
        layer->Name = "Square";
        return layer;
    }
};

} // namespace QvTest
