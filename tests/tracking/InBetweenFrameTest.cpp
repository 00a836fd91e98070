#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "media/QVAssetAudio.h"
#include "engine/prefs/Prefs.h"
#include "media/FlowMotionBlur.h"
#include "media/FlowSolverChoice.h"
#include "media/QVAssetVideo.h"
#include "media/native/QVNative.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "support/ProjectTree.h"
#include "support/Gpu.h"
#include "support/SyntheticVideo.h"

namespace fs = std::filesystem;
using namespace Quorvel;
using Native::QVAssetVideo;

namespace {

constexpr int kW = 192, kH = 128;

// A textured pattern sliding 8 px right and 4 px down per frame.
cv::Mat PatternAt(const cv::Mat& big, double frame) {
    cv::Mat out;
    cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, -60 + 8 * frame, 0, 1, -40 + 4 * frame);
    cv::warpAffine(big, out, m, cv::Size(kW, kH), cv::INTER_LINEAR);
    return out;
}

const cv::Mat& Big() {
    static const cv::Mat big = QvTest::Texture(kW + 120, kH + 80, 5, 500);
    return big;
}

const fs::path& SlidingClip() {
    static const fs::path path = [] {
        const fs::path p = fs::temp_directory_path() / ("quorvel-slide-" + std::to_string(::getpid()) + ".mp4");
        const std::string name = p.string();
        qv_enc_params e{};
        e.path = name.c_str();
        e.width = kW;
        e.height = kH;
        e.fps = 10.0;
        e.codec = QV_CODEC_H264;
        e.crf = 4;
        e.preset = "ultrafast";
        e.pixel_format = QV_PIXEL_RGB24;
        qv_enc* enc = qv_enc_open(&e);
        for (int i = 0; enc && i < 10; ++i) {
            const auto bytes = QvTest::Bytes(PatternAt(Big(), i));
            qv_enc_frame(enc, i, bytes.data(), nullptr, 0);
        }
        if (enc) qv_enc_close(enc);
        return p;
    }();
    return path;
}

// Mean absolute difference to the true frame, away from the borders.
double ErrorTo(const std::vector<std::uint8_t>& shown, const cv::Mat& truth) {
    double e = 0;
    int n = 0;
    for (int y = 12; y < kH - 12; ++y)
        for (int x = 12; x < kW - 12; ++x)
            for (int k = 0; k < 3; ++k, ++n)
                e += std::abs(int(shown[(size_t(y) * kW + size_t(x)) * 3 + size_t(k)]) -
                              int(truth.at<cv::Vec3b>(y, x)[k]));
    return e / n;
}

std::vector<std::uint8_t> Shown(QVAssetVideo& v) {
    auto t = std::dynamic_pointer_cast<Engine::Texture2D>(v.GetTexture());
    if (!t) return {};
    return {t->RawData().begin(), t->RawData().end()};
}

// A video layer of the sliding clip in the root.
std::shared_ptr<Logic::NodeMediaVideo> SlidingLayer(const std::shared_ptr<QVAssetVideo>& video, Logic::Node& root) {
    auto layer = Logic::Node::New<Logic::NodeMediaVideo>(video, std::make_shared<Native::QVAssetAudio>());
    layer->ResetTimeLineData();
    root.AddChild(layer);
    return layer;
}

// Frames 5 and 6 decoded in order (the layer keeps the pair), frame 6 taken as the current one.
void DecodeFramesFiveAndSix(QVAssetVideo& video) {
    auto settle = [&] {
        while (video.IsLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    video.SeekTo(0.5, true);
    settle();
    video.NextFrame(0.6);
    settle();
    EXPECT_NEAR(video.CurFrameTime(), 0.6, 1e-6);
    video.RefreshNativeTex(0.6f);
}

// Frame 6 of `layer` blurred along the flow (a full-length, even trail); `gpuSwitch` asks for the
// GPU flow or not.
std::vector<std::uint8_t> MotionBlurred(QVAssetVideo& video, Logic::NodeMediaVideo& layer, Logic::ESwitch gpuSwitch) {
    layer.OFPreview = Logic::ESwitch::On;
    layer.OFUsage = Logic::EOpticalFlowUsage::MotionBlur;
    layer.OFGPU = gpuSwitch;
    layer.OFLength = 1.0f;
    layer.OFDispersion = 1.0f;
    layer.TimeInterp = Logic::NodeMediaVideo::ETimeInterpolation::OpticalFlow;
    video.TimeInterp = QVAssetVideo::ETimeInterpolation::OpticalFlow;
    DecodeFramesFiveAndSix(video);
    EXPECT_TRUE(layer.TimeInterpolation(0.6f));
    return Shown(video);
}

} // namespace

// Half way between frames 5 and 6: the frame made along the flow is much closer to the true
// middle frame than the blend of the two; with the preview switch off the layer shows the frame.
TEST(InBetweenFrames, OpticalFlowBeatsTheBlendOfTheNeighbours) {
    auto root = QvTest::ProjectTree::Open();
    auto video = std::make_shared<QVAssetVideo>();
    ASSERT_TRUE(video->Init(SlidingClip().string()));
    auto layer = SlidingLayer(video, *root);
    const cv::Mat middle = PatternAt(Big(), 5.5);

    auto shownAt = [&](Logic::NodeMediaVideo::ETimeInterpolation mode) {
        layer->TimeInterp = mode;
        video->TimeInterp = static_cast<QVAssetVideo::ETimeInterpolation>(mode);
        DecodeFramesFiveAndSix(*video);
        EXPECT_TRUE(layer->TimeInterpolation(0.55f));
        return Shown(*video);
    };
    layer->OFPreview = Logic::ESwitch::On;
    const auto blend = shownAt(Logic::NodeMediaVideo::ETimeInterpolation::FrameBlending);
    const auto flow = shownAt(Logic::NodeMediaVideo::ETimeInterpolation::OpticalFlow);
    ASSERT_EQ(blend.size(), size_t(kW) * kH * 3);
    ASSERT_EQ(flow.size(), blend.size());
    const double flowError = ErrorTo(flow, middle), blendError = ErrorTo(blend, middle);
    std::printf("in-between of the clip: flow %.2f, blend %.2f\n", flowError, blendError);
    EXPECT_LT(flowError, 0.5 * blendError);
    EXPECT_GT(video->EstimateOpticalFlowTime(), 0.0f);

    layer->OFPreview = Logic::ESwitch::Off;
    shownAt(Logic::NodeMediaVideo::ETimeInterpolation::OpticalFlow);
    EXPECT_EQ(video->GetTexture(), video->GetRawTexture()) << "the preview without the switch samples";
    QvTest::ProjectTree::Close();
}

// Motion blur along the GPU flow: the layer shows its frame blurred over the shutter its length
// gives (backward: where the pattern came from), much closer to that than the sharp frame; the
// estimate times one GPU flow.
TEST(InBetweenFrames, TheGPUMotionBlurShowsTheShutterOfTheFrame) {
    ASSERT_NE(QvTest::SharedGfx(), nullptr) << "no headless GL context";
    // The GPU flow, even where the native solver is the faster.
    Engine::Prefs::SetString(Native::FlowSolverChoice::Key, "gpu|" + Native::FlowSolverChoice::Device());
    auto root = QvTest::ProjectTree::Open();
    auto video = std::make_shared<QVAssetVideo>();
    ASSERT_TRUE(video->Init(SlidingClip().string()));
    auto layer = SlidingLayer(video, *root);
    const auto shown = MotionBlurred(*video, *layer, Logic::ESwitch::On);
    ASSERT_EQ(shown.size(), size_t(kW) * kH * 3);

    int fw = 0, fh = 0;
    layer->GetOpticalFlowRes(fw, fh);
    const float reach = Native::FlowMotionBlur::ReachOf(1.0f, fw, fh);
    cv::Mat sum = cv::Mat::zeros(kH, kW, CV_64FC3);
    constexpr int n = 24;
    for (int i = 0; i < n; ++i) {
        cv::Mat f;
        PatternAt(Big(), 6.0 - reach * i / (n - 1)).convertTo(f, CV_64FC3);
        sum += f;
    }
    cv::Mat shutter;
    sum.convertTo(shutter, CV_8UC3, 1.0 / n);
    const double blurError = ErrorTo(shown, shutter),
                 sharpError = ErrorTo(QvTest::Bytes(PatternAt(Big(), 6.0)), shutter);
    std::printf("GPU motion blur of the clip: blurred %.2f, sharp %.2f\n", blurError, sharpError);
    EXPECT_LT(blurError, 0.6 * sharpError);
    EXPECT_GT(video->EstimateGPUOpticalFlowTime(), 0.0f);
    QvTest::ProjectTree::Close();
    Engine::Prefs::DeleteKey(Native::FlowSolverChoice::Key);
}

// A layer that asks for the GPU flow gets the solver chosen for the device: with the native one
// chosen it shows the very picture of a layer that asks for the native solver, with the GPU one
// another (the GPU flow's).
TEST(InBetweenFrames, TheMotionBlurAskedOfTheGPURunsOnTheChosenSolver) {
    ASSERT_NE(QvTest::SharedGfx(), nullptr) << "no headless GL context";
    auto root = QvTest::ProjectTree::Open();
    auto video = std::make_shared<QVAssetVideo>();
    ASSERT_TRUE(video->Init(SlidingClip().string()));
    auto layer = SlidingLayer(video, *root);
    const std::string device = Native::FlowSolverChoice::Device();
    const auto native = MotionBlurred(*video, *layer, Logic::ESwitch::Off);
    Engine::Prefs::SetString(Native::FlowSolverChoice::Key, "cpu|" + device);
    const auto chosenNative = MotionBlurred(*video, *layer, Logic::ESwitch::On);
    Engine::Prefs::SetString(Native::FlowSolverChoice::Key, "gpu|" + device);
    const auto chosenGpu = MotionBlurred(*video, *layer, Logic::ESwitch::On);
    ASSERT_EQ(native.size(), size_t(kW) * kH * 3);
    EXPECT_EQ(chosenNative, native);
    ASSERT_EQ(chosenGpu.size(), native.size());
    EXPECT_NE(chosenGpu, native);
    // Where the native solver is chosen, the layer's estimate times the native solver.
    Engine::Prefs::SetString(Native::FlowSolverChoice::Key, "cpu|" + device);
    EXPECT_GT(video->EstimateGPUOpticalFlowTime(), 0.0f);
    QvTest::ProjectTree::Close();
    Engine::Prefs::DeleteKey(Native::FlowSolverChoice::Key);
}
