// The fractal noise fill: its two noise transforms, the picture they steer, and its thumbnail.
#include "TestCards.h"

#include "props/effects/AEFractalNoise.h"
#include "render/RenderManager.h"

using namespace QvTest;
using Quorvel::AE::AEFractalNoise;

namespace {
constexpr const char* kNoise = "_Fill/_Procedural/_FractalNoise";

void ExpectMatNear(const glm::mat4& got, const glm::mat4& want) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-5f) << "column " << c << " row " << r;
}
} // namespace

TEST(FractalNoiseTransform, TranslatesRotatesAndScalesInverted) {
    // An offset of 100 is one noise unit; a scale of 2 halves the coordinates.
    glm::mat4 offset(1.0f);
    offset[3] = glm::vec4(1, 0, 0, 1);
    ExpectMatNear(AEFractalNoise::NoiseTransform(0, {1, 1}, {100, 0}), offset);
    ExpectMatNear(AEFractalNoise::NoiseTransform(0, {2, 2}, {0, 0}),
                  glm::mat4(glm::vec4(0.5f, 0, 0, 0), glm::vec4(0, 0.5f, 0, 0), glm::vec4(0, 0, 1, 0),
                            glm::vec4(0, 0, 0, 1)));
    // Translation x rotation x scale: the scale applies first, the offset is not turned.
    const glm::mat4 m = AEFractalNoise::NoiseTransform(90, {0.5f, 1}, {0, 50});
    const glm::vec4 p = m * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.5f, 1e-5f);
}

TEST_F(EffectTest, FractalNoiseSendsItsMatricesAndDrawsRepeatableNoise) {
    std::shared_ptr<DataEffect> plainFx, movedFx, evolvedFx;
    auto plain = GradientCard(*root, kNoise, &plainFx);
    auto moved = GradientCard(*root, kNoise, &movedFx);
    auto evolved = GradientCard(*root, kNoise, &evolvedFx);
    SetVec2(*movedFx, "_transform/_offset_turbulence", {100, 0});
    SetVec2(*movedFx, "_transform/_scale", {1, 1});
    SetValue(*evolvedFx, "_evolution", 180);
    Prepare();
    root->Draw(1.0f, false);
    // The last effect drawn left its globals: the evolved card has the asset's defaults.
    ExpectMatNear(GlobalValue<glm::mat4>("_mat_identity"), glm::mat4(1.0f));
    ExpectMatNear(GlobalValue<glm::mat4>("_mat_transform"), glm::mat4(1.0f));
    ExpectMatNear(GlobalValue<glm::mat4>("_mat_transform_sub"),
                  AEFractalNoise::NoiseTransform(0, {0.5f, 0.5f}, {0, 0}));

    const auto a = plain->RT->ReadRGBA8();
    const auto b = moved->RT->ReadRGBA8();
    const auto c = evolved->RT->ReadRGBA8();
    int lo = 255, hi = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const auto px = Pixel(a, x, y);
            EXPECT_EQ(px[0], px[1]);
            EXPECT_EQ(px[1], px[2]);
            EXPECT_EQ(px[3], 255);
            lo = std::min(lo, px[0]);
            hi = std::max(hi, px[0]);
        }
    EXPECT_GT(hi - lo, 60); // noise, not a flat fill
    // One noise unit is a quarter of the frame height: 16 pixels here.
    for (int y : {3, 30, 60})
        for (int x : {0, 11, 47}) ExpectPixelNear(Pixel(b, x, y), Pixel(a, x + 16, y), 1);
    EXPECT_GT(MaxDiff(a, c), 30);

    // The same time and parameters draw the same picture again.
    root->Draw(1.0f, false);
    EXPECT_EQ(MaxDiff(a, plain->RT->ReadRGBA8()), 0);
}

TEST_F(EffectTest, FractalNoiseThumbnailLeavesThePreviewAsItWas) {
    auto layer = Fill(root, {1, 0, 0, 1}, "L");
    Prepare();
    DataEffect e(kNoise, layer.get());
    ASSERT_NE(dynamic_cast<AEFractalNoise*>(e.AE()), nullptr);
    auto source = QvTest::FilledTarget(64, 64, {1, 0, 0, 1});
    auto preview = Quorvel::Renderer::RenderManager::CreateRT(128, 128);
    Engine::Graphics::SetRenderTarget(preview);
    Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(0, 1, 0, 1));
    Quorvel::Renderer::RenderManager::BeginRender();
    e.AE()->RenderToPreview(source, preview);
    Quorvel::Renderer::RenderManager::EndRender();
    const auto pic = preview->ReadRGBA8();
    for (auto [x, y] : {std::pair{0, 0}, {64, 64}, {127, 127}})
        ExpectPixelNear(QvTest::PixelAt(pic, 128, x, y), {0, 255, 0, 255}, 0);
}
