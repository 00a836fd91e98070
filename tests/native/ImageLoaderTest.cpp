/*
 * Makes small pictures of known colours, loads them through the native image loader and checks the
 * size and pixels of the RGBA result. PNG is lossless and is compared byte for byte, while scaled,
 * JPEG and camera pictures are sampled inside a quarter with some tolerance. The pixel pointer is
 * used only until qv_image_free.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "NativeFixtures.h"
#include "media/native/QVNative.h"
#include "support/PhoneMedia.h"

using namespace QvTest;

namespace {

// Four quadrants: opaque red, green, blue and a half-transparent white.
std::vector<uint8_t> Quadrants(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            // The lower half adds 2 and the right half adds 1, so 0 is top left, 1 top right, 2
            // bottom left and 3 bottom right.
            const int q = (y >= h / 2) * 2 + (x >= w / 2);
            const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
            std::copy_n(colours[q], 4, p);
        }
    return rgba;
}

} // namespace

TEST(ImageLoader, PngLoadsExactlyWithRowZeroAtTheTop) {
    const fs::path dir = TempDir("png");
    const std::vector<uint8_t> pixels = Quadrants(64, 32);
    ASSERT_TRUE(WritePng(dir / "still.png", 64, 32, pixels));
    qv_image* img = qv_image_load((dir / "still.png").c_str(), 0);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(qv_image_width(img), 64);
    EXPECT_EQ(qv_image_height(img), 32);
    const uint8_t* rgba = qv_image_rgba(img);
    ASSERT_NE(rgba, nullptr);
    // This also shows that colours are not multiplied by alpha: the white at alpha 128 must come
    // back as 255, not 128.
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + pixels.size()), pixels);
    qv_image_free(img);
}

TEST(ImageLoader, LargeImagesShrinkToTheLongestSide) {
    const fs::path dir = TempDir("pngsmall");
    ASSERT_TRUE(WritePng(dir / "wide.png", 200, 100, Quadrants(200, 100)));
    struct Case {
        int maxSide, w, h;
    };
    // The shorter side is rounded: 100 * 199 / 200 = 99.5 becomes 100. Limits of 200 and 4096
    // leave the picture as it is; it is never enlarged.
    for (const Case& c : {Case{50, 50, 25}, Case{199, 199, 100}, Case{200, 200, 100}, Case{4096, 200, 100}}) {
        qv_image* img = qv_image_load((dir / "wide.png").c_str(), c.maxSide);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(qv_image_width(img), c.w) << c.maxSide;
        EXPECT_EQ(qv_image_height(img), c.h) << c.maxSide;
        // The top-left quadrant stays red after scaling.
        const uint8_t* p = qv_image_rgba(img) + (size_t(c.h / 4) * c.w + c.w / 4) * 4;
        EXPECT_GT(p[0], 240);
        EXPECT_LT(p[1], 15);
        qv_image_free(img);
    }
}

TEST(ImageLoader, JpegDecodes) {
    const fs::path dir = TempDir("jpeg");
    ASSERT_TRUE(WritePng(dir / "src.png", 64, 64, Quadrants(64, 64)));
    ASSERT_EQ(QvTest::Run("ffmpeg -v error -y -i '" + (dir / "src.png").string() + "' -q:v 2 '" +
                          (dir / "photo.jpg").string() + "'"),
              0);
    LogCapture log;
    qv_image* img = qv_image_load((dir / "photo.jpg").c_str(), 0);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(qv_image_width(img), 64);
    const uint8_t* p = qv_image_rgba(img) + (size_t(48) * 64 + 16) * 4; // blue quadrant
    EXPECT_LT(p[0], 20);
    EXPECT_GT(p[2], 235);
    // JPEG stores no alpha, so the loader has to supply an opaque one.
    EXPECT_EQ(p[3], 255);
    qv_image_free(img);
    // FFmpeg's JPEG decoder reports full-range pixel formats that its scaler warns about when they
    // are passed on unchanged; loading a photo must not log that.
    EXPECT_FALSE(log.Contains("deprecated pixel format")) << log.All();
}

TEST(ImageLoader, BrokenFilesGiveNoImage) {
    const fs::path dir = TempDir("badpng");
    ASSERT_TRUE(WritePng(dir / "good.png", 64, 64, Quadrants(64, 64)));
    std::ifstream in(dir / "good.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Forty bytes hold the PNG signature and the whole header chunk, 33 bytes together, but no
    // complete chunk after it: the size can be read, the pixels cannot.
    std::ofstream(dir / "cut.png", std::ios::binary).write(bytes.data(), 40);
    std::ofstream(dir / "text.png") << "not an image at all";
    for (const char* name : {"cut.png", "text.png", "missing.png"}) {
        LogCapture log;
        EXPECT_EQ(qv_image_load((dir / name).c_str(), 0), nullptr) << name;
        EXPECT_TRUE(log.Contains("image")) << name << ": " << log.All();
    }
    EXPECT_EQ(qv_image_width(nullptr), 0);
    EXPECT_EQ(qv_image_rgba(nullptr), nullptr);
}

// A camera stores the picture as its sensor saw it and says in the EXIF orientation how to show
// it; the loaded image is the scene upright, for each of the eight (four of them mirrored).
TEST(ImageLoader, APhotoIsTurnedUprightAsItsExifOrientationSays) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string photo = QuarteredCameraPhoto(orientation);
        ASSERT_FALSE(photo.empty()) << "ffmpeg could not make the photo";
        for (const int maxSide : {0, 32}) {
            qv_image* img = qv_image_load(photo.c_str(), maxSide);
            ASSERT_NE(img, nullptr);
            const int w = qv_image_width(img), h = qv_image_height(img);
            // Upright, the scene is 48 x 64. A limit of 32 halves both sides, and since they
            // differ, a missing quarter turn would show in the size alone.
            EXPECT_EQ(w, maxSide ? 24 : 48) << maxSide;
            EXPECT_EQ(h, maxSide ? 32 : 64) << maxSide;
            const uint8_t* rgba = qv_image_rgba(img);
            const uint8_t want[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            for (int q = 0; q < 4; ++q) {
                // The centre of each quarter: x is 12 or 36 and y 16 or 48 at full size, well away
                // from the borders where colours mix.
                const int x = (q % 2 ? 3 : 1) * w / 4, y = (q / 2 ? 3 : 1) * h / 4;
                const uint8_t* p = rgba + (size_t(y) * w + x) * 4;
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(p[ch], want[q][ch], 40) << "quarter " << q << " channel " << ch << " side " << maxSide;
            }
            qv_image_free(img);
        }
    }
}
