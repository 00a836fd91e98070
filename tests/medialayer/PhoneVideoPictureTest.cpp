// A phone clip (stored landscape with a display matrix of no turn or a quarter turn) drawn as a
// video layer: the preview and the layer's thumbnail show it as ffmpeg shows it, upright, also
// through a puppet's mesh, an extruded slab and the flat quad of the 3D scene.
#include "support/PhoneMedia.h"
#include "draw/DrawFixture.h"

#include "engine/gpu/RenderTexture.h"
#include "props/mesh/DataExtruder.h"
#include "props/mesh/DataPuppet.h"
#include "support/VideoClip.h"

#include <chrono>
#include <thread>
#include <tuple>

using namespace QvTest;

namespace {

enum class Way { Plain, Puppet, Extruded, Flat3D };

constexpr bool In3D(Way w) { return w == Way::Extruded || w == Way::Flat3D; }

// A portrait project whose preview (half size) is the upright clip's 48 x 64.
class PhoneVideoPicture : public DrawTest, public ::testing::WithParamInterface<std::tuple<int, Way>> {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        SetResolution(96, 128);
    }
};

} // namespace

TEST_P(PhoneVideoPicture, AClipShowsAsItsDisplayMatrixSaysInThePreviewAndTheThumbnail) {
    const auto [degrees, way] = GetParam();
    const std::string clip = QuarteredPhoneClip(degrees);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    const RgbPicture upright = FfmpegFrame(clip, 0.5, 48, 64);
    ASSERT_EQ(upright.width, 48) << "ffmpeg could not read the clip back";

    auto video = VideoClipLayer(*root, clip);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->AssetVideo->Rotation % 180 == 90, degrees != 0) << "a quarter turn is read";
    if (In3D(way)) {
        video->Transform()->Enable3D = true;
        CameraView(4.0f); // all but flat: the layer faces the camera
    }
    Prepare();
    FetchVideoFrame(*video, 0.5f);
    if (way == Way::Puppet) {
        auto puppet = std::make_shared<Quorvel::Data::DataPuppet>(video.get());
        video->Props->push_back(puppet);
        puppet->OnAddedOrRemoved(true);
        ASSERT_FALSE(puppet->OriVertices.empty());
    } else if (way == Way::Extruded) {
        auto slab = std::make_shared<Quorvel::Data::DataExtruder>(video.get());
        video->Props->push_back(slab);
        slab->OnAddedOrRemoved(true);
    }
    root->Draw(0.5f, false);
    root->Draw(0.5f, false);

    const auto& out = Quorvel::OpenProject::Current().Output->RT;
    ASSERT_EQ(out->Width(), 48);
    ASSERT_EQ(out->Height(), 64);
    EXPECT_TRUE(SameQuarters(FromReadBack(Output(), 48, 64), upright)) << "the preview";
    if (way != Way::Plain) return;
    ASSERT_NE(video->UIRT, nullptr);
    const int tw = video->UIRT->Width(), th = video->UIRT->Height();
    EXPECT_TRUE(SameQuarters(FromReadBack(video->UIRT->ReadRGBA8(), tw, th), upright)) << "the thumbnail";
}

INSTANTIATE_TEST_SUITE_P(Turns, PhoneVideoPicture,
                         ::testing::Combine(::testing::Values(0, 90, 270),
                                            ::testing::Values(Way::Plain, Way::Puppet, Way::Extruded, Way::Flat3D)));

// The frames of MINI mode's time strip come from the preview decoder: upright too, for a
// phone clip as ffmpeg shows it.
TEST_F(DrawTest, ThePreviewDecodersFramesOfAPhoneClipAreUpright) {
    for (const int degrees : {0, 90, 270}) {
        SCOPED_TRACE(degrees);
        const std::string clip = QuarteredPhoneClip(degrees);
        ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
        const bool quarter = degrees != 0;
        const RgbPicture shown = FfmpegFrame(clip, 0.5, quarter ? 48 : 64, quarter ? 64 : 48);
        ASSERT_FALSE(shown.rgb.empty()) << "ffmpeg could not read the clip back";
        Quorvel::Native::QVAssetVideo previews(1.0f, nullptr);
        ASSERT_TRUE(previews.Init(clip));
        bool done = false;
        previews.RetrievePreviewFrames(1, 0.5f, 0.5f, [&] { done = true; });
        for (int i = 0; i < 2000 && (!done || previews.IsRetrievingPreview()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto& textures = previews.Previews();
        ASSERT_EQ(textures.size(), 1u);
        const auto& tex = textures.front();
        ASSERT_EQ(tex->Width(), shown.width);
        ASSERT_EQ(tex->Height(), shown.height);
        EXPECT_TRUE(SameQuarters(RgbPicture{tex->Width(), tex->Height(), tex->RawData()}, shown));
    }
}
