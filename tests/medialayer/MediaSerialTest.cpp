// Media layers and time props through the project file and back.
#include "MediaLayerFixture.h"

#include "engine/serial/Serializer.h"
#include "media/props/DataAudio.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"

using namespace QvTest;

namespace {
// Builds a group with a video, an image and an audio layer, writes it to JSON text and reads it
// into a second group that shares nothing with the first. OnFixRef has to succeed on the new root
// before the links between objects are checked. From there each child is cast to its layer type
// and compared with the values set at the start, and the result is written once more to see that
// its size holds.
class MediaSerial : public MediaLayerTest {};
} // namespace

TEST_F(MediaSerial, LayersKeepTheirAssetsSettingsAndTimeProps) {
    auto video = FakeVideo(1280, 720, 9.5f, 90);
    video->AbsolutePath = "/p/1234/Medias/clip.mp4";
    auto audio = std::make_shared<Quorvel::Native::QVAssetAudio>();
    audio->AbsolutePath = video->AbsolutePath;
    // Shorter than the video's 9.5 s, so the checks can tell which of the two assets a length came
    // from.
    audio->Duration = 9.25f;
    auto v = Node::New<NodeMediaVideo>(video, audio);
    v->ResetTimeLineData();
    v->TimeInterp = NodeMediaVideo::ETimeInterpolation::FrameBlending;
    v->OFUsage = EOpticalFlowUsage::MotionBlur;
    v->OFLength = 0.7f;
    // A play position left over from a session. It differs from kNoPlayTime, so the check after
    // loading shows that it does not travel with the project.
    v->lastPlayTime_ = 3.0f;
    // With false the remap starts with two keys, which are counted after loading; true would make
    // a freeze frame without keys.
    auto remap = std::make_shared<Quorvel::Data::DataTimeRemap>(v.get(), false);
    v->Props->push_back(remap);
    root->AddChild(v);
    auto image = std::make_shared<Quorvel::Native::QVAssetImage>();
    image->AbsolutePath = "/p/1234/Medias/still.png";
    image->Width = 640;
    image->Height = 480;
    auto img = Node::New<NodeMediaImage>(image);
    auto ramp = std::make_shared<Quorvel::Data::DataSpeedRamp>(img.get());
    img->Props->push_back(ramp);
    root->AddChild(img);
    auto track = std::make_shared<Quorvel::Native::QVAssetAudio>();
    track->AbsolutePath = "/p/1234/Medias/tone.wav";
    track->Duration = 4.0f;
    track->LinkBroken = true;
    auto a = Node::New<NodeMediaAudio>(track);
    root->AddChild(a);

    const std::string text = Engine::Serial::Serialize(*root);
    EXPECT_NE(text.find("\"$type\":\"Quorvel.Logic.NodeMediaVideo, Assembly-CSharp\""), std::string::npos);
    std::string error;
    auto back = Engine::Serial::Deserialize<NodeGroup>(text, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_TRUE(back->OnFixRef(&error)) << error;
    ASSERT_EQ(back->Children().size(), 3u);

    auto v2 = std::dynamic_pointer_cast<NodeMediaVideo>(back->Children()[0]);
    ASSERT_TRUE(v2);
    ASSERT_TRUE(v2->AssetVideo);
    EXPECT_EQ(v2->AssetVideo->AbsolutePath, "/p/1234/Medias/clip.mp4");
    EXPECT_EQ(v2->AssetVideo->Width, 1280);
    EXPECT_EQ(v2->AssetVideo->Rotation, 90);
    EXPECT_FLOAT_EQ(v2->AssetVideo->Duration, 9.5f);
    // The back pointer has to name the new layer, not the one the text was written from.
    EXPECT_EQ(v2->AssetVideo->Node, v2.get());
    ASSERT_TRUE(v2->AssetAudio);
    EXPECT_FLOAT_EQ(v2->AssetAudio->Duration, 9.25f);
    EXPECT_EQ(v2->TimeInterp, NodeMediaVideo::ETimeInterpolation::FrameBlending);
    EXPECT_EQ(v2->OFUsage, EOpticalFlowUsage::MotionBlur);
    EXPECT_FLOAT_EQ(v2->OFLength, 0.7f);
    EXPECT_EQ(v2->lastPlayTime_, NodeMediaVideo::kNoPlayTime) << "the next request seeks";
    EXPECT_FLOAT_EQ(v2->TimeLine->Duration, 9.5f);
    auto remap2 = v2->GetProp<Quorvel::Data::DataTimeRemap>(true);
    ASSERT_TRUE(remap2);
    EXPECT_EQ(v2->CTimeRemap, remap2->Remap().get()) << "the audio link comes back with the remap";
    EXPECT_EQ(remap2->Remap()->KeyFrames.size(), 2u);
    EXPECT_EQ(v2->CAudioVolume, v2->GetProp<Quorvel::Data::DataAudio>()->Volume().get());
    // The quarter turn swaps 1280 x 720 to 720 x 1280, so the width is the viewport height times
    // 0.5625.
    EXPECT_EQ(v2->GetSize(false),
              glm::vec2(NodeServices::Get().ViewportSize().y * 720.0f / 1280.0f, NodeServices::Get().ViewportSize().y))
        << "rotated sides, as saved";

    auto img2 = std::dynamic_pointer_cast<NodeMediaImage>(back->Children()[1]);
    ASSERT_TRUE(img2 && img2->AssetImage);
    EXPECT_EQ(img2->AssetImage->Width, 640);
    EXPECT_EQ(img2->AssetImage->AbsolutePath, "/p/1234/Medias/still.png");
    EXPECT_TRUE(img2->GetProp<Quorvel::Data::DataSpeedRamp>());

    auto a2 = std::dynamic_pointer_cast<NodeMediaAudio>(back->Children()[2]);
    ASSERT_TRUE(a2 && a2->AssetAudio);
    EXPECT_TRUE(a2->AssetAudio->LinkBroken);
    EXPECT_EQ(a2->CAudioVolumeR, a2->GetProp<Quorvel::Data::DataAudio>()->RightVolume().get());
    // Only lengths are compared: a prop or key added again on each read would make the second text
    // longer.
    EXPECT_EQ(
        Engine::Serial::Serialize(*back).size(),
        Engine::Serial::Serialize(*Engine::Serial::Deserialize<NodeGroup>(Engine::Serial::Serialize(*back))).size());
}
