// The optical-flow motion blur of a video layer: the frame blurred along the flow between the kept
// pair is close to the pattern averaged over the shutter the layer's length gives (the way the
// layer's direction says), much closer than the sharp frame, with the flow from the GPU or from
// the native solver.
#include "MediaLayerFixture.h"

#include "gpu/GpuTestContext.h"
#include "media/FlowMotionBlur.h"
#include "media/native/QVVision.h"

#include <cmath>

using namespace QvTest;
using Quorvel::Native::FlowMotionBlur;

namespace {

constexpr int kW = 128, kH = 96;
constexpr float kStepX = 6.0f, kStepY = 3.0f; // pixels per frame (rows down)

// A smooth pattern at a fractional frame (RGB24, row 0 on top).
std::vector<std::uint8_t> Frame(float frame) {
    std::vector<std::uint8_t> rgb(size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float u = static_cast<float>(x) - kStepX * frame, v = static_cast<float>(y) - kStepY * frame;
            const float g = 0.5f + 0.25f * std::sin(u * 0.3f + 0.5f * std::sin(v * 0.08f)) +
                            0.15f * std::cos(v * 0.21f);
            const auto c = static_cast<std::uint8_t>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
            std::uint8_t* p = &rgb[(size_t(y) * kW + size_t(x)) * 3];
            p[0] = c;
            p[1] = c;
            p[2] = static_cast<std::uint8_t>(255 - c);
        }
    return rgb;
}

// The pattern averaged over frames from..to (uniformly).
std::vector<std::uint8_t> Shutter(float from, float to) {
    constexpr int n = 32;
    std::vector<double> sum(size_t(kW) * kH * 3, 0.0);
    for (int i = 0; i < n; ++i) {
        const auto f = Frame(from + (to - from) * static_cast<float>(i) / (n - 1));
        for (size_t k = 0; k < sum.size(); ++k) sum[k] += f[k];
    }
    std::vector<std::uint8_t> out(sum.size());
    for (size_t k = 0; k < sum.size(); ++k) out[k] = static_cast<std::uint8_t>(std::lround(sum[k] / n));
    return out;
}

double ErrorTo(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double e = 0;
    int n = 0;
    for (int y = 16; y < kH - 16; ++y)
        for (int x = 16; x < kW - 16; ++x)
            for (int k = 0; k < 3; ++k, ++n) {
                const size_t i = (size_t(y) * kW + size_t(x)) * 3 + size_t(k);
                e += std::abs(int(a[i]) - int(b[i]));
            }
    return e / n;
}

class FlowMotionBlurTest : public MediaLayerTest {
protected:
    void SetUp() override {
        ASSERT_NE(SharedGfx(), nullptr) << "no headless GL context";
        Engine::Globals::Reset();
        MediaLayerTest::SetUp();
    }
};

} // namespace

TEST_F(FlowMotionBlurTest, TheFrameIsBlurredAlongTheFlowOverTheShutter) {
    auto layer = Node::New<NodeMediaVideo>(FakeVideo(kW, kH, 10.0f), nullptr);
    layer->ResetTimeLineData();
    root->AddChild(layer);
    layer->OFUsage = Quorvel::Logic::EOpticalFlowUsage::MotionBlur;
    layer->OFLength = 1.0f;
    layer->OFDispersion = 1.0f; // an even trail
    const auto last = Frame(5.0f), current = Frame(6.0f);

    // The native field for the same pair.
    qv_of_params p{0.02f, 5, 20, 0.5f, 0.15f, 24, 1, 0, kW, kH};
    std::vector<float> field(size_t(kW) * kH * 2);
    ASSERT_EQ(qv_of_compute(&p, last.data(), current.data(), kW, kH, field.data()), 1);

    const float reach = FlowMotionBlur::ReachOf(1.0f, kW, kH);
    EXPECT_NEAR(reach, 0.902f, 0.001f) << "0.9 of the way, plus the floor of 0.001 x the flow's short side";
    struct Case {
        bool gpu, forward;
        const char* what;
    } cases[] = {
        {true, false, "GPU flow, backward"},
        {true, true, "GPU flow, forward"},
        {false, false, "native flow, backward"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        layer->OFGPU = c.gpu ? Quorvel::Logic::ESwitch::On : Quorvel::Logic::ESwitch::Off;
        layer->OFMBDirection = c.forward ? Quorvel::Logic::EOpticalFlowMBDirection::Forward
                                         : Quorvel::Logic::EOpticalFlowMBDirection::Backward;
        ASSERT_EQ(layer->IsGPUAccelerated(), c.gpu);
        FlowMotionBlur blur;
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(blur.Run(*layer, last.data(), current.data(), kW, kH, true, 1.0f, c.gpu, field, kW, kH, out));
        ASSERT_EQ(out.size(), current.size());
        // Backward the trail shows where the pattern came from, forward where it goes.
        const auto truth = c.forward ? Shutter(6.0f, 6.0f + reach) : Shutter(6.0f - reach, 6.0f);
        const double blurError = ErrorTo(out, truth), sharpError = ErrorTo(current, truth);
        std::printf("%s: blurred %.2f, sharp %.2f\n", c.what, blurError, sharpError);
        EXPECT_LT(blurError, 0.5 * sharpError);
    }
}
