// A clear is skipped while the target still holds its colour, so every way of writing a target
// must end that; and a pass that reads its own target only at each fragment's texel reads it
// after a barrier, without the feedback copy, with the same pixels.
#include "GpuTestContext.h"

#include "engine/gpu/ComputeShader.h"
#include "engine/gpu/Shader.h"

#include <algorithm>
#include <functional>

using namespace Engine;
using namespace QvTest;

namespace {
const glm::vec4 kClear(0.0f);

std::shared_ptr<RenderTexture> Target() {
    RenderTextureDesc d;
    d.width = d.height = 8;
    d.randomWrite = true;
    return RenderTexture::Create(d);
}
} // namespace

TEST_F(GpuTest, EveryWriteIntoAClearedTargetMakesTheNextClearRun) {
    auto red = FilledTarget(8, 8, {1, 0, 0, 1});
    auto cs = ComputeShader::FromSource("Test/store", R"(#kernel KStore 8 8 1
layout(binding = 0, rgba8) writeonly uniform highp image2D Result;
void main() { imageStore(Result, ivec2(gl_GlobalInvocationID.xy), vec4(0.0, 1.0, 0.0, 1.0)); }
)");
    ASSERT_NE(cs, nullptr);
    const struct {
        const char* name;
        std::function<void(const std::shared_ptr<RenderTexture>&)> write;
    } cases[] = {
        {"draw", [&](const std::shared_ptr<RenderTexture>& rt) { Graphics::Blit(red, rt); }},
        {"texel copy", [&](const std::shared_ptr<RenderTexture>& rt) { Graphics::CopyTexture(red, 0, rt, 0); }},
        {"image store",
         [&](const std::shared_ptr<RenderTexture>& rt) {
             cs->SetTexture(0, "Result", rt);
             ASSERT_TRUE(cs->Dispatch(0, 1, 1, 1));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rt = Target();
        ASSERT_NE(rt, nullptr);
        Graphics::SetRenderTarget(rt);
        Graphics::ClearRenderTarget(false, true, kClear);
        c.write(rt);
        EXPECT_NE(PixelAt(rt->ReadRGBA8(), 8, 3, 3), (std::vector<int>{0, 0, 0, 0})) << "the write landed";
        Graphics::SetRenderTarget(rt);
        Graphics::ClearRenderTarget(false, true, kClear);
        EXPECT_EQ(PixelAt(rt->ReadRGBA8(), 8, 3, 3), (std::vector<int>{0, 0, 0, 0})) << "the clear after it ran";
    }
    // Another colour always clears.
    auto rt = Target();
    Graphics::SetRenderTarget(rt);
    Graphics::ClearRenderTarget(false, true, kClear);
    Graphics::ClearRenderTarget(false, true, {0, 0, 1, 1});
    EXPECT_EQ(PixelAt(rt->ReadRGBA8(), 8, 3, 3), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(GpuTest, APassReadingItsTargetAtItsOwnTexelNeedsNoCopy) {
    // The same "add the source to the target" read through a copy and at the own texel.
    const char* body = R"(
#fragment
uniform sampler2D _MainTex;
uniform sampler2D _dst;
void main() { qv_FragColor = texture(_MainTex, v_uv) + texelFetch(_dst, ivec2(gl_FragCoord.xy), 0); }
)";
    auto copied = Shader::FromSource("Test/dst_copy", std::string("#pass 0") + body);
    auto own = Shader::FromSource("Test/dst_own", std::string("#pass 0\n#state own_texel _dst") + body);
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->Pass(0).state.ownTexel, "_dst");
    auto source = FilledTarget(8, 8, {0.2f, 0.1f, 0.0f, 0.25f});
    std::vector<std::uint8_t> pictures[2];
    int copies[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto rt = FilledTarget(8, 8, {0.1f, 0.3f, 0.5f, 0.5f});
        Material mat(i == 0 ? copied : own);
        mat.SetTexture("_dst", rt);
        const int before = Graphics::FeedbackCopies();
        for (int k = 0; k < 3; ++k) Graphics::Blit(source, rt, &mat, 0, 0, 0, glm::ivec4(2, 2, 4, 4));
        copies[i] = Graphics::FeedbackCopies() - before;
        pictures[i] = rt->ReadRGBA8();
    }
    EXPECT_EQ(copies[0], 3);
    EXPECT_EQ(copies[1], 0);
    EXPECT_EQ(pictures[1], pictures[0]);
    // Three adds, each seeing the one before; outside the area the target is as it was.
    const auto added = PixelAt(source->ReadRGBA8(), 8, 0, 0), outside = PixelAt(pictures[1], 8, 0, 0);
    std::vector<int> want(4);
    for (size_t c = 0; c < 4; ++c) want[c] = std::min(255, outside[c] + 3 * added[c]);
    EXPECT_EQ(PixelAt(pictures[1], 8, 3, 3), want);
    EXPECT_EQ(outside, PixelAt(FilledTarget(8, 8, {0.1f, 0.3f, 0.5f, 0.5f})->ReadRGBA8(), 8, 0, 0));
}

// A "fetch" pass reads its target's pixel as each earlier draw left it, with no barrier and no
// copy: three draws each add the source to what the one before stored (rounded to 8 bits).
TEST_F(GpuTest, AFetchingPassReadsWhatTheDrawsBeforeItStored) {
    if (!Graphics::HasTargetFetch()) GTEST_SKIP() << "the GPU reads no target by fetch";
    auto fetching = Shader::FromSource("Test/dst_fetch", R"(#pass 0
#state fetch
#fragment
uniform sampler2D _MainTex;
void main() { qv_FragColor = texture(_MainTex, v_uv) + qv_FragColor * 0.5; }
)");
    ASSERT_NE(fetching, nullptr);
    ASSERT_TRUE(fetching->Pass(0).state.fetch);
    auto source = FilledTarget(8, 8, {0.2f, 0.1f, 0.0f, 0.25f});
    auto rt = FilledTarget(8, 8, {0.1f, 0.3f, 0.5f, 0.5f});
    const auto start = PixelAt(rt->ReadRGBA8(), 8, 0, 0), added = PixelAt(source->ReadRGBA8(), 8, 0, 0);
    Material mat(fetching);
    const long long barriers = Graphics::TextureBarriers();
    const int copies = Graphics::FeedbackCopies();
    for (int k = 0; k < 3; ++k) Graphics::Blit(source, rt, &mat, 0, 0, 0, glm::ivec4(2, 2, 4, 4));
    EXPECT_EQ(Graphics::TextureBarriers(), barriers);
    EXPECT_EQ(Graphics::FeedbackCopies(), copies);
    std::vector<int> want = start;
    for (int k = 0; k < 3; ++k)
        for (size_t c = 0; c < 4; ++c) want[c] = std::min(255, static_cast<int>(std::lround(added[c] + want[c] * 0.5)));
    const auto picture = rt->ReadRGBA8();
    for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(PixelAt(picture, 8, 3, 3)[c], want[c], 1) << c;
    EXPECT_EQ(PixelAt(picture, 8, 0, 0), start) << "outside the area the target is as it was";
}

// One draw over several areas gives each pixel the draw over that area alone gives (the same
// interpolated coordinates to the bit), and leaves the rest of the target alone; with a pass that
// reads its target by fetch as with one that does not.
TEST_F(GpuTest, ADrawOverAreasGivesThePixelsOfADrawOverEachArea) {
    const char* body = R"(
#fragment
uniform sampler2D _MainTex;
void main() {
    // Coordinates scaled up so that a last-bit difference of v_uv shows in the stored byte.
    vec4 c = vec4(fract(v_uv * 4099.0), fract((v_uv.x + v_uv.y) * 1021.0), 1.0);
#ifdef FETCHES
    c = c * 0.75 + qv_FragColor * 0.25;
#endif
    qv_FragColor = c;
}
)";
    std::vector<glm::ivec4> strips; // more areas than one instanced draw takes
    for (int k = 0; k < 40; ++k) strips.emplace_back(k % 7, k, 20 + k, 1);
    for (const auto& areas :
         {std::vector<glm::ivec4>{{3, 1, 40, 4}, {0, 5, 61, 8}, {17, 13, 20, 12}, {30, 40, 33, 3}}, strips})
        for (bool fetch : {false, true}) {
            if (fetch && !Graphics::HasTargetFetch()) continue;
            SCOPED_TRACE(testing::Message()
                         << (fetch ? "fetching" : "writing") << " over " << areas.size() << " areas");
            auto shader = Shader::FromSource(fetch ? "Test/areas_fetch" : "Test/areas",
                                             std::string("#pass 0\n") +
                                                 (fetch ? "#state fetch\n#common\n#define FETCHES 1\n" : "") + body);
            ASSERT_NE(shader, nullptr);
            Material mat(shader);
            auto once = FilledTarget(64, 48, {0.1f, 0.3f, 0.5f, 0.5f});
            auto each = FilledTarget(64, 48, {0.1f, 0.3f, 0.5f, 0.5f});
            const auto before = each->ReadRGBA8();
            const long long draws = Graphics::DrawCount();
            Graphics::BlitAreas(nullptr, once, &mat, 0, areas);
            EXPECT_EQ(Graphics::DrawCount() - draws, 1);
            for (const auto& a : areas) Graphics::Blit(nullptr, each, &mat, 0, 0, 0, a);
            const auto a = once->ReadRGBA8(), b = each->ReadRGBA8();
            EXPECT_TRUE(a == b);
            size_t changed = 0, outside = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    const bool in = std::any_of(areas.begin(), areas.end(), [&](const glm::ivec4& r) {
                        return x >= r.x && y >= r.y && x < r.x + r.z && y < r.y + r.w;
                    });
                    const bool same = PixelAt(a, 64, x, y) == PixelAt(before, 64, x, y);
                    changed += in && !same;
                    outside += !in && !same;
                }
            EXPECT_GT(changed, 0u);
            EXPECT_EQ(outside, 0u);
            // None is nothing drawn.
            Graphics::BlitAreas(nullptr, once, &mat, 0, {});
            EXPECT_TRUE(once->ReadRGBA8() == a);
        }
}
