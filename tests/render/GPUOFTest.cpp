// The GPU optical flow: the in-between frame made along the flow between two frames of a moving
// pattern is much closer to the true middle frame than the blend of the two; the motion blur
// smears along the flow the chosen way only.
#include "RenderTestContext.h"

#include "engine/gpu/Texture.h"
#include "render/flow/GPUOF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using Quorvel::Renderer::GPUOF;

namespace {

constexpr int kW = 192, kH = 128;
constexpr float kStepX = 8.0f, kStepY = 4.0f; // pixels per frame

// A smooth textured pattern sliding kStepX right and kStepY up (in texture rows) per frame.
std::vector<std::uint8_t> PatternAt(float frame) {
    std::vector<std::uint8_t> rgba(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float u = static_cast<float>(x) - kStepX * frame, v = static_cast<float>(y) - kStepY * frame;
            const float g = 0.5f + 0.18f * std::sin(u * 0.21f + 0.7f * std::cos(v * 0.05f)) +
                            0.16f * std::sin(v * 0.17f + u * 0.04f) + 0.1f * std::cos((u + v) * 0.11f);
            const auto c = static_cast<std::uint8_t>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
            const size_t i = (size_t(y) * kW + size_t(x)) * 4;
            rgba[i] = c;
            rgba[i + 1] = static_cast<std::uint8_t>(255 - c);
            rgba[i + 2] = c / 2;
            rgba[i + 3] = 255;
        }
    return rgba;
}

std::shared_ptr<Engine::Texture2D> Upload(const std::vector<std::uint8_t>& rgba, int w, int h) {
    auto t = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    if (t && t->LoadRawData(rgba.data(), rgba.size())) t->Apply();
    return t;
}

// Mean absolute difference of the colour channels, away from the borders.
double ErrorTo(const std::vector<std::uint8_t>& shown, const std::vector<std::uint8_t>& truth) {
    double e = 0;
    int n = 0;
    for (int y = 16; y < kH - 16; ++y)
        for (int x = 16; x < kW - 16; ++x)
            for (int k = 0; k < 3; ++k, ++n) {
                const size_t i = (size_t(y) * kW + size_t(x)) * 4 + size_t(k);
                e += std::abs(int(shown[i]) - int(truth[i]));
            }
    return e / n;
}

class GPUOFTest : public QvTest::RenderTest {
protected:
    GPUOF::Settings Small() const {
        GPUOF::Settings s;
        s.width = kW;
        s.height = kH;
        s.levels = 4;
        s.outerIterations = 4;
        s.innerIterations = 30;
        return s;
    }
};

} // namespace

TEST_F(GPUOFTest, TheInBetweenFrameAlongTheFlowBeatsTheBlendOfTheNeighbours) {
    GPUOF of;
    ASSERT_TRUE(of.Init(Small()));
    const auto a = Upload(PatternAt(5.0f), kW, kH), b = Upload(PatternAt(6.0f), kW, kH);
    auto flow = of.Coarse2FineFlow(a, b);
    ASSERT_NE(flow, nullptr);
    ASSERT_EQ(flow->Width(), kW);

    // The field in the middle is the pattern's step.
    const auto field = flow->ReadRGBAFloat();
    ASSERT_EQ(field.size(), size_t(kW) * kH * 4);
    const size_t mid = (size_t(kH / 2) * kW + size_t(kW / 2)) * 4;
    EXPECT_NEAR(field[mid] * kW, kStepX, 1.0f);
    EXPECT_NEAR(field[mid + 1] * kH, kStepY, 1.0f);

    auto out = Engine::RenderTexture::Create(kW, kH);
    ASSERT_TRUE(of.WarpOut(a, b, flow, 0.5f, out));
    const auto middle = PatternAt(5.5f);
    std::vector<std::uint8_t> blend(middle.size());
    const auto pa = PatternAt(5.0f), pb = PatternAt(6.0f);
    for (size_t i = 0; i < blend.size(); ++i) blend[i] = static_cast<std::uint8_t>((pa[i] + pb[i] + 1) / 2);
    const double flowError = ErrorTo(out->ReadRGBA8(), middle), blendError = ErrorTo(blend, middle);
    std::printf("in-between on the GPU: flow %.2f, blend %.2f\n", flowError, blendError);
    EXPECT_LT(flowError, 0.5 * blendError);

    // The ends of the span are the frames themselves.
    ASSERT_TRUE(of.WarpOut(a, b, flow, 0.0f, out));
    EXPECT_LT(ErrorTo(out->ReadRGBA8(), pa), 1.0);
}

TEST_F(GPUOFTest, TheMotionBlurSmearsAlongTheFlowTheChosenWayOnly) {
    GPUOF of;
    ASSERT_TRUE(of.Init(Small()));
    // One bright column in the middle of a dark picture moving 16 px to the right a frame: backward
    // its trail lies behind it (left), forward ahead of it.
    std::vector<std::uint8_t> rgba(size_t(kW) * kH * 4, 0);
    for (int y = 0; y < kH; ++y)
        for (int k = 0; k < 4; ++k) rgba[(size_t(y) * kW + kW / 2) * 4 + size_t(k)] = 255;
    const auto picture = Upload(rgba, kW, kH);
    auto flow = Engine::RenderTexture::Create(kW, kH, 0, Engine::TextureFormat::RG32F);
    Engine::Graphics::SetRenderTarget(flow);
    Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(16.0f / kW, 0.0f, 0.0f, 0.0f));
    auto out = Engine::RenderTexture::Create(kW, kH);
    auto red = [&](int x) { return int(out->ReadRGBA8()[(size_t(kH / 2) * kW + size_t(x)) * 4]); };

    struct Case {
        bool forward;
        int lit, dark; // a column the smear reaches, one it must not
    } cases[] = {{false, kW / 2 - 8, kW / 2 + 8}, {true, kW / 2 + 8, kW / 2 - 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forward ? "forward" : "backward");
        ASSERT_TRUE(of.MotionBlurOut(picture, flow, 1.0f, 1.0f, c.forward, out));
        EXPECT_GT(red(c.lit), 5);
        EXPECT_EQ(red(c.dark), 0);
        EXPECT_LT(red(kW / 2), 128) << "the column's light is spread";
    }
    ASSERT_TRUE(of.MotionBlurOut(picture, flow, 0.0f, 1.0f, false, out));
    EXPECT_EQ(red(kW / 2), 255) << "no length, no blur";
}

TEST_F(GPUOFTest, WithoutAFlowSizeNothingIsPrepared) {
    GPUOF of;
    GPUOF::Settings s;
    EXPECT_FALSE(of.Init(s));
    EXPECT_FALSE(of.Ready());
    EXPECT_EQ(of.Coarse2FineFlow(nullptr, nullptr), nullptr);
}
