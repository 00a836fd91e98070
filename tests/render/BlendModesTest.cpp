#include "RenderTestContext.h"

#include "render/RenderManager.h"

#include <cmath>

using namespace Engine;
using namespace Quorvel::Renderer;
using QvTest::ExpectPixelNear;
using QvTest::PixelAt;
using QvTest::RenderTest;

namespace {
// Composites `layer` over `parent` with the "blend" material and returns the pixel.
std::vector<int> Composite(int mode, const glm::vec4& layer, const glm::vec4& parent, float opacity = 1.0f) {
    auto src = QvTest::FilledTarget(4, 4, layer);
    auto dst = QvTest::FilledTarget(4, 4, parent);
    auto out = RenderTexture::Create(4, 4);
    RenderManager::BeginRender();
    auto& cmd = *RenderManager::SharedCommandBuffer;
    cmd.SetGlobalInt("_blend_mode", mode);
    cmd.SetGlobalFloat("_opacity", opacity);
    cmd.SetGlobalTexture("_source", src);
    cmd.SetGlobalTexture("_dst", dst);
    cmd.Blit(src, out, RenderManager::GetMat("blend"), -1);
    RenderManager::EndRender();
    return PixelAt(out->ReadRGBA8(), 4, 1, 1);
}

int B(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

// Opaque layers over an opaque parent give the plain mode formula per channel.
TEST_F(RenderTest, BlendModesFollowTheirFormulas) {
    const glm::vec3 cb(0.6f, 0.2f, 0.8f); // backdrop (parent)
    const glm::vec3 cs(0.5f, 0.7f, 0.1f); // layer
    struct Case {
        int mode;
        const char* name;
        glm::vec3 expect;
    };
    auto screen = [](float b, float s) { return b + s - b * s; };
    auto overlay = [](float b, float s) { return b <= 0.5f ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s); };
    const Case cases[] = {
        {0, "_Normal", cs},
        {2, "_Darken", glm::min(cb, cs)},
        {3, "_Multiply", cb * cs},
        {5, "_LinearBurn", glm::max(cb + cs - 1.0f, glm::vec3(0))},
        {7, "_Lighten", glm::max(cb, cs)},
        {8, "_Screen", {screen(cb.r, cs.r), screen(cb.g, cs.g), screen(cb.b, cs.b)}},
        {10, "_LinearDoge(Add)", glm::min(cb + cs, glm::vec3(1))},
        {12, "_Overlay", {overlay(cb.r, cs.r), overlay(cb.g, cs.g), overlay(cb.b, cs.b)}},
        {18, "_HardMix", {1, 0, 0}},
        {19, "_Difference", glm::abs(cb - cs)},
        {20, "_Exclusion", cb + cs - 2.0f * cb * cs},
        {21, "_Subtract", glm::max(cb - cs, glm::vec3(0))},
        {22, "_Divide", {1.0f, 0.2f / 0.7f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPixelNear(Composite(c.mode, glm::vec4(cs, 1), glm::vec4(cb, 1)),
                        {B(c.expect.r), B(c.expect.g), B(c.expect.b), 255});
    }
}

TEST_F(RenderTest, NonSeparableModesKeepTheLuminosityTheyShould) {
    const glm::vec4 cb(0.6f, 0.2f, 0.8f, 1), cs(0.5f, 0.7f, 0.1f, 1);
    auto lum = [](const std::vector<int>& p) { return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]; };
    const float lumB = 255.0f * (0.3f * cb.r + 0.59f * cb.g + 0.11f * cb.b);
    const float lumS = 255.0f * (0.3f * cs.r + 0.59f * cs.g + 0.11f * cs.b);
    EXPECT_NEAR(lum(Composite(23, cs, cb)), lumB, 2.0f); // _Hue keeps the backdrop's luminosity
    EXPECT_NEAR(lum(Composite(24, cs, cb)), lumB, 2.0f); // _Saturation
    EXPECT_NEAR(lum(Composite(25, cs, cb)), lumB, 2.0f); // _Color
    EXPECT_NEAR(lum(Composite(26, cs, cb)), lumS, 2.0f); // _Luminosity takes the layer's
    // A grey layer in _Color mode takes the backdrop's colour away.
    auto grey = Composite(25, {0.5f, 0.5f, 0.5f, 1}, cb);
    EXPECT_NEAR(grey[0], grey[1], 1);
    EXPECT_NEAR(grey[1], grey[2], 1);
}

TEST_F(RenderTest, OpacityAndTransparencyMixTheModeWithTheParent) {
    // Normal at half opacity over opaque black: half the colour.
    ExpectPixelNear(Composite(0, {1, 0, 0, 1}, {0, 0, 0, 1}, 0.5f), {128, 0, 0, 255});
    // Over a transparent parent the layer shows as it is, whatever the mode.
    ExpectPixelNear(Composite(3, {0.2f, 0.4f, 0.6f, 1}, {0, 0, 0, 0}), {51, 102, 153, 255});
    // A transparent layer leaves the parent.
    ExpectPixelNear(Composite(8, {1, 1, 1, 0}, {0.2f, 0.4f, 0.6f, 1}), {51, 102, 153, 255});
    // Opacity outside 0..1 is clamped.
    ExpectPixelNear(Composite(0, {0, 1, 0, 1}, {0, 0, 0, 1}, 3.0f), {0, 255, 0, 255});
    // Dissolve shows each pixel either fully or not at all.
    auto d = Composite(1, {1, 1, 1, 1}, {0, 0, 0, 1}, 0.5f);
    EXPECT_TRUE(d[0] == 255 || d[0] == 0) << d[0];
}
