#pragma once
// The GPU test base over the shared headless context, and pixel helpers.
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Globals.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"
#include "support/Gpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace QvTest {

using QvTest::SharedGfx;

class GpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(SharedGfx(), nullptr) << "no headless GL context";
        Engine::Globals::Reset();
    }
};

// Pixel (x, y) of an RGBA8 read-back.
inline std::vector<int> PixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

inline void ExpectPixelNear(const std::vector<int>& got, const std::vector<int>& want, int tol = 1) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t c = 0; c < got.size(); ++c)
        EXPECT_LE(std::abs(got[c] - want[c]), tol) << "channel " << c << ": got " << got[c] << ", want " << want[c];
}

// A target cleared to one colour.
inline std::shared_ptr<Engine::RenderTexture> FilledTarget(int w, int h, const glm::vec4& color,
                                                           Engine::TextureFormat f = Engine::TextureFormat::RGBA8) {
    auto rt = Engine::RenderTexture::Create(w, h, 0, f);
    Engine::Graphics::SetRenderTarget(rt);
    Engine::Graphics::ClearRenderTarget(false, true, color);
    return rt;
}

} // namespace QvTest
