/*
 * Checks the scope counters and the volume copy against inputs small enough to work out by hand.
 * The histogram and waveform tests share one 4x4 source: each runs its pass and then reads the
 * counter buffer back to the CPU. The histogram test also draws through a small shader that reads
 * the same buffer, which ties the counters to the pixels on the target. The kernel name tests use
 * plain TEST, as they work on numbers and strings alone.
 */
#include "RenderTestContext.h"

#include "engine/gpu/Texture.h"
#include "engine/gpu/ComputeBuffer.h"
#include "engine/gpu/Shader.h"
#include "engine/log/Log.h"
#include "render/GBK.h"

#include <cmath>
#include <mutex>

using namespace Engine;
using namespace Quorvel::GPU;
using QvTest::RenderTest;

TEST(GBKHelperTest, KernelNamesByChannelCount) {
    struct Case {
        int n;
        const char* expect;
    };
    // From 4 upwards the suffix is the largest of 32, 24, 16, 12, 8 and 4 that divides the count:
    // 48 is no multiple of 32 and gives 24, while 36 gives 12. 1 and 2 match only themselves, so 6
    // and 10 get an empty name although they are even.
    const Case cases[] = {{1, "Init_1"},   {2, "Init_2"},   {4, "Init_4"},   {8, "Init_8"},   {12, "Init_12"},
                          {16, "Init_16"}, {24, "Init_24"}, {32, "Init_32"}, {64, "Init_32"}, {48, "Init_24"},
                          {36, "Init_12"}, {40, "Init_8"},  {20, "Init_4"},  {96, "Init_32"}, {3, ""},
                          {6, ""},         {10, ""},        {-4, ""}};
    for (const auto& c : cases) EXPECT_EQ(GBKHelper::GetKernelNameByChannel("Init", c.n), c.expect) << c.n;
}

TEST(GBKHelperTest, InvalidChannelCountIsLogged) {
    std::mutex m;
    std::vector<std::string> messages;
    const int id = Log::AddListener([&](LogType, std::string_view msg, std::string_view) {
        std::lock_guard<std::mutex> lock(m);
        messages.emplace_back(msg);
    });
    EXPECT_EQ(GBKHelper::GetKernelNameByChannel("Sort", 7), "");
    // The listener refers to locals of this test, so it is removed before the ASSERT below, which
    // can return early.
    Log::RemoveListener(id);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Invalid channel count:7");
}

TEST_F(RenderTest, VolumeCopyQuantisesToEightBitSteps) {
    const int size = 2;
    auto vol = Texture3D::Create(size, size, size, TextureFormat::RGBA16F);
    std::vector<float> v(size * size * size * 4);
    for (size_t i = 0; i < v.size(); i += 4) {
        // The channels cover both clamps and the rounding: 1.7 becomes 1, -0.3 becomes 0, and 0.25
        // * 255 = 63.75 rounds up to level 64. Alpha alternates from texel to texel, so a mix-up
        // of neighbours along x would show.
        v[i + 0] = 1.7f;
        v[i + 1] = 0.6f;
        v[i + 2] = -0.3f;
        v[i + 3] = (i / 4) % 2 ? 0.25f : 1.0f;
    }
    ASSERT_TRUE(vol->SetPixelsFloat(v));
    vol->Apply();
    auto out = GBK::Instance().RenderTexture2Texture3D(vol, size);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Format(), TextureFormat::RGBA16F);
    EXPECT_EQ(out->Depth(), size);
    auto got = out->GetPixelsFloat();
    ASSERT_EQ(got.size(), v.size());
    for (size_t i = 0; i < got.size(); i += 4) {
        EXPECT_FLOAT_EQ(got[i + 0], 1.0f);
        EXPECT_NEAR(got[i + 1], 0.6f, 5e-4f); // 153/255 exactly, stored as half
        EXPECT_FLOAT_EQ(got[i + 2], 0.0f);
        EXPECT_NEAR(got[i + 3], (i / 4) % 2 ? 64 / 255.0f : 1.0f, 5e-4f);
    }
    // The GPU copy holds the same values as the CPU side.
    auto check = RenderTexture::Create(size, size, 0, TextureFormat::RGBA32F);
    // The target holds 32-bit floats, so reading it back adds no rounding to eight bits.
    Graphics::Blit(out, check, nullptr, -1, 1);
    auto px = check->ReadRGBAFloat();
    EXPECT_FLOAT_EQ(px[0], 1.0f);
    EXPECT_NEAR(px[1], 0.6f, 5e-4f);
    EXPECT_EQ(GBK::Instance().RenderTexture2Texture3D(nullptr, 2), nullptr);
    EXPECT_EQ(GBK::Instance().RenderTexture2Texture3D(check, 2), nullptr); // not a volume
}

TEST_F(RenderTest, ThreadGroupSizeOfTheCopyKernel) {
    auto cs = ComputeAssets::Get(ComputeAssets::Copy3DSlice);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(GBKHelper::GetThreadGroupSizeVector(*cs, cs->FindKernel("Copy3DSlice")), glm::uvec3(1, 1, 1));
    EXPECT_EQ(GBKHelper::GetThreadGroupSizeVector(*cs, 5), glm::uvec3(0));
}

namespace {
// A 4x4 source: 8 pure red pixels, 4 black, 4 white.
std::shared_ptr<Texture2D> ScopeSource() {
    auto tex = Texture2D::Create(4, 4, TextureFormat::RGBA8);
    for (int i = 0; i < 16; ++i) {
        // Rows 0 and 1 keep this red, row 2 loses it and row 3 gains green and blue, so each
        // column holds two red pixels, one black and one white.
        std::uint8_t px[4] = {255, 0, 0, 255};
        if (i >= 8 && i < 12) px[0] = 0;
        if (i >= 12) px[1] = px[2] = 255;
        tex->SetPixel32(i % 4, i / 4, px);
    }
    tex->Apply();
    return tex;
}
} // namespace

TEST_F(RenderTest, HistogramCountsLevelsAndScalesThemToTheTargetHeight) {
    auto src = ScopeSource();
    auto target = RenderTexture::Create(200, 100);
    // One entry per level, each of four 32-bit counters, so a counter is found at level * 4 +
    // channel.
    auto buffer = ComputeBuffer::Create(256, 16);
    // Pass 1 of the scope material draws the scaled red count of the brightest bin.
    auto shader = Shader::FromSource("Test/histogram", R"(#pass 0
#fragment
void main() { qv_FragColor = vec4(0.0); }
#pass 1
#fragment
layout(std430, binding = 0) buffer _Histogram { uint _Histogram_data[]; };
uniform vec4 _Size;
uniform int _Channel;
void main() { qv_FragColor = vec4(float(_Histogram_data[255u * 4u]) / _Size.y, float(_Channel) / 4.0, 0.0, 1.0); }
)");
    Material mat(shader);
    ASSERT_TRUE(GBK::Instance().RenderHistogram(src, target, buffer, &mat));
    auto bins = buffer->GetData<std::uint32_t>();
    // Largest counter: 12 zeros in green (8 red + 4 black); red has 12 at 255.
    EXPECT_EQ(bins[255 * 4 + 0], 100u); // 12 -> log scale top
    EXPECT_EQ(bins[0 * 4 + 1], 100u);   // 12 green zeros
    // The scale is log(1 + count) / log(1 + largest count) * target height: log 5 / log 13 * 100
    // is about 62.7, which rounds to 63.
    EXPECT_EQ(bins[0 * 4 + 0],
              static_cast<std::uint32_t>(std::lround(std::log(5.0) / std::log(13.0) * 100))); // 4 black
    // An empty bin stays at 0, since log(1 + 0) is 0.
    EXPECT_EQ(bins[128 * 4 + 3], 0u);
    // The test never sets these two values, so they show what RenderHistogram itself put on the
    // material.
    EXPECT_EQ(mat.GetInt("_Channel"), 4);
    EXPECT_EQ(mat.GetVector("_ColorL"), glm::vec4(0.5f, 0.5f, 0.5f, 2));
    // Red is 100 / 100 from the brightest bin and green is 4 / 4 from _Channel, so both reach 255.
    QvTest::ExpectPixelNear(QvTest::PixelAt(target->ReadRGBA8(), 200, 10, 10), {255, 255, 0, 255});
    EXPECT_FALSE(GBK::Instance().RenderHistogram(src, target, ComputeBuffer::Create(16, 16), &mat)); // too small
}

TEST_F(RenderTest, WaveformCountsEachColumnByLevel) {
    auto src = ScopeSource();
    auto target = RenderTexture::Create(64, 64);
    auto buffer = ComputeBuffer::Create(4096, 16);
    // With no material the call still succeeds and fills the counters.
    ASSERT_TRUE(GBK::Instance().RendeWaveform(src, target, buffer, nullptr));
    auto e = buffer->GetData<std::uint32_t>();
    // Four entries per row, one for each source column, with row 0 for level 0 and row 3 for level
    // 255.
    auto at = [&](int row, int x, int ch) { return e[(row * 4 + x) * 4 + ch]; };
    // Column 0: rows 0, 1 red (255), row 2 black, row 3 white.
    EXPECT_EQ(at(3, 0, 0), 3u); // red at the top level: 2 red + 1 white
    EXPECT_EQ(at(0, 0, 0), 1u); // the black pixel
    EXPECT_EQ(at(0, 0, 1), 3u); // green zero for red and black
    // Only the white pixel has full green; with the three zeros above, that accounts for all four
    // pixels of the column.
    EXPECT_EQ(at(3, 0, 1), 1u);
}
