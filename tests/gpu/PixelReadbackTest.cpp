// Read-back through a pixel buffer: the pixels are those the target held when the read started,
// even when the target is drawn over before they are collected.
#include "GpuTestContext.h"

#include "engine/gpu/PixelReadback.h"

using QvTest::GpuTest;

TEST_F(GpuTest, APixelReadbackKeepsThePictureOfItsStart) {
    auto rt = QvTest::FilledTarget(8, 4, {1.0f, 0.0f, 0.0f, 1.0f});
    Engine::PixelReadback read;
    ASSERT_TRUE(read.Start(*rt));
    EXPECT_TRUE(read.Pending());
    Engine::Graphics::SetRenderTarget(rt);
    Engine::Graphics::ClearRenderTarget(false, true, {0.0f, 0.0f, 1.0f, 1.0f}); // the next frame
    std::vector<std::uint8_t> px(8 * 4 * 4);
    ASSERT_TRUE(read.Finish(px.data(), px.size()));
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, 8, 7, 3), {255, 0, 0, 255}, 0);
    EXPECT_FALSE(read.Pending());
    EXPECT_FALSE(read.Finish(px.data(), px.size())) << "nothing started";

    ASSERT_TRUE(read.Start(*rt));
    std::vector<std::uint8_t> small(16);
    EXPECT_FALSE(read.Finish(small.data(), small.size())) << "a buffer of the wrong size";
    auto hdr = QvTest::FilledTarget(2, 2, {1, 1, 1, 1}, Engine::TextureFormat::RGBA32F);
    EXPECT_FALSE(read.Start(*hdr));
}

TEST_F(GpuTest, ReadPixelsInTheTargetsLayoutGoStraightIntoTheCallersMemory) {
    auto rt = QvTest::FilledTarget(4, 2, {0.0f, 1.0f, 0.0f, 0.5f});
    std::vector<std::uint8_t> px(4 * 2 * 4, 7);
    ASSERT_TRUE(rt->ReadPixels(0, 0, 4, 2, Engine::TextureFormat::RGBA8, px.data()));
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, 4, 3, 1), {0, 255, 0, 128}, 0);
    std::vector<std::uint8_t> rgb(4 * 2 * 3);
    ASSERT_TRUE(rt->ReadPixels(0, 0, 4, 2, Engine::TextureFormat::RGB24, rgb.data())); // converted
    EXPECT_EQ(rgb[4], 255);
}
