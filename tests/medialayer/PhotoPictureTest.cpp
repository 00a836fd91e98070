// Pictures as cameras and phones write them, drawn as image layers: a photo whose EXIF orientation
// turns or mirrors it shows the scene upright, and a panorama wider than the texture limit shows
// its picture scaled to the limit instead of a black layer.
#include "draw/DrawFixture.h"
#include "support/PhoneMedia.h"

#include "engine/gpu/GpuCaps.h"
#include "media/QVAssetImage.h"
#include "model/nodes/media/NodeMediaImage.h"

#include <cmath>

using namespace QvTest;

namespace {

class PhotoPicture : public DrawTest {
protected:
    // An image layer of `file` lasting the project's first seconds; null when the file does not open.
    std::shared_ptr<Quorvel::Logic::NodeMediaImage> ImageLayer(const std::string& file) {
        auto asset = std::make_shared<Quorvel::Native::QVAssetImage>();
        if (!asset->Init(file)) return nullptr;
        auto layer = Node::New<Quorvel::Logic::NodeMediaImage>(asset);
        layer->TimeLine->Duration = layer->TimeLine->End = 5.0f;
        root->AddChild(layer);
        return layer;
    }
};

} // namespace

TEST_F(PhotoPicture, APhotoShowsTheSceneUprightWhateverItsExifOrientation) {
    SetResolution(96, 128); // a portrait project whose preview is the scene's 48 x 64
    const std::string scene = PhoneFfmpeg("-f lavfi -i '" + QuarteredScene() + "' -frames:v 1", "camera/scene.png");
    ASSERT_FALSE(scene.empty()) << "ffmpeg could not make the scene";
    const RgbPicture upright = FfmpegFrame(scene, 0.0, 48, 64);
    // Upside down, a portrait photo of a phone turned either way, and one mirrored and turned.
    for (const int orientation : {3, 6, 8, 5}) {
        SCOPED_TRACE(orientation);
        const std::string photo = QuarteredCameraPhoto(orientation);
        ASSERT_FALSE(photo.empty()) << "ffmpeg could not make the photo";
        auto layer = ImageLayer(photo);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->AssetImage->Width, 48);
        EXPECT_EQ(layer->AssetImage->Height, 64);
        Prepare();
        root->Draw(1.0f, false);
        EXPECT_TRUE(SameQuarters(FromReadBack(Output(), 48, 64), upright));
        layer->TimeLine->Pos = 100.0f; // out of the way of the next one
    }
}

TEST_F(PhotoPicture, APanoramaPastTheTextureLimitShowsScaledToTheLimit) {
    const int limit = Engine::GpuCaps::Get().maxTextureSize;
    ASSERT_GT(limit, 0);
    ASSERT_LT(limit, 17000) << "the panorama is meant to be wider than the texture limit";
    // 17000 x 1200: red on the left half, blue on the right.
    const std::string panorama = PhoneFfmpeg("-f lavfi -i color=c=red:s=17000x1200:d=1 -frames:v 1 -vf "
                                             "drawbox=x=8500:y=0:w=8500:h=1200:color=blue:t=fill",
                                             "camera/panorama.png");
    ASSERT_FALSE(panorama.empty()) << "ffmpeg could not make the panorama";
    auto layer = ImageLayer(panorama);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->AssetImage->Width, limit);
    EXPECT_EQ(layer->AssetImage->Height, static_cast<int>(std::lround(1200.0 * limit / 17000.0)));
    ASSERT_TRUE(layer->AssetImage->Texture);
    EXPECT_EQ(layer->AssetImage->Texture->Width(), limit);

    Prepare();
    root->Draw(1.0f, false);
    // The strip across the middle of the frame keeps its halves.
    const auto left = OutPixel(kW / 4, kH / 2), right = OutPixel(3 * kW / 4, kH / 2);
    EXPECT_GT(left[0], 200) << "red on the left";
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 200) << "blue on the right";
    EXPECT_LT(right[0], 60);
}
