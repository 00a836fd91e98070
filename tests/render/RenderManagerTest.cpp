#include "RenderTestContext.h"

#include "engine/gpu/ReadBack.h"
#include "engine/gpu/TempTargets.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

using namespace Engine;
using namespace Quorvel::Renderer;
using QvTest::ExpectPixelNear;
using QvTest::PixelAt;
using QvTest::RenderTest;

TEST_F(RenderTest, CreateRTFollowsDepthAndHdrFlagsAndIgnoresAa) {
    struct Case {
        bool useDepth, hdr;
        int aa;
        int samples, depth;
        TextureFormat format;
    };
    for (const Case c :
         {Case{false, false, 0, 1, 0, TextureFormat::RGBA8}, Case{true, false, 0, 4, 24, TextureFormat::RGBA8},
          Case{false, true, 0, 1, 0, TextureFormat::RGBA32F}, Case{false, false, 8, 1, 0, TextureFormat::RGBA8},
          Case{true, true, 1, 4, 24, TextureFormat::RGBA32F}}) {
        auto rt = RenderManager::CreateRT(64, 32, c.useDepth, c.hdr, c.aa);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->Width(), 64);
        EXPECT_EQ(rt->Height(), 32);
        EXPECT_EQ(rt->Samples(), c.samples);
        EXPECT_EQ(rt->DepthBits(), c.depth);
        EXPECT_EQ(rt->Format(), c.format);
        RenderManager::DestroyRT(rt);
        EXPECT_EQ(rt, nullptr);
    }
    std::shared_ptr<RenderTexture> none;
    RenderManager::DestroyRT(none); // ignored
    EXPECT_EQ(RenderManager::CreateRT(0, 16), nullptr);
}

TEST_F(RenderTest, TemporaryTargetSizesAndFormats) {
    struct Case {
        int w, h, aa;
        FilterMode filter;
        const char* expect;
    };
    const Case cases[] = {
        {-1, -1, 1, FilterMode::Bilinear, "16x8 RGBA8 depth16 bilinear"}, // the layer targets' size
        {-1, 50, 1, FilterMode::Bilinear, "16x8 RGBA8 depth16 bilinear"},
        {32, 4, 1, FilterMode::Point, "32x4 RGBA8 depth16 point"},
        {8, 8, 4, FilterMode::Bilinear, "8x8 RGBA8 depth16 aa4 bilinear"},
        {8, 8, 64, FilterMode::Bilinear, "8x8 RGBA8 depth16 aa4 bilinear"}, // clamped to what the GPU offers
        {8, 8, 0, FilterMode::Bilinear, "8x8 RGBA8 depth16 bilinear"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        RenderManager::BeginRender();
        RenderManager::GetTempRT("t", c.w, c.h, c.filter, c.aa);
        RenderManager::ReleaseTempRT("t");
        RenderManager::EndRender();
        EXPECT_NE(Cmd().LastRun().find(std::string("GetTemporaryRT t ") + c.expect + "\n"), std::string::npos)
            << Cmd().LastRun();
    }
    // The render size is read afresh on every call.
    RenderManager::SetRenderSizeSource([](int& w, int& h) {
        w = 40;
        h = 30;
    });
    RenderManager::BeginRender();
    RenderManager::GetTempRT("t", -1, -1);
    RenderManager::ReleaseTempRT("t");
    RenderManager::EndRender();
    EXPECT_NE(Cmd().LastRun().find("GetTemporaryRT t 40x30"), std::string::npos) << Cmd().LastRun();
}

TEST_F(RenderTest, BeginRenderDropsWhatWasNotRunAndEndRenderRunsAndClears) {
    auto dst = QvTest::FilledTarget(4, 4, {0, 0, 1, 1});
    RenderManager::BeginRender();
    RenderCommand::FillColor(dst, {1, 0, 0, 1});
    EXPECT_TRUE(RenderManager::IsRecording());
    const int nested = RenderManager::NestedBeginCount();
    RenderManager::BeginRender(); // a second bracket: the fill is dropped (and counted)
    EXPECT_EQ(RenderManager::NestedBeginCount(), nested + 1);
    RenderManager::EndRender();
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), 4, 0, 0), {0, 0, 255, 255}, 0);
    RenderManager::BeginRender();
    RenderCommand::FillColor(dst, {0, 1, 0, 1});
    RenderManager::EndRender();
    EXPECT_FALSE(RenderManager::IsRecording());
    EXPECT_TRUE(Cmd().Empty());
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), 4, 0, 0), {0, 255, 0, 255}, 0);
}

TEST_F(RenderTest, FlushRunsTheRecordedWorkSoAReadBackSeesIt) {
    auto dst = QvTest::FilledTarget(4, 4, {0, 0, 0, 1});
    RenderManager::BeginRender();
    RenderCommand::FillColor(dst, {1, 1, 1, 1});
    RenderManager::Flush();
    EXPECT_TRUE(RenderManager::IsRecording());
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), 4, 0, 0), {255, 255, 255, 255}, 0);
    RenderManager::EndRender();
}

TEST_F(RenderTest, TargetDestroyedWhileRecordedStaysValidUntilTheBufferRan) {
    auto src = RenderManager::CreateRT(QvTest::kRenderW, QvTest::kRenderH);
    Graphics::SetRenderTarget(src);
    Graphics::ClearRenderTarget(false, true, {1, 0, 0, 1});
    auto dst = QvTest::FilledTarget(QvTest::kRenderW, QvTest::kRenderH, {0, 0, 0, 1});
    std::weak_ptr<RenderTexture> watch = src;
    RenderManager::BeginRender();
    RenderCommand::Blend(src, dst);
    RenderManager::DestroyRT(src);
    EXPECT_EQ(src, nullptr);
    RenderManager::EndRender();
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), QvTest::kRenderW, 0, 0), {255, 0, 0, 255}, 0);
    // Only the "_g_SrcTex" global may still see it; setting another frees it.
    Globals::SetTexture("_g_SrcTex", nullptr);
    EXPECT_TRUE(watch.expired());
}

TEST_F(RenderTest, GetMatCachesByFolderAndName) {
    auto a = RenderManager::GetMat("_blend");
    EXPECT_EQ(a, RenderManager::GetMat("_blend", "Quorvel/RenderCommand/"));
    EXPECT_EQ(a->Name(), "Quorvel/RenderCommand/_blend");
    EXPECT_FALSE(a->GetShader()->IsFallback());
    auto blur = RenderManager::GetMat("gaussian_blur_auto", "Quorvel/Effect/");
    EXPECT_EQ(blur->PassCount(), 5);
    EXPECT_NE(blur, RenderManager::GetMat("gaussian_blur_auto", "Quorvel/RenderCommand/"));
}

TEST_F(RenderTest, ReadBackIntoCpuTexturesAfterTheRecordedWorkRan) {
    auto rt = RenderManager::CreateRT(5, 3, true); // multisampled: read back resolved
    RenderManager::BeginRender();
    RenderCommand::FillColor(rt, {0.2f, 0.4f, 0.6f, 1.0f});
    RenderManager::Flush();
    auto rgb = Engine::ReadBack::ToTexture2D(rt, TextureFormat::RGB24);
    RenderManager::EndRender();
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(rgb->RawSize(), 5u * 3u * 3u); // packed rows
    for (size_t i = 0; i < rgb->RawSize(); i += 3) {
        EXPECT_NEAR(rgb->RawData()[i], 51, 1);
        EXPECT_NEAR(rgb->RawData()[i + 1], 102, 1);
        EXPECT_NEAR(rgb->RawData()[i + 2], 153, 1);
    }
    auto wrong = Texture2D::Create(4, 3, TextureFormat::RGBA8);
    EXPECT_FALSE(Engine::ReadBack::ReadPixels(rt, *wrong));
    EXPECT_EQ(Engine::ReadBack::ToTexture2D(nullptr), nullptr);
}

TEST_F(RenderTest, CpuTextureMadeBeforeAContextUploadsOnItsFirstApply) {
    // A texture object can exist before any GL: its CPU copy works and Apply uploads later.
    GfxContext* ctx = QvTest::SharedGfx();
    ctx->ReleaseCurrent();
    ASSERT_EQ(GfxContext::Current(), nullptr);
    auto tex = Texture2D::Create(2, 1, TextureFormat::RGBA8);
    ASSERT_NE(tex, nullptr);
    EXPECT_FALSE(tex->Valid());
    const std::uint8_t px[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    ASSERT_TRUE(tex->LoadRawData(px, 8));
    ASSERT_TRUE(ctx->MakeCurrent());
    tex->Apply();
    EXPECT_TRUE(tex->Valid());
    auto rt = RenderTexture::Create(2, 1);
    Graphics::Blit(tex, rt);
    EXPECT_EQ(rt->ReadRGBA8(), std::vector<std::uint8_t>(px, px + 8));
}
