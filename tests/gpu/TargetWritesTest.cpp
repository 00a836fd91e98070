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
