// Extension::ToTexture2D on the shared headless GL context.
#include "core/Extension.h"
#include "engine/gpu/Texture.h"
#include "gpu/GpuTestContext.h"

using namespace Engine;
using Quorvel::Extension;
using QvTest::GpuTest;

namespace {
// Fills small render targets with one colour and reads them back through both forms of
// ToTexture2D, the one that creates a texture and the one that writes into a given texture.
std::vector<int> Pixel(const Texture2D& tex, int x, int y) {
    std::uint8_t p[4];
    tex.GetPixel32(x, y, p);
    return {p[0], p[1], p[2], p[3]};
}
} // namespace

TEST_F(GpuTest, ToTexture2DReadsTheWholeTargetAndKeepsTheActiveOne) {
    auto source = QvTest::FilledTarget(6, 4, {0.2f, 0.4f, 0.6f, 1.0f});
    auto other = QvTest::FilledTarget(2, 2, {1.0f, 0.0f, 0.0f, 1.0f});
    // Another target is active during both reads, so the check at the end shows that they put it
    // back.
    RenderTexture::SetActive(other);

    auto made = Extension::ToTexture2D(source);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Width(), 6);
    EXPECT_EQ(made->Height(), 4);
    EXPECT_EQ(made->Format(), TextureFormat::RGBA8);
    // The fill as bytes: 0.2 * 255 = 51, 0.4 gives 102, 0.6 gives 153; two opposite corners and an
    // inner pixel are sampled.
    for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {2, 1}})
        QvTest::ExpectPixelNear(Pixel(*made, x, y), {51, 102, 153, 255});

    auto into = Texture2D::Create(6, 4, TextureFormat::RGBA8);
    ASSERT_TRUE(Extension::ToTexture2D(source, *into));
    QvTest::ExpectPixelNear(Pixel(*into, 3, 2), {51, 102, 153, 255});
    EXPECT_EQ(RenderTexture::Active(), other);
    RenderTexture::SetActive(nullptr);
}

TEST_F(GpuTest, ToTexture2DRefusesAMissingTargetOrAnotherSize) {
    auto source = QvTest::FilledTarget(6, 4, {0.0f, 0.0f, 0.0f, 1.0f});
    // One column narrower at the same height, so the width alone has to cause the refusal.
    auto smaller = Texture2D::Create(5, 4, TextureFormat::RGBA8);
    EXPECT_FALSE(Extension::ToTexture2D(source, *smaller));
    EXPECT_FALSE(Extension::ToTexture2D(nullptr, *smaller));
    EXPECT_EQ(Extension::ToTexture2D(nullptr), nullptr);
}
