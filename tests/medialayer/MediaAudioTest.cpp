// The media layers' part of the project's audio mix: mapping stream positions into the track,
// channels, trims, stretch, remap, filters, volumes, and the groups' sum.
#include "MediaLayerFixture.h"

#include "media/audio/AudioMixSource.h"
#include "media/props/DataAudio.h"
#include "media/props/DataAudioFilter.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/nodes/media/NodeAudioMix.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"

#include <cmath>

using namespace QvTest;

namespace {

// Track sample frame i holds (i + 1, -(i + 1)) / 32768, so a value names its frame and channel.
constexpr int kFrames = 44100 * 2;
// Turns a sample back into its track frame: -12 / 32768 gives 11, whatever the channel's sign.
// Silence gives -1. The ramp starts again every 32000 frames, so the result is the true frame for
// frames 0 to 31998.
int FrameOf(float v) { return static_cast<int>(std::lround(std::fabs(v) * 32768.0f)) - 1; }

// The tests run no renderer, so the fixture stands in for it: it writes a two-second ramp track
// and fills the cached values that the mix reads from a layer. Samples are then read straight from
// a layer with GetAudioData or in packs through NodeAudioMix. Left samples are positive and right
// ones negative, which makes a swapped channel visible.
class MediaAudio : public MediaLayerTest {
protected:
    void SetUp() override {
        MediaLayerTest::SetUp();
        wav = dir.File("ramp.wav");
        // The track has 88200 frames, more than a 16-bit sample can count, so the ramp wraps at
        // 32000.
        WriteWav(
            wav, kFrames, [](int i) { return (i + 1) % 32000; }, [](int i) { return -((i + 1) % 32000); });
        // A 10 s project: a fixed-length root.
        root->DurationType = EDurationType::Fixed;
        // Set before any layer is made, because CacheAudio copies the root's totals into the
        // layer.
        root->FixedDuration = 10.0f;
    }

    // Gives a layer whose track is already decoded and whose cache is filled. The cache is a copy
    // taken here: a test that changes the root's length afterwards has to call CacheAudio again.
    std::shared_ptr<NodeMediaAudio> AudioLayer(float pos = 0.0f) {
        auto asset = LoadedAudio(wav);
        EXPECT_TRUE(asset->PCM()) << "the WAV decodes";
        auto a = Node::New<NodeMediaAudio>(asset);
        a->TimeLine->Pos = pos;
        root->AddChild(a);
        CacheAudio(*a);
        return a;
    }

    // The interleaved stream value position of sample frame `frame`, channel `c`.
    static std::int64_t At(std::int64_t frame, int c = 0) { return frame * 2 + c; }

    TempDir dir;
    std::string wav;
};

// A filter with a fixed chain. It does not update itself: a test calls Update, or lets OnFetched
// do so, before packs are filtered.
class PassFilter : public Quorvel::Data::DataAudioFilter {
public:
    PassFilter(Quorvel::Logic::NodeBase* n, std::string chain) : DataAudioFilter(n), chain_(std::move(chain)) {}
    std::string FilterChain() override { return chain_; }

private:
    std::string chain_;
};

} // namespace

TEST_F(MediaAudio, StreamPositionsMapToTrackFramesAfterTheLayersStart) {
    auto a = AudioLayer(1.0f);
    float t = 0;
    // The layer starts at 1 s, which is stream frame 44100, so the frame before it has no place in
    // the track.
    EXPECT_EQ(a->MapToPCM(At(44100 - 1), t), -1) << "nothing before the layer's first frame";
    EXPECT_EQ(a->MapToPCM(At(44100), t), 0);
    // Five frames into the layer, right channel: 5 x 2 + 1 = 11. The time handed back is that of
    // the frame, 5 / 44100 s, without the channel.
    EXPECT_EQ(a->MapToPCM(At(44100 + 5, 1), t), 11);
    EXPECT_NEAR(t, 5.0f / 44100.0f, 1e-6f);
    EXPECT_EQ(a->MapToPCM(At(44100 + kFrames), t), -1) << "past the track";
    EXPECT_EQ(a->GetAudioData(At(44100 + 7), 2, 0, true), 8.0f / 32768.0f);
    EXPECT_EQ(a->GetAudioData(At(44100 + 7, 1), 2, 1, true), -8.0f / 32768.0f);
}

TEST_F(MediaAudio, ChannelsStayInPlaceWithOddPacksStretchAndRemap) {
    auto a = AudioLayer();
    NodeAudioMix mix(root);
    // Packs of three values: every second pack starts on a right-channel value.
    std::vector<float> out(3);
    // The pack at 3 starts on the right value of frame 1, so sign and frame must follow from the
    // stream position, not from the index in the pack.
    for (std::int64_t start = 0; start < 30; start += 3) {
        PullAudioPack(mix, start, 3, out.data());
        for (int i = 0; i < 3; ++i) {
            const std::int64_t pos = start + i;
            EXPECT_EQ(out[i] > 0.0f, pos % 2 == 0) << "value " << pos;
            EXPECT_EQ(FrameOf(out[i]), pos / 2);
        }
    }
    // At stretch 2 the track runs at half speed, so stream frame 101 plays track frame 50. The
    // halving must work on frames: halving the value position 2, the left of frame 1, would give
    // 1, a right value.
    a->TimeLine->Stretch = 2.0f;
    for (std::int64_t frame : {0, 1, 2, 3, 101}) {
        EXPECT_GT(a->GetAudioData(At(frame, 0), 2, 0, true), 0.0f) << "left stays left when stretched";
        EXPECT_LT(a->GetAudioData(At(frame, 1), 2, 1, true), 0.0f);
        EXPECT_EQ(FrameOf(a->GetAudioData(At(frame, 1), 2, 1, true)), frame / 2);
    }
    // Back to no stretch, so that the remap is tested alone.
    a->TimeLine->Stretch = 1.0f;
    auto remap = std::make_shared<Quorvel::Data::DataTimeRemap>(a.get(), true);
    a->Props->push_back(remap);
    remap->Remap()->Value = 0.5f;
    // Adding the property must also have set the layer's direct pointer to the remap parameter.
    ASSERT_EQ(a->CTimeRemap, remap->Remap().get());
    for (std::int64_t frame : {0, 10, 1000}) {
        // A constant remap of 0.5 holds track frame 88199 / 2 = 44099. The ramp stores 44100 %
        // 32000 = 12100 there, which FrameOf reads as 12099.
        EXPECT_EQ(FrameOf(a->GetAudioData(At(frame, 0), 2, 0, true)), ((kFrames - 1) / 2 + 1) % 32000 - 1)
            << "frozen at the middle";
        EXPECT_LT(a->GetAudioData(At(frame, 1), 2, 1, true), 0.0f);
    }
}

TEST_F(MediaAudio, TrimPointsSilenceTheLayer) {
    auto a = AudioLayer();
    // The trim leaves stream frames 22050 to 44100 audible. Frame 22060 must still play track
    // frame 22060: trimming hides sound and does not shift it.
    a->TimeLine->Start = 0.5f;
    a->TimeLine->End = 1.0f;
    const std::int64_t half = 22050;
    EXPECT_EQ(a->GetAudioData(At(half - 10), 2, 0, true), 0.0f);
    EXPECT_EQ(FrameOf(a->GetAudioData(At(half + 10), 2, 0, true)), half + 10) << "the track keeps its place";
    EXPECT_EQ(a->GetAudioData(At(44100 + 10), 2, 0, true), 0.0f);
    // 0.1 s lies before the trimmed start, so the silence above cannot come from this range check.
    EXPECT_TRUE(a->TimeInRange(0.1f, false)) << "yet the layer is in range everywhere";
}

TEST_F(MediaAudio, VolumesAndChannelSwitchesScaleTheirChannel) {
    auto a = AudioLayer();
    auto audio = a->GetProp<Quorvel::Data::DataAudio>();
    ASSERT_TRUE(audio);
    ASSERT_EQ(a->CAudioVolumeL, audio->LeftVolume().get());
    // The per-frame cache: volume 0.5, left switched off.
    a->CAudioV = 0.5f;
    a->CAudioVL = 0.0f;
    a->CAudioVR = 1.0f;
    for (std::int64_t pos = 100; pos < 110; ++pos) {
        const float v = a->GetAudioData(pos, 10, static_cast<int>(pos - 100), true);
        if (pos % 2 == 0) EXPECT_EQ(v, 0.0f) << pos;
        else EXPECT_FLOAT_EQ(v, -0.5f * static_cast<float>(pos / 2 + 1) / 32768.0f) << pos;
    }
}

TEST_F(MediaAudio, FiltersRunInAChainOncePerPack) {
    auto a = AudioLayer();
    // Both filters halve the level. The second is called `quarter` for what is left after the two
    // in a row.
    auto half = std::make_shared<PassFilter>(a.get(), "volume=0.5");
    auto quarter = std::make_shared<PassFilter>(a.get(), "volume=0.5");
    half->Update();
    quarter->Update();
    NodeAudioMix mix(root);
    std::vector<float> out(64);
    // The level of the left values of the pack at `start`, after a few packs of warm-up (the
    // native chain may lead with a little silence), relative to the plain track.
    auto gain = [&](std::int64_t start) {
        // Six packs in a row are pulled and the last one is measured. From 1000 that pack starts
        // at 1320, and out[32] is position 1352, the left of frame 676, whose plain level is 677.
        // The start must be even, or out[32] would be a right value and the ratio negative.
        for (int k = 0; k < 6; ++k) PullAudioPack(mix, start + 64 * k, 64, out.data());
        const std::int64_t last = start + 64 * 5;
        return out[32] * 32768.0f / static_cast<float>((last + 32) / 2 + 1);
    };
    a->Props->push_back(half);
    EXPECT_NEAR(gain(1000), 0.5f, 0.01f);
    a->Props->push_back(quarter);
    EXPECT_NEAR(gain(5000), 0.25f, 0.01f) << "the second filter hears the first";
    // The last pack pulled covers positions 5320 to 5383. Filtered samples exist for that pack
    // alone, so 5319 and 5384 read as silence.
    EXPECT_EQ(a->GetAudioData(5000 + 64 * 5 - 1, 64, 0, true), 0.0f) << "before the filtered pack";
    EXPECT_EQ(a->GetAudioData(5000 + 64 * 6, 64, 0, true), 0.0f) << "after it";
    EXPECT_EQ(FrameOf(a->GetAudioData(5000 + 64 * 6, 64, 0, false)), (5000 + 64 * 6) / 2) << "unfiltered: the track";
    half->Hided = quarter->Hided = true;
    PullAudioPack(mix, 1000, 64, out.data());
    EXPECT_EQ(FrameOf(out[0]), 500) << "hidden filters: the track itself";

    // Once frames run, the frame's own list is used, its filters freshly updated.
    auto fresh = std::make_shared<PassFilter>(a.get(), "volume=0.5");
    // `fresh` is not updated by hand, so the halved level below shows that OnFetched did it.
    a->Props->push_back(fresh);
    a->OnFetched(0.0f);
    EXPECT_NEAR(gain(9000), 0.5f, 0.01f) << "updated by the frame, published to the packs";
    fresh->Hided = true;
    EXPECT_NEAR(gain(12000), 0.5f, 0.01f) << "until the next frame the published list stands";
    // The second fetch publishes a list without the hidden filter, and position 1000 is plain
    // frame 500 again.
    a->OnFetched(0.0f);
    PullAudioPack(mix, 1000, 64, out.data());
    EXPECT_EQ(FrameOf(out[0]), 500);
}

namespace {
// Gives one value at any position, so a group's sum can be checked without a track or cached
// values.
class ConstantLayer : public Node {
public:
    explicit ConstantLayer(float v) : Node(ENode::Normal), v_(v) {}
    float GetAudioData(std::int64_t, int, int, bool) override { return v_; }

private:
    float v_;
};
} // namespace

TEST_F(MediaAudio, GroupsSumTheirChildrenAndClamp) {
    struct Case {
        float a, b, sum;
    } cases[] = {{0.7f, 0.6f, 1.0f}, {-0.7f, -0.6f, -1.0f}, {0.25f, -0.5f, -0.25f}};
    // 0.7 + 0.6 is held at 1 and its negative at -1, while 0.25 - 0.5 passes through as -0.25.
    for (auto c : cases) {
        auto g = Node::New<NodeGroup>(ENode::Normal);
        g->AddChild(Node::New<ConstantLayer>(c.a));
        g->AddChild(Node::New<ConstantLayer>(c.b));
        EXPECT_FLOAT_EQ(g->GetAudioData(0, 1, 0, true), c.sum);
    }
    // A group without children gives silence.
    EXPECT_EQ(Node::New<NodeGroup>(ENode::Normal)->GetAudioData(0, 1, 0, true), 0.0f);
}

TEST_F(MediaAudio, LayersWithoutSoundAreSilent) {
    auto missing = std::make_shared<Quorvel::Native::QVAssetAudio>();
    // The failed asset still goes into a layer, as a project with a lost file would have it.
    EXPECT_FALSE(missing->Init(dir.File("missing.wav")));
    auto a = Node::New<NodeMediaAudio>(missing);
    root->AddChild(a);
    CacheAudio(*a);
    auto img = Node::New<NodeMediaImage>(std::make_shared<Quorvel::Native::QVAssetImage>());
    root->AddChild(img);
    // Filled with ones, so that the zeros below prove the mix wrote the whole pack.
    std::vector<float> out(16, 1.0f);
    NodeAudioMix mix(root);
    PullAudioPack(mix, 0, 16, out.data());
    for (float v : out) EXPECT_EQ(v, 0.0f);
}
