#include "DrawFixture.h"

#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "model/nodes/draw/DataTimeDisplacement.h"
#include "model/nodes/draw/TimeEffectKinds.h"
#include "model/params/PKeyFrame.h"

#include <mutex>
#include <regex>

using namespace QvTest;
using Quorvel::Data::DataTimeDisplacement;
using Quorvel::Data::DataTimeEcho;
using Quorvel::Data::DataTimeEffect;
using Quorvel::Data::DataTimeSlice;
using Quorvel::Data::DataTimeWarpRGB;
using QvTest::ExpectPixelNear;

namespace {
void ExpectTimes(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "entry " << i;
}

template <class T>
std::shared_ptr<T> AddEffect(Node& n) {
    auto e = std::make_shared<T>(&n);
    n.Props->push_back(e);
    return e;
}

void SetValue(Quorvel::Data::NData& prop, const char* key, float v) {
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(prop.GetParam(key))->Set(v, false);
}

// A time effect whose needed times the test chooses.
class Needs : public DataTimeEffect {
public:
    using DataTimeEffect::DataTimeEffect;
    std::vector<float> needed;
    std::vector<float> GetShiftTimes(float, float) override { return needed; }
};

std::vector<float> CachedTimes(const DataTimeEffect& e) {
    std::vector<float> t;
    for (const auto& s : e.ShiftTextures) t.push_back(s.Time);
    return t;
}

// Keys the layer's horizontal position from `from` at its start to `to` at its end.
void Slide(Node& n, float from, float to) {
    auto* x = n.Transform()->Pos()->X();
    x->ForceAddKeyFrame(0.0f)->SetY(from);
    x->ForceAddKeyFrame(1.0f)->SetY(to);
}

// The mean column (as a fraction of the width) of the pixels of one row where `channel` is bright
// and the other two dark; -1 when there are none.
float CentreOf(const std::vector<std::uint8_t>& rgba, int channel, int row, int width = kW) {
    float sum = 0, count = 0;
    for (int x = 0; x < width; ++x) {
        auto p = QvTest::PixelAt(rgba, width, x, row);
        bool on = p[channel] > 180;
        for (int c = 0; c < 3; ++c)
            if (c != channel && p[c] > 60) on = false;
        if (on) {
            sum += static_cast<float>(x);
            ++count;
        }
    }
    return count > 0 ? (sum / count + 0.5f) / static_cast<float>(width) : -1.0f;
}
} // namespace

TEST_F(DrawTest, ShiftTimesOfTheKinds) {
    auto n = Fill(root, {1, 1, 1, 1}, "N");
    n->TimeLine->Duration = n->TimeLine->End = 2.0f;
    auto echo = std::make_shared<DataTimeEcho>(n.get());
    ExpectTimes(echo->GetShiftTimes(1.0f, 2.0f), {1.0f, 1.05f, 1.1f, 1.15f, 1.2f, 1.25f});
    ExpectTimes(echo->GetShiftTimes(1.9f, 2.0f), {1.9f, 1.95f, 2.0f, 2.0f, 2.0f, 2.0f}); // clamped, repeated
    n->TimeLine->Start = 0.5f;
    ExpectTimes(echo->GetShiftTimes(0.0f, 2.0f), {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    n->TimeLine->Start = 0.0f;

    auto slice = std::make_shared<DataTimeSlice>(n.get());
    const float b = 1.0f;
    ExpectTimes(slice->GetShiftTimes(b, 2.0f),
                {b - 10 / 30.0f, b - 8 / 30.0f, b - 6 / 30.0f, b - 4 / 30.0f, b - 2 / 30.0f, b});
    EXPECT_EQ(slice->GetMaxCacheCount(), 6);

    auto rgb = std::make_shared<DataTimeWarpRGB>(n.get());
    ExpectTimes(rgb->GetShiftTimes(b, 2.0f), {b + 1 / 30.0f, b, b - 1 / 30.0f});
    SetValue(*rgb, "_g_shift", 0.5f); // between frames
    ExpectTimes(rgb->GetShiftTimes(b, 2.0f), {b + 1 / 30.0f, b + 0.5f / 30.0f, b - 1 / 30.0f});
    n->TimeLine->Stretch = 2.0f;
    ExpectTimes(rgb->GetShiftTimes(b, 2.0f), {(b + 1 / 30.0f) / 2, (b + 0.5f / 30.0f) / 2, (b - 1 / 30.0f) / 2});
    n->TimeLine->Stretch = 1.0f;

    auto disp = std::make_shared<DataTimeDisplacement>(n.get());
    EXPECT_EQ(disp->GetMaxCacheCount(), 25);
    auto times = disp->GetShiftTimes(1.0f, 2.0f);
    ASSERT_GE(times.size(), 24u);
    ASSERT_LE(times.size(), 25u);
    EXPECT_NEAR(times.front(), 0.6f, 1e-5f);
    EXPECT_LE(times.back(), 1.4f + 1e-5f);
    times = disp->GetShiftTimes(0.1f, 2.0f); // near the start the early moments are raised to Start
    EXPECT_EQ(std::count(times.begin(), times.end(), 0.0f), 10);
}

TEST_F(DrawTest, FrameCacheLookupAndReplacement) {
    auto n = Fill(root, {1, 1, 1, 1}, "N");
    Needs e(n.get());
    const std::vector<std::uint8_t> pixels(2 * 2 * 3, 7);
    for (int i = 0; i < 7; ++i) e.AddTexture(0.0f, static_cast<float>(i), 2, 2, pixels.data(), nullptr);
    ASSERT_EQ(e.ShiftTextures.size(), 7u) << "the bound of 6 lets the cache reach 7";
    EXPECT_EQ(e.ShiftTextures[0].Texture2D->RawData(), pixels);

    // The eighth frame overwrites the first one the current moment does not need.
    e.needed = {0, 1, 3, 4, 5, 6};
    auto* reused = e.ShiftTextures[2].Texture2D.get();
    e.AddTexture(0.0f, 7.0f, 2, 2, pixels.data(), nullptr);
    EXPECT_EQ(CachedTimes(e), (std::vector<float>{0, 1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(e.ShiftTextures.back().Texture2D.get(), reused) << "no new texture";
    // All needed: the earliest goes.
    e.needed = {0, 1, 3, 4, 5, 6, 7};
    e.AddTexture(0.0f, 8.0f, 2, 2, pixels.data(), nullptr);
    EXPECT_EQ(CachedTimes(e), (std::vector<float>{1, 3, 4, 5, 6, 7, 8}));
    // A time already cached within a tenth of a frame changes nothing.
    e.AddTexture(0.0f, 8.0f + 0.05f / 30.0f, 2, 2, pixels.data(), nullptr);
    EXPECT_EQ(CachedTimes(e), (std::vector<float>{1, 3, 4, 5, 6, 7, 8}));

    Needs two(n.get());
    two.AddTexture(0.0f, 1.0f, 2, 2, pixels.data(), nullptr);
    two.AddTexture(0.0f, 2.0f, 2, 2, pixels.data(), nullptr);
    EXPECT_EQ(two.GetShiftTexture(1.5f, true)->Time, 1.0f) << "equal distance: the earlier";
    EXPECT_EQ(two.GetShiftTexture(1.5f, false), nullptr);
    EXPECT_EQ(two.GetShiftTexture(2.0f + 0.09f / 30.0f, false)->Time, 2.0f);
    two.ResetForPlaying();
    EXPECT_TRUE(two.ShiftTextures.empty());
    EXPECT_EQ(two.GetShiftTex(1.0f), nullptr);
}

// Two echoes of a red layer composited in front of each other: alpha 0.8, then 0.4 over it.
TEST_F(DrawTest, EchoRendersTheLayerAtItsShiftedMoments) {
    Fill(root, {0, 0, 0, 1}, "Black");
    auto g = Group(root, "G");
    auto n = Fill(g, {1, 0, 0, 1}, "N");
    auto echo = AddEffect<DataTimeEcho>(*n);
    SetValue(*echo, "_num_echos", 1.0f);
    Prepare();
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    ExpectPixelNear(OutPixel(10, 10), {224, 0, 0, 255}, 2);
    EXPECT_NE(trace.find("Blit TempParent -> G copy"), std::string::npos) << "the parent re-composited by the effect";

    struct Case {
        int op;
        int red;
    };
    for (const Case k : {Case{0, 255}, Case{1, 204}, Case{4, 224}, Case{6, 153}}) {
        SetValue(*echo, "_echo_operator", static_cast<float>(k.op));
        root->Draw(1.0f, false);
        ExpectPixelNear(OutPixel(10, 10), {k.red, 0, 0, 255}, 2);
    }
    // A hidden effect leaves the layer to the ordinary walk.
    echo->Hided = true;
    root->Draw(1.0f, false);
    ExpectPixelNear(OutPixel(10, 10), {255, 0, 0, 255}, 1);
}

// A bar sliding right: red comes from one frame later, blue from one frame earlier.
TEST_F(DrawTest, RgbShiftTakesEachChannelFromItsOwnMoment) {
    auto n = Fill(root, {1, 1, 1, 1}, "Bar");
    n->TimeLine->Duration = n->TimeLine->End = 0.2f;
    Place(*n, {0.5f, 0.5f}, {0.08f, 1.0f});
    Slide(*n, 0.0f, 1.0f);
    AddEffect<DataTimeWarpRGB>(*n);
    Prepare();
    root->Draw(0.1f, false);
    const auto out = Output();
    const float red = CentreOf(out, 0, kH / 2), green = CentreOf(out, 1, kH / 2), blue = CentreOf(out, 2, kH / 2);
    ASSERT_GE(red, 0.0f);
    ASSERT_GE(green, 0.0f);
    ASSERT_GE(blue, 0.0f);
    EXPECT_GT(red, green + 0.06f);
    EXPECT_GT(green, blue + 0.06f);
}

TEST_F(DrawTest, SliceDrawsEachBandFromItsMoment) {
    auto n = Fill(root, {1, 1, 1, 1}, "N");
    n->TimeLine->Start = 0.5f; // moments before the trim start are drawn from a cleared source
    auto slice = AddEffect<DataTimeSlice>(*n);
    SetValue(*slice, "_slice_count", 2.0f);
    SetValue(*slice, "_slice_angle", 0.0f); // bands side by side
    SetValue(*slice, "_frame_interval", 5.0f);
    Prepare();
    root->Draw(0.6f, false); // the earlier band's moment, 0.6 - 5/30, lies before the start
    ExpectPixelNear(OutPixel(8, kH / 2), {0, 0, 0, 255}, 1);
    ExpectPixelNear(OutPixel(kW - 8, kH / 2), {255, 255, 255, 255}, 1);
    root->Draw(1.0f, false);
    ExpectPixelNear(OutPixel(8, kH / 2), {255, 255, 255, 255}, 1);
}

TEST_F(DrawTest, TimeDisplacementKeepsTheMomentsInAnArray) {
    auto n = Fill(root, {1, 0, 0, 1}, "Bar");
    n->TimeLine->Duration = n->TimeLine->End = 1.0f;
    Place(*n, {0.5f, 0.5f}, {0.08f, 1.0f});
    Slide(*n, 0.0f, 1.0f);
    auto disp = AddEffect<DataTimeDisplacement>(*n);
    SetValue(*disp, "_max_displacement_time", 0.2f); // about 7 moments from -0.1 to +0.1 s
    Prepare();
    root->ResetTimeData(0.5f);
    const int count = static_cast<int>(disp->GetShiftTimes(0.5f, 1.0f).size());
    ASSERT_GE(count, 6);
    n->OnFetched(0.5f);
    ASSERT_TRUE(disp->Buffers());
    EXPECT_EQ(disp->SliceCount(), count);
    EXPECT_FALSE(disp->NeedsFullFramesDown());
    // The array has the full render size (the layers draw at the preview size).
    const auto& buffers = disp->Buffers();
    EXPECT_EQ(buffers->Width(), 2 * kW);
    auto centre = [&](int slice) { return CentreOf(buffers->ReadRGBA8(slice), 0, kH, 2 * kW); };
    // Slice k shows the bar at the moment 0.4 + k / 30 s, where the key puts it.
    for (int k = 0; k < count; ++k) EXPECT_NEAR(centre(k), 0.4f + k / 30.0f, 0.01f) << "slice " << k;
    const float second = centre(1), last = centre(count - 1);
    // The next frame moves the array one slice towards the past and renders only the newest.
    Quorvel::Renderer::RenderTrace::Start();
    n->OnFetched(0.5f + 1.0f / 30.0f);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_NEAR(centre(0), second, 0.005f);
    EXPECT_NEAR(centre(count - 2), last, 0.005f);
    EXPECT_NEAR(centre(count - 1), last + 1 / 30.0f, 0.01f);
    size_t renders = 0;
    for (size_t p = trace.find("_SolidColor"); p != std::string::npos; p = trace.find("_SolidColor", p + 1)) ++renders;
    EXPECT_EQ(renders, 1u);
    disp->ResetForPlaying();
    EXPECT_TRUE(disp->NeedsFullFramesDown());
    // The composition reads the array without missing inputs.
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(0.5f, false);
    EXPECT_EQ(Quorvel::Renderer::RenderTrace::Stop().find("(missing)"), std::string::npos);
}

// When the array cannot hold every moment it holds half of them, and nothing addresses the missing slices.
TEST_F(DrawTest, TimeDisplacementFallsBackToHalfTheSlices) {
    auto n = Fill(root, {1, 1, 1, 1}, "N");
    auto disp = AddEffect<DataTimeDisplacement>(*n);
    SetValue(*disp, "_max_displacement_time", 0.4f); // 13 moments
    Prepare();
    std::mutex m;
    std::vector<std::string> errors;
    const int id = Engine::Log::AddListener([&](Engine::LogType type, std::string_view msg, std::string_view) {
        std::lock_guard<std::mutex> lock(m);
        if (type == Engine::LogType::Error) errors.emplace_back(msg);
    });
    DataTimeDisplacement::TestSliceLimit = 8;
    Quorvel::Renderer::RenderTrace::Start();
    n->OnFetched(1.0f);
    n->OnFetched(1.0f + 1.0f / 30.0f);
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    DataTimeDisplacement::TestSliceLimit = 0;
    Engine::Log::RemoveListener(id);
    EXPECT_EQ(disp->SliceCount(), 6);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "can't create render texture buffer for TimeDiaplacement."), 1);
    int highest = -1;
    const std::regex slot("TimeDisplacementBuffers\\[(\\d+)\\]");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), slot); it != std::sregex_iterator(); ++it)
        highest = std::max(highest, std::stoi((*it)[1]));
    EXPECT_EQ(highest, 5) << trace;
    EXPECT_EQ(trace.find("(missing)"), std::string::npos);
    EXPECT_NE(trace.find("SetGlobalInt _tex_array_count = 6"), std::string::npos);
}
