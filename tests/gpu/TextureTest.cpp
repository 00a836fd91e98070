#include "GpuTestContext.h"

#include "engine/gpu/Graphics.h"
#include "engine/gpu/Texture.h"

#include <numeric>

using namespace Engine;
using QvTest::GpuTest;

namespace {
std::vector<std::uint8_t> Pattern(size_t n) {
    std::vector<std::uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xff);
    return v;
}
} // namespace

// Odd widths make RGB24 rows 3*w bytes long: any 4-byte alignment slip shows up.
TEST_F(GpuTest, Rgb24AndRgba8UploadAndReadBackByteExact) {
    struct Case {
        TextureFormat format;
        int w, h;
    };
    for (const Case c : {Case{TextureFormat::RGB24, 5, 3}, Case{TextureFormat::RGB24, 7, 4},
                         Case{TextureFormat::RGBA8, 5, 3}, Case{TextureFormat::RGBA8, 16, 9}}) {
        SCOPED_TRACE(std::string(ToString(c.format)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const int bpp = FormatInfo(c.format).bytesPerPixel;
        auto tex = Texture2D::Create(c.w, c.h, c.format);
        ASSERT_NE(tex, nullptr);
        auto bytes = Pattern(static_cast<size_t>(c.w) * c.h * bpp);
        if (c.format == TextureFormat::RGBA8)
            for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255; // opaque, so the copy cannot alter it
        ASSERT_TRUE(tex->LoadRawData(bytes.data(), bytes.size()));
        tex->Apply();
        auto rt = RenderTexture::Create(c.w, c.h);
        Graphics::Blit(tex, rt);
        if (c.format == TextureFormat::RGB24) {
            EXPECT_EQ(rt->ReadRGB24(), bytes);
        } else {
            EXPECT_EQ(rt->ReadRGBA8(), bytes);
        }
        // And back into a CPU texture through the active target.
        auto back = Texture2D::Create(c.w, c.h, c.format);
        RenderTexture::SetActive(rt);
        ASSERT_TRUE(back->ReadPixels(0, 0, c.w, c.h));
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ(back->RawData(), bytes);
    }
}

TEST_F(GpuTest, LoadRawDataRefusesAWrongSize) {
    auto tex = Texture2D::Create(4, 4, TextureFormat::RGB24);
    std::vector<std::uint8_t> small(10);
    EXPECT_FALSE(tex->LoadRawData(small.data(), small.size()));
    EXPECT_FALSE(tex->LoadRawData(nullptr, 48));
    EXPECT_EQ(Texture2D::Create(0, 4), nullptr);
}

TEST_F(GpuTest, FloatAndSingleChannelTargetsKeepTheirValues) {
    struct Case {
        TextureFormat format;
        glm::vec4 clear;
        glm::vec4 expect;
        float tol;
    };
    for (const Case c : {Case{TextureFormat::RGBA32F, {1.7f, -0.3f, 0.6f, 2.0f}, {1.7f, -0.3f, 0.6f, 2.0f}, 1e-6f},
                         Case{TextureFormat::RGBA16F, {1.7f, -0.3f, 0.6f, 1.0f}, {1.7f, -0.3f, 0.6f, 1.0f}, 2e-3f},
                         Case{TextureFormat::R8, {0.5f, 0.9f, 0.9f, 0.9f}, {128 / 255.0f, 0, 0, 1}, 1e-6f}}) {
        SCOPED_TRACE(ToString(c.format));
        auto rt = QvTest::FilledTarget(3, 2, c.clear, c.format);
        ASSERT_NE(rt, nullptr);
        auto px = rt->ReadRGBAFloat();
        ASSERT_EQ(px.size(), 3u * 2u * 4u);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(px[20 + ch], c.expect[ch], c.tol) << "channel " << ch;
    }
}

TEST_F(GpuTest, MultisampledTargetReadsBackResolved) {
    auto rt = RenderTexture::Create(8, 8, 24, TextureFormat::RGBA8, 4);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->Samples(), 4);
    EXPECT_EQ(rt->DepthBits(), 24);
    Graphics::SetRenderTarget(rt);
    Graphics::ClearRenderTarget(true, true, {0.2f, 0.4f, 0.6f, 1.0f});
    QvTest::ExpectPixelNear(QvTest::PixelAt(rt->ReadRGBA8(), 8, 3, 5), {51, 102, 153, 255});
    // Sampling it (a blit) also sees the resolved picture, and a later draw resolves again.
    auto copy = RenderTexture::Create(8, 8);
    Graphics::Blit(rt, copy);
    QvTest::ExpectPixelNear(QvTest::PixelAt(copy->ReadRGBA8(), 8, 0, 0), {51, 102, 153, 255});
    Graphics::SetRenderTarget(rt);
    Graphics::ClearRenderTarget(false, true, {1, 0, 0, 1});
    QvTest::ExpectPixelNear(QvTest::PixelAt(rt->ReadRGBA8(), 8, 7, 7), {255, 0, 0, 255});
}

TEST_F(GpuTest, RenderTextureRefusesBadSizesAndClampsSamples) {
    EXPECT_EQ(RenderTexture::Create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::Create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::Create(1 << 20, 4), nullptr);
    auto rt = RenderTexture::Create(4, 4, 16, TextureFormat::RGBA8, 64);
    ASSERT_NE(rt, nullptr);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    EXPECT_LE(rt->Samples(), maxSamples);
    EXPECT_GT(rt->Samples(), 1);
}

// A target made for its first use takes no memory until then, and then behaves as one made at once:
// a clear, a draw, a copy into it, a sample or a read back each make it.
TEST_F(GpuTest, ATargetMadeOnFirstUseTakesItsStorageThenAndActsAsAnyTarget) {
    RenderTextureDesc d;
    d.width = 6;
    d.height = 4;
    EXPECT_EQ(RenderTexture::CreateOnFirstUse({}), nullptr) << "a bad size is refused at once";

    auto cleared = RenderTexture::CreateOnFirstUse(d);
    ASSERT_NE(cleared, nullptr);
    EXPECT_FALSE(cleared->HasStorage());
    EXPECT_TRUE(cleared->Valid());
    EXPECT_EQ(cleared->Width(), 6);
    EXPECT_EQ(cleared->Height(), 4);
    Graphics::SetRenderTarget(cleared);
    Graphics::ClearRenderTarget(false, true, {0.2f, 0.4f, 0.6f, 1.0f});
    EXPECT_TRUE(cleared->HasStorage());
    QvTest::ExpectPixelNear(QvTest::PixelAt(cleared->ReadRGBA8(), 6, 5, 3), {51, 102, 153, 255});

    // Copied into, and a copy read from one never drawn: transparent black, as a new target.
    auto copied = RenderTexture::CreateOnFirstUse(d);
    Graphics::Blit(cleared, copied);
    EXPECT_TRUE(copied->HasStorage());
    EXPECT_EQ(copied->ReadRGBA8(), cleared->ReadRGBA8());
    auto unused = RenderTexture::CreateOnFirstUse(d);
    auto out = RenderTexture::Create(6, 4);
    Graphics::Blit(unused, out);
    EXPECT_TRUE(unused->HasStorage());
    EXPECT_EQ(QvTest::PixelAt(out->ReadRGBA8(), 6, 2, 2), (std::vector<int>{0, 0, 0, 0}));

    // Two unmade targets are two textures, never one name (a draw that reads its own target is
    // told apart by the names).
    auto a = RenderTexture::CreateOnFirstUse(d), b = RenderTexture::CreateOnFirstUse(d);
    EXPECT_NE(a->GLName(), b->GLName());
    EXPECT_NE(a->GLName(), 0u);

    // A multisampled one with depth resolves as one made at once.
    d.msaaSamples = 4;
    d.depthBits = 24;
    auto aa = RenderTexture::CreateOnFirstUse(d);
    Graphics::SetRenderTarget(aa);
    Graphics::ClearRenderTarget(true, true, {1, 0, 0, 1});
    QvTest::ExpectPixelNear(QvTest::PixelAt(aa->ReadRGBA8(), 6, 1, 1), {255, 0, 0, 255});
}
