#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "MediaTestSupport.h"
#include "engine/audio/AudioOutput.h"
#include "media/audio/AudioSampler.h"
#include "model/params/NodeBase.h"

using namespace std::chrono_literals;
using Quorvel::Logic::AudioSampler;

namespace {
struct DummyAudio {
    DummyAudio() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};
// The mix: left +0.5, right -0.25 (so a swapped channel shows at once).
std::shared_ptr<QvTest::FunctionSource> LeftRight() {
    return std::make_shared<QvTest::FunctionSource>(2, [](std::int64_t, int ch) { return ch == 0 ? 0.5f : -0.25f; });
}
template <typename F>
bool WaitFor(F done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}
} // namespace

TEST(AudioOutput, DummyDevicePullsPcmFromTheReaderWhilePlaying) {
    DummyAudio dummy;
    Engine::AudioOutput out;
    std::atomic<int> calls{0};
    ASSERT_TRUE(out.Open(
        44100, 2,
        [&](float* data, int count) {
            ++calls;
            for (int i = 0; i < count; ++i) data[i] = 0.1f;
        },
        512));
    EXPECT_FALSE(out.IsPlaying());
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls, 0) << "opened paused";
    out.Play();
    EXPECT_TRUE(WaitFor([&] { return out.ValuesPulled() >= 2048; }));
    out.Pause();
    out.Close();
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(out.Open(0, 2, [](float*, int) {})) << "bad format is refused";
}

TEST(AudioSampler, PlayStreamsTheMixFromTheStartTimeAndHandsOverLevels) {
    DummyAudio dummy;
    AudioSampler sampler;
    auto source = LeftRight();
    sampler.SetProject(source, 10.0f, 30.0f);
    ASSERT_TRUE(sampler.Play(2.0, false));
    EXPECT_TRUE(sampler.IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return sampler.ReadPosition() > 2 * 44100 * 2 + 4096; }));
    float l = 0, r = 0;
    EXPECT_TRUE(WaitFor([&] { return sampler.TakeLevels(l, r); }));
    EXPECT_FLOAT_EQ(l, 0.5f);
    EXPECT_FLOAT_EQ(r, 0.25f);
    EXPECT_EQ(source->lastPackLen % 2, 0);
    sampler.Stop();
    EXPECT_FALSE(sampler.IsPlaying());
    EXPECT_FALSE(sampler.TakeLevels(l, r)) << "Stop clears the meter hand-over";
    sampler.ResetToZero();
    EXPECT_EQ(sampler.ReadPosition(), 0);
    sampler.Release();
    EXPECT_FALSE(sampler.Output().IsOpen());
}

namespace {
class PlacedLayer : public Quorvel::Logic::NodeBase {
public:
    float GetCurTime() const override { return 1.5f; }
    float GetTimeLineDuration() const override { return 10; }
    float GetTimeLineStart() const override { return 0; }
    int GetTotalFrame() const override { return 300; }
    float GetLocalTimeP() const override { return 0.15f; }
    float ToWorldTime(float t, bool) const override { return 2.0f + t; } // placed at 2 s
    std::string GetPath() const override { return "Root/Layer"; }
    const std::vector<std::shared_ptr<Quorvel::Data::NData>>& GetPropList() const override { return props; }
    std::vector<std::shared_ptr<Quorvel::Data::NData>> props;
};
} // namespace

TEST(AudioSampler, PlayFromALayerStartsAtItsWorldTime) {
    DummyAudio dummy;
    AudioSampler sampler;
    sampler.SetProject(LeftRight(), 10.0f, 30.0f);
    PlacedLayer layer;
    ASSERT_TRUE(sampler.Play(layer, false));
    sampler.Output().Pause();
    EXPECT_EQ(sampler.PlayingNode(), &layer);
    EXPECT_GE(sampler.ReadPosition(), static_cast<std::int64_t>(3.5 * 44100) * 2);
    EXPECT_LT(sampler.ReadPosition(), static_cast<std::int64_t>(3.6 * 44100) * 2);
}

TEST(AudioSampler, PacksHoldWholeSampleFramesAndChannelsStayInPlaceAcrossOddBuffers) {
    DummyAudio dummy;
    struct Case {
        float fps;
        int packLen;
    };
    // rate x channels / fps / 8 is 367.5 at 30 fps and 441 at 25: packs round down to whole frames.
    const Case cases[] = {{30.0f, 366}, {25.0f, 440}, {29.97f, 366}, {60.0f, 182}};
    for (const auto& c : cases) {
        AudioSampler sampler;
        sampler.SetProject(LeftRight(), 10.0f, c.fps);
        sampler.Reset();
        EXPECT_EQ(sampler.FramePackLen(), c.packLen) << c.fps;
    }
    AudioSampler sampler;
    auto source = LeftRight();
    sampler.SetProject(source, 10.0f, 30.0f);
    ASSERT_TRUE(sampler.Play(0.0, false));
    sampler.Stop();
    sampler.Play(0.0, true);  // scrubbing also pulls
    sampler.Output().Pause(); // drive the callback by hand from here
    std::vector<float> buf(367);
    for (int round = 0; round < 3; ++round) {
        std::int64_t pos = sampler.ReadPosition();
        sampler.OnAudioRead(buf.data(), 367);
        for (int i = 0; i < 367; ++i)
            ASSERT_FLOAT_EQ(buf[static_cast<size_t>(i)], ((pos + i) % 2 == 0) ? 0.5f : -0.25f) << round << ":" << i;
    }
}

TEST(AudioSampler, SilenceWhenStoppedOrPastTheEnd) {
    DummyAudio dummy;
    AudioSampler sampler;
    sampler.SetProject(LeftRight(), 0.01f, 30.0f); // 441 frames
    std::vector<float> buf(2000, 9.0f);
    sampler.OnAudioRead(buf.data(), 2000);
    for (float v : buf) ASSERT_EQ(v, 0.0f);
    ASSERT_TRUE(sampler.Play(0.0, false));
    sampler.Output().Pause();
    sampler.ResetToZero();
    sampler.Play(0.0, false);
    sampler.Output().Pause();
    std::int64_t pos = sampler.ReadPosition();
    sampler.OnAudioRead(buf.data(), 2000);
    for (int i = 0; i < 2000; ++i) {
        bool live = pos + i < 882;
        if (!live) {
            ASSERT_EQ(buf[static_cast<size_t>(i)], 0.0f) << i;
        }
    }
    EXPECT_FALSE(AudioSampler().Play(0.0, false)) << "an empty project plays nothing";
}
