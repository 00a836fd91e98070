// While a command buffer executes, a whole clear waits until its target is used, and a blit over
// it that would draw the pixels the target still holds (the same program, uniforms, state and
// inputs over the same clear) is left out with the clear: a frame that draws what the last one
// drew costs nothing. Any other use of the target, and the end of the execution, run the clear.
#include "GpuTestContext.h"

#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/HeldClears.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/PixelReadback.h"
#include "engine/gpu/Shader.h"

#include <functional>

using namespace Engine;
using namespace QvTest;

namespace {
const glm::vec4 kClear(0.0f);

// Tints _MainTex by "_tint".
std::shared_ptr<Shader> Tint() {
    static auto shader = Shader::FromSource("Test/kept_tint", R"(#pass 0
#fragment
uniform sampler2D _MainTex;
uniform vec4 _tint;
void main() { qv_FragColor = texture(_MainTex, v_uv) * _tint; }
)");
    return shader;
}

// A red target whose making is known (a clear, then a draw over it).
std::shared_ptr<RenderTexture> KnownRed() {
    auto rt = FilledTarget(8, 8, kClear);
    Graphics::Blit(FilledTarget(8, 8, {1, 0, 0, 1}), rt);
    return rt;
}

// Graphics calls as a command buffer's execution makes them.
struct Executing {
    Executing() { HeldClears::Begin(); }
    ~Executing() { HeldClears::End(); }
};

struct Frame {
    std::shared_ptr<RenderTexture> source = FilledTarget(8, 8, {1, 1, 1, 1});
    std::shared_ptr<RenderTexture> target = RenderTexture::Create(8, 8);
    glm::vec4 tint{0.5f, 0.25f, 1.0f, 1.0f};
    std::optional<glm::ivec4> area;

    // What a frame does: clear the target, blit the tinted source into it. True when it was kept.
    bool Draw() {
        const long long kept = Graphics::KeptDraws();
        Material m(Tint());
        m.SetVector("_tint", tint);
        CommandBuffer cmd("frame");
        cmd.SetRenderTarget(target);
        cmd.ClearRenderTarget(false, true, kClear);
        cmd.Blit(source, target, &m, 0, 0, 0, area);
        cmd.Execute();
        return Graphics::KeptDraws() == kept + 1;
    }
};
} // namespace

TEST_F(GpuTest, AFrameThatDrawsWhatTheTargetHoldsIsKept) {
    Frame f;
    ASSERT_NE(f.target, nullptr);
    EXPECT_FALSE(f.Draw()) << "the first frame draws";
    const auto first = f.target->ReadRGBA8();
    ExpectPixelNear(PixelAt(first, 8, 3, 3), {128, 64, 255, 255});
    EXPECT_TRUE(f.Draw());
    EXPECT_EQ(f.target->ReadRGBA8(), first);
    EXPECT_TRUE(f.Draw()) << "a read between frames does not end it";

    // Whatever the pixels depend on draws again.
    const struct {
        const char* name;
        std::function<void(Frame&)> change;
        std::vector<int> want;
    } changes[] = {
        {"a uniform",
         [](Frame& fr) {
             fr.tint = {1, 0, 0, 1};
         },
         {255, 0, 0, 255}},
        {"the input's pixels",
         [](Frame& fr) {
             Graphics::SetRenderTarget(fr.source);
             Graphics::ClearRenderTarget(false, true, {0, 1, 0, 1});
         },
         {0, 64, 0, 255}},
        {"the input",
         [](Frame& fr) {
             fr.source = FilledTarget(8, 8, {0, 0, 1, 1});
         },
         {0, 0, 255, 255}},
        {"the drawn area", [](Frame& fr) { fr.area = glm::ivec4(0, 0, 4, 8); }, {128, 64, 255, 255}},
        {"a write into the target outside a frame",
         [](Frame& fr) {
             Graphics::Blit(FilledTarget(8, 8, {1, 0, 1, 1}), fr.target);
         },
         {128, 64, 255, 255}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        Frame fr;
        ASSERT_FALSE(fr.Draw());
        ASSERT_TRUE(fr.Draw());
        c.change(fr);
        EXPECT_FALSE(fr.Draw());
        const auto pixels = fr.target->ReadRGBA8();
        ExpectPixelNear(PixelAt(pixels, 8, 1, 3), c.want);
        if (fr.area) ExpectPixelNear(PixelAt(pixels, 8, 6, 3), {0, 0, 0, 0}); // the clear outside the area ran
        EXPECT_TRUE(fr.Draw()) << "kept again once it draws the same";
    }
}

TEST_F(GpuTest, AChainOfDrawsIsKeptWhileItsFirstInputStays) {
    // The second target samples the first: kept as long as the first one's pixels are.
    Frame a;
    Frame b;
    const auto frame = [&] {
        const bool keptA = a.Draw();
        b.source = a.target;
        return std::pair{keptA, b.Draw()};
    };
    EXPECT_EQ(frame(), std::pair(false, false));
    const auto drawn = b.target->ReadRGBA8();
    EXPECT_EQ(frame(), std::pair(true, true));
    EXPECT_EQ(b.target->ReadRGBA8(), drawn);
    a.tint = {1, 1, 1, 1};
    EXPECT_EQ(frame(), std::pair(false, false));
    ExpectPixelNear(PixelAt(b.target->ReadRGBA8(), 8, 3, 3), {128, 64, 255, 255});
}

TEST_F(GpuTest, AHeldClearRunsBeforeTheTargetIsUsed) {
    auto red = FilledTarget(8, 8, {1, 0, 0, 1});
    const struct {
        const char* name;
        std::function<std::vector<int>(const std::shared_ptr<RenderTexture>&)> use; // pixel (3, 3) seen
    } uses[] = {
        {"read back", [](const std::shared_ptr<RenderTexture>& rt) { return PixelAt(rt->ReadRGBA8(), 8, 3, 3); }},
        {"read through a pixel buffer",
         [](const std::shared_ptr<RenderTexture>& rt) {
             PixelReadback read;
             std::vector<std::uint8_t> px(8 * 8 * 4);
             EXPECT_TRUE(read.Start(*rt));
             EXPECT_TRUE(read.Finish(px.data(), px.size()));
             return PixelAt(px, 8, 3, 3);
         }},
        {"sampled by another draw",
         [](const std::shared_ptr<RenderTexture>& rt) {
             auto out = FilledTarget(8, 8, {0, 1, 0, 1});
             Graphics::Blit(rt, out);
             return PixelAt(out->ReadRGBA8(), 8, 3, 3);
         }},
        {"copied",
         [](const std::shared_ptr<RenderTexture>& rt) {
             auto out = FilledTarget(8, 8, {0, 1, 0, 1});
             Graphics::CopyTexture(rt, 0, out, 0);
             return PixelAt(out->ReadRGBA8(), 8, 3, 3);
         }},
        {"drawn into over a part",
         [&](const std::shared_ptr<RenderTexture>& rt) {
             Graphics::Blit(red, rt, nullptr, -1, 0, 0, glm::ivec4(0, 0, 2, 2));
             return PixelAt(rt->ReadRGBA8(), 8, 3, 3);
         }},
    };
    for (const auto& u : uses) {
        SCOPED_TRACE(u.name);
        auto rt = KnownRed();
        Executing executing;
        Graphics::SetRenderTarget(rt);
        Graphics::ClearRenderTarget(false, true, kClear);
        ASSERT_TRUE(rt->ClearHeld());
        EXPECT_EQ(u.use(rt), (std::vector<int>{0, 0, 0, 0}));
    }
}

TEST_F(GpuTest, AClearWaitsOnlyWhileACommandBufferExecutes) {
    // Outside an execution a clear runs at once: the caller may go on drawing into the bound
    // framebuffer itself.
    auto rt = KnownRed();
    ASSERT_TRUE(rt->Content());
    Graphics::SetRenderTarget(rt);
    Graphics::ClearRenderTarget(false, true, kClear);
    EXPECT_FALSE(rt->ClearHeld());
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    rt->MarkDirty();
    EXPECT_EQ(PixelAt(rt->ReadRGBA8(), 8, 3, 3), (std::vector<int>{0, 0, 255, 255}));

    // A clear held in an execution runs when it ends.
    rt = KnownRed();
    CommandBuffer cmd("clear");
    cmd.SetRenderTarget(rt);
    cmd.ClearRenderTarget(false, true, {0, 1, 0, 1});
    cmd.Execute();
    EXPECT_FALSE(rt->ClearHeld());
    EXPECT_EQ(PixelAt(rt->ReadRGBA8(), 8, 3, 3), (std::vector<int>{0, 255, 0, 255}));
}
