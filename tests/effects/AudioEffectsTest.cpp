// The audio line and the audio visualiser over a test tone: where the line rises, which bar is
// tallest, the band arrangement rules and the visualiser's own band smoothing.
#include "EffectRun.h"

#include "core/AppServices.h"
#include "media/MediaTestSupport.h"
#include "media/audio/AudioSampler.h"
#include "props/effects/AEAudioLine.h"
#include "props/effects/AEAudioVisualizer.h"

using namespace QvTest;
using Quorvel::AE::AEAudioLine;
using Quorvel::AE::AEAudioVisualizer;

namespace {
constexpr const char* kLine = "_Fill/_AudioVisualization/_AudioLine";
constexpr const char* kBars = "_Fill/_AudioVisualization/_SpectrumBars";
constexpr const char* kOwnBands = "_Fill/_Test/_OwnBands";
Pic Black() {
    return Pic::Make(kSize, kSize, [](int, int) { return glm::vec4(0, 0, 0, 1); });
}
// The highest lit row of a column, -1 when the column is dark.
int Top(const Pic& p, int x) {
    // The scan starts at the largest y and stops at the first pixel brighter than 0.3, so gaps
    // further down the column do not affect the result.
    for (int y = p.h - 1; y >= 0; --y)
        if (p.Luma(x, y) > 0.3f) return y;
    return -1;
}
int LitCount(const Pic& p, int x) {
    int n = 0;
    // Lit pixels are counted wherever they lie in the column, so gaps lower the count, unlike in
    // Top.
    for (int y = 0; y < p.h; ++y) n += p.Luma(x, y) > 0.3f ? 1 : 0;
    return n;
}

// Puts its own sampler behind the AudioSampler service while a test runs. The callback captures
// this, so it must not stay installed after the fixture is gone.
class AudioFxTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        // A 1000 Hz tone: band 17 of the 31 is the loudest.
        sampler.SetProject(std::make_shared<QvTest::FunctionSource>(2, QvTest::Sine(1000.0)), 4.0f, 30.0f);
        sampler.InitSpectrumContext();
        kept_ = Quorvel::AppServices::Get().AudioSampler;
        Quorvel::AppServices::Get().AudioSampler = [this] { return &sampler; };
    }
    void TearDown() override {
        // The earlier service goes back before the sampler is disposed, so a lookup through it can
        // no longer reach a disposed object.
        Quorvel::AppServices::Get().AudioSampler = kept_;
        sampler.Dispose();
        EffectTest::TearDown();
    }
    Quorvel::Logic::AudioSampler sampler;
    // The type is taken from the service member itself, so the saved copy follows if that member's
    // type changes.
    decltype(Quorvel::AppServices::AudioSampler) kept_;
};
} // namespace

TEST(AudioLineBands, ShiftSymmetryIntervalAndInvert) {
    std::vector<float> b(31);
    // Each band holds its own index, so a value found after rearranging tells which band it came
    // from.
    for (int i = 0; i < 31; ++i) b[static_cast<size_t>(i)] = static_cast<float>(i);
    EXPECT_EQ(AEAudioLine::Shift(b, 31), b);
    // A shift of -1 moves values one place up and wraps the last one round: 30 lands in front and
    // 0 in slot 1.
    const auto back = AEAudioLine::Shift(b, -1);
    EXPECT_EQ(back.front(), 30.0f);
    EXPECT_EQ(back[1], 0.0f);
    AEAudioLine::Shape s;
    s.symmetry = true;
    const auto mirrored = AEAudioLine::ArrangeBands(b, s);
    // The lower half becomes the mirror of the upper one: slot 0 takes 30, slot 10 takes 20, and
    // slot 15, the middle, keeps 15. Slot 20 keeps its own value.
    for (int j = 0; j <= 15; ++j) EXPECT_EQ(mirrored[static_cast<size_t>(j)], 30.0f - static_cast<float>(j)) << j;
    EXPECT_EQ(mirrored[20], 20.0f);

    // Heights: continuous ramps without an interval, runs on the baseline with a large one, below
    // the baseline when inverted.
    std::vector<float> ramp(31, 0.0f);
    ramp[10] = 1.0f;
    AEAudioLine::Shape h;
    h.offset = -0.1f;
    const auto y = AEAudioLine::Heights(ramp, h);
    // 31 bands are joined by 30 runs, so with 1024 points band 10 starts at point 341 and a run is
    // about 34 points long.
    const int at10 = static_cast<int>(10.0 / 30 * AEAudioLine::kPoints);
    EXPECT_NEAR(y[static_cast<size_t>(at10)], -0.1f + 0.3f, 1e-5f);
    // 17 of 34 points past the peak leaves half of 0.3, so the height is -0.1 + 0.15 = 0.05. The
    // tolerance is wider here because a run is not a whole number of points.
    EXPECT_NEAR(y[static_cast<size_t>(at10 + 17)], -0.1f + 0.3f * (1.0f - 17.0f / 34.0f), 0.01f) << "halfway down";
    EXPECT_NEAR(y[0], -0.1f, 1e-6f);
    h.interval = 40;
    // Without the interval this point would still be about 0.02, on the way down from the peak.
    EXPECT_NEAR(AEAudioLine::Heights(ramp, h)[static_cast<size_t>(at10 + 20)], -0.1f, 1e-6f);
    h.interval = 0;
    // The interval goes back to 0 first, so the inversion is the sole difference from the first
    // peak: -0.4 instead of 0.2.
    h.invert = true;
    EXPECT_NEAR(AEAudioLine::Heights(ramp, h)[static_cast<size_t>(at10)], -0.1f - 0.3f, 1e-5f);
}

TEST_F(AudioFxTest, AudioLineRisesAtTheTonesBand) {
    auto e = Effect(kLine);
    SetValue(*e, "_band_smooth/_enable", 0.0f);
    SetValue(*e, "_width", 2.0f);
    const Pic out = RunEffect(e, Black());
    // Band 17 of 30 runs starts at point 580 of 1024: x = 0.067 of the unit-wide view.
    int best = 0;
    // Dark columns give -1 and lose to lit ones. The strict comparison keeps the leftmost column
    // of a tie.
    for (int x = 1; x < kSize - 1; ++x)
        if (Top(out, x) > Top(out, best)) best = x;
    EXPECT_NEAR(best, 36, 3) << LastRun();
    // The line rests 0.12 below the middle: 0.38 of 64 rows is row 24, counted from the bottom.
    const int baseline = static_cast<int>((0.5f - 0.12f) * kSize);
    EXPECT_GT(Top(out, best), baseline + 4);
    EXPECT_NEAR(Top(out, 4), baseline, 2) << "quiet bands stay on the baseline";
    // Without project audio the layer comes through unchanged.
    Quorvel::AppServices::Get().AudioSampler = nullptr;
    EXPECT_EQ(RunEffect(e, Black()).px, Black().px);
}

TEST_F(AudioFxTest, SpectrumBarsFollowTheBandLevels) {
    auto e = Effect(kBars);
    SetValue(*e, "_speed_settings/_mode", 0.0f); // bars jump to the level
    SetValue(*e, "_baseline", 0.0f);
    SetValue(*e, "_height", 1.0f);
    const Pic out = RunEffect(e, Black());
    int best = 0;
    for (int x = 0; x < kSize; ++x)
        if (LitCount(out, x) > LitCount(out, best)) best = x;
    // The 31 bars share the width evenly, so the column's centre decides its band. In a picture 64
    // wide, columns 35 and 36 give 17.2 and 17.7, both band 17.
    EXPECT_EQ(static_cast<int>((best + 0.5f) * 31 / kSize), 17) << "tallest bar in band 17, at column " << best;
    // The floor of 1 keeps the bound at 4 when the quiet column is dark; a bound of 0 would let a
    // single lit pixel pass.
    EXPECT_GT(LitCount(out, best), 4 * std::max(LitCount(out, 4), 1));
    EXPECT_EQ(CountRun("SetGlobalFloatArray _bands"), 1) << LastRun();
}

TEST(AudioVisualizerBands, FrequencyIndices) {
    // One index spans 44100 / 1024 = 43.07 Hz, so 1000 Hz gives 23.2 and index 23. 30000 Hz lies
    // above half the sample rate and is held at the last index, 511.
    struct Case {
        int freq, index;
    } cases[] = {{0, 0}, {21, 0}, {1000, 23}, {22049, 511}, {30000, 511}};
    for (const auto& c : cases) EXPECT_EQ(AEAudioVisualizer::freqToIndex(c.freq, 1024, 44100), c.index) << c.freq;
    EXPECT_FLOAT_EQ(AEAudioVisualizer::GetBandWidth(1024, 44100), 44100.0f / 1024.0f);
}

TEST_F(AudioFxTest, OwnBandsStepSmoothingFallsFasterEachRenderAndResets) {
    TempAssets assets;
    assets.Asset(kOwnBands, R"({"Class": "AEAudioVisualizer", "Shader": "Quorvel/Effects/_Waveform",
        "ClassValues": [{"Name": "Source", "Value": 1}], "Params": [
        {"Name": "_bands_count", "Type": 0, "Float": 8, "FloatMin": 0, "FloatMax": 64, "Group": "_bands_settings"},
        {"Name": "_mode", "Type": 4, "Float": 0, "Enums": ["_Step", "_Eased"], "Group": "_speed_settings"},
        {"Name": "_speed", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 10, "Group": "_speed_settings"},
        {"Name": "_band_decrease", "Type": 0, "Float": 0.1, "FloatMin": 0, "FloatMax": 1, "Group": "_speed_settings"},
        {"Name": "_range", "Type": 0, "Float": 0.5, "FloatMin": 0, "FloatMax": 1}]})");
    auto e = Effect(kOwnBands);
    auto* vis = dynamic_cast<AEAudioVisualizer*>(e->AE());
    ASSERT_NE(vis, nullptr);
    EXPECT_EQ(vis->Source(), AEAudioVisualizer::ESource::Sample);
    Quorvel::Logic::SpectrumBuf loud, quiet;
    loud.spectrum.assign(1024, 100.0f); // every band at 100 x 0.01 = 1
    quiet.spectrum.assign(1024, 0.0f);
    vis->ResetBandBuffer(true);
    ASSERT_TRUE(vis->UpdateBandsNew(loud, 1.0f));
    ASSERT_EQ(vis->SmoothedBands().size(), 8u);
    EXPECT_FLOAT_EQ(vis->SmoothedBands()[3], 1.0f);
    vis->UpdateBandsNew(quiet, 1.0f);
    // One step of _band_decrease: 1 - 0.1.
    EXPECT_NEAR(vis->SmoothedBands()[3], 0.9f, 1e-5f);
    vis->UpdateBandsNew(quiet, 1.0f);
    EXPECT_NEAR(vis->SmoothedBands()[3], 0.9f - 0.12f, 1e-5f) << "the step grew by 1.2";
    // With steps growing by 1.2, the total drop passes 1 at the seventh quiet update, so twenty
    // more are ample to reach the floor.
    for (int i = 0; i < 20; ++i) vis->UpdateBandsNew(quiet, 1.0f);
    EXPECT_EQ(vis->SmoothedBands()[3], 0.0f) << "never below zero";
    // One loud update and 2 + 20 quiet ones.
    EXPECT_EQ(vis->CurFrame(), 23);
    // Rendering the same frame twice advances the own smoothing twice; playback start resets it.
    vis->ResetForPlaying();
    RunEffect(e, Black());
    RunEffect(e, Black());
    EXPECT_EQ(vis->CurFrame(), 2);
    EXPECT_EQ(CountRun("SetGlobalTexture _audio_sampler"), 1) << LastRun();
    vis->ResetForPlaying();
    EXPECT_EQ(vis->CurFrame(), 0);
    // A band count below one still gives one band.
    SetValue(*e, "_bands_settings/_bands_count", -3.0f);
    // The buffer is reset after the count changes, so the next update starts from the new count.
    vis->ResetBandBuffer(true);
    ASSERT_TRUE(vis->UpdateBandsNew(loud, 1.0f));
    EXPECT_EQ(vis->SmoothedBands().size(), 1u);
}
