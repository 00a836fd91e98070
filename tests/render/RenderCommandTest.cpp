#include "RenderTestContext.h"

#include "engine/gpu/TempTargets.h"
#include "engine/gpu/Texture.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

using namespace Engine;
using namespace Quorvel::Renderer;
using QvTest::ExpectPixelNear;
using QvTest::PixelAt;
using QvTest::RenderTest;

namespace {
std::shared_ptr<RenderTexture> Solid(const glm::vec4& c, int w = QvTest::kRenderW, int h = QvTest::kRenderH) {
    return QvTest::FilledTarget(w, h, c);
}
} // namespace

TEST_F(RenderTest, BlendPutsHalfRedOverOpaqueBlack) {
    auto src = Solid({1, 0, 0, 0.5f});
    auto dst = Solid({0, 0, 0, 1});
    RenderManager::BeginRender();
    RenderCommand::Blend(src, dst);
    RenderManager::EndRender();
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), QvTest::kRenderW, 3, 3), {128, 0, 0, 255});
    EXPECT_TRUE(Cmd().Empty());
}

TEST_F(RenderTest, BlendOverTransparentKeepsTheLayerColourAndMatchesNormalMode) {
    struct Case {
        glm::vec4 src, dst;
        std::vector<int> expect;
    };
    const Case cases[] = {
        {{1, 0, 0, 0.5f}, {0, 0, 0, 0}, {255, 0, 0, 128}},             // no darkening over nothing
        {{1, 0, 0, 0.5f}, {0, 0, 1, 0.5f}, {170, 0, 85, 191}},         // two half-transparent layers
        {{0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 0.3f}, {51, 102, 153, 255}}, // opaque layer covers
        {{1, 1, 1, 0}, {0.2f, 0.4f, 0.6f, 0.8f}, {51, 102, 153, 204}}, // transparent layer leaves it
    };
    for (const auto& c : cases) {
        auto src = Solid(c.src);
        auto dst = Solid(c.dst);
        RenderManager::BeginRender();
        RenderCommand::Blend(src, dst);
        RenderManager::EndRender();
        ExpectPixelNear(PixelAt(dst->ReadRGBA8(), QvTest::kRenderW, 1, 1), c.expect);
        // The blend material in Normal mode gives the same picture.
        auto parent = Solid(c.dst);
        auto out = RenderTexture::Create(QvTest::kRenderW, QvTest::kRenderH);
        RenderManager::BeginRender();
        Cmd().SetGlobalInt("_blend_mode", 0);
        Cmd().SetGlobalFloat("_opacity", 1.0f);
        Cmd().SetGlobalTexture("_source", src);
        Cmd().SetGlobalTexture("_dst", parent);
        Cmd().Blit(src, out, RenderManager::GetMat("blend"), -1);
        RenderManager::EndRender();
        ExpectPixelNear(PixelAt(out->ReadRGBA8(), QvTest::kRenderW, 1, 1), c.expect);
    }
}

TEST_F(RenderTest, BlendAdditiveAddsTheLayerWeightedByItsAlpha) {
    struct Case {
        glm::vec4 src, dst;
        std::vector<int> expect;
    };
    const Case cases[] = {
        {{0.5f, 0.25f, 0, 1}, {0.25f, 0.25f, 0.5f, 1}, {191, 128, 128, 255}},
        {{1, 1, 0, 0.5f}, {0, 0, 1, 1}, {128, 128, 255, 255}},
        {{1, 0, 0, 0.5f}, {0, 0, 0, 0}, {255, 0, 0, 128}},                    // over nothing: the layer as it is
        {{0.8f, 0.8f, 0.8f, 1}, {0.8f, 0.8f, 0.8f, 1}, {255, 255, 255, 255}}, // saturates
    };
    for (const auto& c : cases) {
        auto src = Solid(c.src);
        auto dst = Solid(c.dst);
        RenderManager::BeginRender();
        RenderCommand::BlendAdditive(src, dst);
        RenderManager::EndRender();
        ExpectPixelNear(PixelAt(dst->ReadRGBA8(), QvTest::kRenderW, 0, 0), c.expect);
    }
}

TEST_F(RenderTest, ClearGivesTransparentBlackAndFillColorOpaqueBlack) {
    for (const glm::vec4& start : {glm::vec4(1, 1, 1, 1), glm::vec4(0.3f, 0.6f, 0.9f, 0.5f)}) {
        auto a = Solid(start);
        auto b = Solid(start);
        auto small = Solid(start, 4, 4); // a thumbnail-sized target
        RenderManager::BeginRender();
        RenderCommand::Clear(a);
        RenderCommand::Clear(small);
        RenderCommand::FillColor(b, {0, 0, 0, 1});
        RenderManager::EndRender();
        ExpectPixelNear(PixelAt(a->ReadRGBA8(), QvTest::kRenderW, 5, 5), {0, 0, 0, 0}, 0);
        ExpectPixelNear(PixelAt(small->ReadRGBA8(), 4, 3, 3), {0, 0, 0, 0}, 0);
        ExpectPixelNear(PixelAt(b->ReadRGBA8(), QvTest::kRenderW, 5, 5), {0, 0, 0, 255}, 0);
    }
    EXPECT_EQ(TempTargets::HeldCount("clear_temp"), 0);
}

TEST_F(RenderTest, GaussianBlurWithRadiusZeroCopiesThePixels) {
    auto tex = Texture2D::Create(QvTest::kRenderW, QvTest::kRenderH, TextureFormat::RGBA8);
    for (size_t i = 0; i < tex->RawData().size(); ++i) tex->RawData()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    tex->Apply();
    auto src = RenderTexture::Create(QvTest::kRenderW, QvTest::kRenderH);
    Graphics::Blit(tex, src);
    auto expect = src->ReadRGBA8();
    auto out = RenderTexture::Create(QvTest::kRenderW, QvTest::kRenderH);
    for (float radius : {0.0f, 0.00005f}) {
        RenderManager::BeginRender();
        EXPECT_EQ(RenderCommand::DoGaussianBlur(src, QvTest::kRenderW, QvTest::kRenderH, radius, "_bluredTex"),
                  "_bluredTex");
        Cmd().Blit("_bluredTex", out);
        RenderManager::ReleaseTempRT("_bluredTex");
        RenderManager::EndRender();
        EXPECT_EQ(out->ReadRGBA8(), expect) << "radius " << radius;
    }
}

TEST_F(RenderTest, GaussianBlurRunsItsFourPassesAtHalfSizeAndSpreadsLight) {
    // One bright column (x 7 and 8) on black.
    auto src = Solid({0, 0, 0, 1});
    Graphics::SetRenderTarget(src);
    glEnable(GL_SCISSOR_TEST);
    glScissor(7, 0, 2, QvTest::kRenderH);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ExpectPixelNear(PixelAt(src->ReadRGBA8(), QvTest::kRenderW, 7, 2), {255, 255, 255, 255}, 0);
    ExpectPixelNear(PixelAt(src->ReadRGBA8(), QvTest::kRenderW, 3, 2), {0, 0, 0, 255}, 0);

    auto out = RenderTexture::Create(QvTest::kRenderW, QvTest::kRenderH);
    RenderManager::BeginRender();
    RenderCommand::DoGaussianBlur(src, QvTest::kRenderW, QvTest::kRenderH, 6.0f, "blurred");
    Cmd().Blit("blurred", out);
    RenderManager::ReleaseTempRT("blurred");
    RenderManager::EndRender();
    const std::string run = Cmd().LastRun();
    EXPECT_NE(run.find("GetTemporaryRT blurred 16x8 RGBA8 depth16 bilinear"), std::string::npos) << run;
    EXPECT_NE(run.find("GetTemporaryRT _downImg 8x4 RGBA8 depth16"), std::string::npos) << run;
    for (const char* step :
         {"-> _downImg mat Quorvel/Effect/gaussian_blur_auto pass 0",
          "_downImg -> _hblur mat Quorvel/Effect/gaussian_blur_auto pass 1",
          "_hblur -> _vblur mat Quorvel/Effect/gaussian_blur_auto pass 2",
          "_vblur -> blurred mat Quorvel/Effect/gaussian_blur_auto pass 3", "ReleaseTemporaryRT _vblur"})
        EXPECT_NE(run.find(step), std::string::npos) << step << "\n" << run;
    auto px = out->ReadRGBA8();
    const int centre = PixelAt(px, QvTest::kRenderW, 7, 4)[0];
    const int near = PixelAt(px, QvTest::kRenderW, 4, 4)[0];
    const int far = PixelAt(px, QvTest::kRenderW, 0, 4)[0];
    EXPECT_LT(centre, 255);
    EXPECT_GT(near, 0);
    EXPECT_GE(centre, near);
    EXPECT_GE(near, far);
    for (const char* t : {"_downImg", "_hblur", "_vblur", "blurred"}) EXPECT_EQ(TempTargets::HeldCount(t), 0) << t;
}

TEST_F(RenderTest, ClippingMaskKeepsTheLayerByTheChosenChannel) {
    struct Case {
        int channel, invert;
        int expectAlpha;
    };
    // Mask: red 1, green 0, blue 0.5, alpha 0.25.
    for (const Case c : {Case{0, 0, 255}, Case{1, 0, 0}, Case{2, 0, 128}, Case{3, 0, 64}, Case{3, 1, 191},
                         Case{3, -1, 64}, Case{1, 1, 255}}) {
        SCOPED_TRACE("channel " + std::to_string(c.channel) + " invert " + std::to_string(c.invert));
        auto layer = Solid({0.2f, 0.4f, 0.6f, 1});
        auto mask = Solid({1, 0, 0.5f, 0.25f});
        RenderManager::BeginRender();
        Cmd().SetGlobalInt("_clipping_channel", c.channel);
        Cmd().SetGlobalInt("_clipping_invert", c.invert);
        RenderCommand::ClippingMask(layer, mask);
        RenderManager::EndRender();
        ExpectPixelNear(PixelAt(layer->ReadRGBA8(), QvTest::kRenderW, 2, 2), {51, 102, 153, c.expectAlpha});
    }
}

TEST_F(RenderTest, HelpersRecordNothingWithoutTheSharedBuffer) {
    RenderManager::Stop();
    EXPECT_EQ(RenderManager::SharedCommandBuffer, nullptr);
    auto dst = Solid({0, 0, 1, 1});
    RenderManager::BeginRender();
    RenderCommand::Clear(dst);
    RenderCommand::FillColor(dst, {1, 0, 0, 1});
    RenderManager::GetTempRT("x", -1, -1);
    RenderManager::EndRender();
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), QvTest::kRenderW, 0, 0), {0, 0, 255, 255}, 0);
}

namespace {
class MarkPass : public RenderCommand {
public:
    using RenderCommand::RenderCommand;
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override {
        RenderCommand::FillColor(target, {0, 1, 0, 1});
    }
};
} // namespace

TEST_F(RenderTest, EveryKindHasAPassAndUnregisteredKindsPassThrough) {
    for (int k = 0; k < kRenderCommandCount; ++k) {
        auto pass = RenderCommand::Create(static_cast<ERenderCommand>(k), nullptr);
        ASSERT_NE(pass, nullptr) << ToString(static_cast<ERenderCommand>(k));
        EXPECT_EQ(static_cast<int>(pass->Kind()), k);
    }
    auto src = Solid({0.2f, 0.4f, 0.6f, 0.8f});
    auto dst = Solid({0, 0, 0, 0});
    RenderManager::BeginRender();
    RenderCommand::Create(ERenderCommand::AudioSpectrum, nullptr)->Render(src, dst);
    RenderManager::EndRender();
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), QvTest::kRenderW, 1, 1), {51, 102, 153, 204}, 0);

    RenderCommand::Register(ERenderCommand::Color, [](std::shared_ptr<IRenderProperty> p) {
        return std::make_shared<MarkPass>(ERenderCommand::Color, p);
    });
    RenderManager::BeginRender();
    RenderCommand::Create(ERenderCommand::Color, nullptr)->Render(src, dst);
    RenderManager::EndRender();
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), QvTest::kRenderW, 1, 1), {0, 255, 0, 255}, 0);
    RenderCommand::Register(ERenderCommand::Color, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<MarkPass>(RenderCommand::Create(ERenderCommand::Color, nullptr)), nullptr);
}

TEST_F(RenderTest, BlendTransPlacesThePictureThroughTheMatrix) {
    auto pic = Solid({1, 0, 0, 1});
    auto out = Solid({0, 0, 0, 1});
    glm::mat4 shift(1.0f);
    shift[3][0] = 0.5f; // sample half a canvas to the right: the left half shows the right half of the picture
    RenderManager::BeginRender();
    Cmd().SetGlobalMatrix("_trans_mat", shift);
    Cmd().SetGlobalVector("_viewport_ratio", {1, 1, 0, 0});
    Cmd().SetGlobalTexture("_g_SrcTex", pic);
    Cmd().SetGlobalFloat("_blend_alpha", 1.0f);
    Cmd().Blit(pic, out, RenderManager::GetMat("_blend_trans"), -1);
    RenderManager::EndRender();
    auto px = out->ReadRGBA8();
    ExpectPixelNear(PixelAt(px, QvTest::kRenderW, 2, 4), {255, 0, 0, 255}, 0);
    ExpectPixelNear(PixelAt(px, QvTest::kRenderW, 13, 4), {0, 0, 0, 255}, 0);
}
