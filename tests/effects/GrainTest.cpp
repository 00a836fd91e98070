// The grain effect: its grain tile, the passes that fill it, and the grain it lays over a layer.
#include "TestCards.h"

#include "props/effects/AEGrain.h"
#include "render/RenderManager.h"

#include <cmath>

using namespace QvTest;
using Quorvel::AE::AEGrain;

namespace {
// No catalogue path carries the grain class, so the tests give it an asset of their own.
constexpr const char* kGrain = "_Effect/_AssetStore/_Test/_Grain";
// The defaults already give visible, uncoloured grain at full amount, so each test changes only
// the one value it is about.
constexpr const char* kGrainAsset = R"({"Class": "AEGrain", "Shader": "Quorvel/Effects/_Grain", "Params": [
  {"Name": "_amount", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 1, "Clamp": true},
  {"Name": "_intensity", "Type": 0, "Float": 0.3, "FloatMin": 0, "FloatMax": 2, "Clamp": true},
  {"Name": "_scale", "Type": 1, "Vec2": {"x": 1, "y": 1}, "Vec2Min": {"x": 0.25, "y": 0.25}, "Vec2Max": {"x": 8, "y": 8}},
  {"Name": "_colored", "Type": 7, "Float": 0}]})";

// Gives each test a temporary asset set holding the grain effect and the solid colour its layers
// are filled with.
class GrainTest : public EffectTest {
protected:
    // The base fixture is set up first and the assets are added on top of it; TearDown undoes this
    // in the opposite order.
    void SetUp() override {
        EffectTest::SetUp();
        assets = std::make_unique<TempAssets>();
        assets->Asset(kGrain, kGrainAsset);
        assets->Asset(Quorvel::Logic::NodeFill::kSolidColor, ShippedAsset(Quorvel::Logic::NodeFill::kSolidColor));
    }
    void TearDown() override {
        assets.reset();
        EffectTest::TearDown();
    }
    // Held by pointer so that its lifetime can start after the base SetUp and end before the base
    // TearDown, which a plain member could not do.
    std::unique_ptr<TempAssets> assets;
};

// Mean and spread are taken from the red channel alone; grey tells whether green and blue equal it
// at every pixel.
struct Stats {
    double mean = 0, spread = 0;
    bool grey = true;
};
Stats Measure(const std::vector<std::uint8_t>& pic) {
    Stats s;
    double sum = 0, sq = 0;
    const int n = kSize * kSize;
    for (int i = 0; i < n; ++i) {
        const int r = pic[4 * i], g = pic[4 * i + 1], b = pic[4 * i + 2];
        if (r != g || g != b) s.grey = false;
        sum += r;
        sq += double(r) * r;
    }
    s.mean = sum / n;
    // Standard deviation as the root of the mean square minus the squared mean. Half the pixels at
    // 118 and half at 138 give 16484 - 16384 = 100, a spread of 10. The max keeps rounding on a
    // flat picture from handing sqrt a tiny negative number, which would give NaN.
    s.spread = std::sqrt(std::max(0.0, sq / n - s.mean * s.mean));
    return s;
}
} // namespace

TEST_F(GrainTest, GrainKeepsTheMeanAndAddsNoiseThatMovesWithTime) {
    const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1);
    auto mono = FillWith(grey, kGrain, "mono");
    auto colored = FillWith(grey, kGrain, "colored");
    SetValue(*colored, "_colored", 1);
    auto none = FillWith(grey, kGrain, "none");
    SetValue(*none, "_amount", 0);
    Prepare();
    // One draw renders all three layers at the same time value, so they differ only in their
    // parameters.
    root->Draw(1.0f, false);
    // Reads each layer's own target, not the composited root, so layers stacked over one another
    // do not disturb the measurement.
    auto read = [](const std::shared_ptr<DataEffect>& e) { return e->Layer()->RT->ReadRGBA8(); };
    const auto m = read(mono), c = read(colored), z = read(none);

    const Stats sm = Measure(m), sc = Measure(c);
    // The fill of 0.5 is stored as about 128; grain may scatter the pixels around that value but
    // must not brighten or darken the layer as a whole.
    EXPECT_NEAR(sm.mean, 128, 8);
    EXPECT_GT(sm.spread, 10);
    EXPECT_TRUE(sm.grey);
    EXPECT_NEAR(sc.mean, 128, 8);
    EXPECT_FALSE(sc.grey);
    for (int i = 0; i < kSize * kSize; ++i) ASSERT_EQ(m[4 * i + 3], 255);
    // With an amount of 0 the fill has to come through unchanged, checked at two corners and one
    // inner pixel.
    for (auto [x, y] : {std::pair{0, 0}, {31, 40}, {63, 63}}) ExpectPixelNear(Pixel(z, x, y), {128, 128, 128, 255}, 1);

    root->Draw(1.0f, false);
    EXPECT_EQ(MaxDiff(m, read(mono)), 0); // the same frame grains alike
    // Only the time changes here, so any difference from the first reading comes from the grain
    // moving.
    root->Draw(1.5f, false);
    EXPECT_GT(MaxDiff(m, read(mono)), 40);
}

TEST_F(GrainTest, TheTileIsMadeOnceAndFilledByThePassTheSwitchPicks) {
    auto e = FillWith({0.5f, 0.5f, 0.5f, 1}, kGrain);
    auto* grain = dynamic_cast<AEGrain*>(e->AE());
    ASSERT_NE(grain, nullptr);
    // The tile is created by drawing, not when the effect is built.
    EXPECT_EQ(grain->LookupTile(), nullptr);
    Prepare();
    // Traces a single draw and keeps the blits that use the grain shader, in the order they were
    // recorded.
    auto passes = [&](float time) {
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(time, false);
        std::vector<std::string> blits;
        for (const auto& l : Lines(Quorvel::Renderer::RenderTrace::Stop()))
            if (l.rfind("Blit ", 0) == 0 && l.find("Quorvel/Effects/_Grain") != std::string::npos) blits.push_back(l);
        return blits;
    };
    auto first = passes(1.0f);
    // The first blit fills the tile and the second lays it over the layer. The order matters
    // because the second samples what the first wrote.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0].find("grain_lookup"), std::string::npos) << first[0];
    EXPECT_NE(first[0].find("pass 0"), std::string::npos) << first[0];
    EXPECT_NE(first[1].find("pass 2"), std::string::npos) << first[1];
    const auto tile = grain->LookupTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->Width(), AEGrain::kTileSize);
    EXPECT_EQ(tile->Height(), AEGrain::kTileSize);
    EXPECT_EQ(tile->Desc().format, AEGrain::GetLookupFormat());
    EXPECT_EQ(tile->Desc().wrap, Engine::WrapMode::Repeat);
    EXPECT_EQ(tile->Desc().depthBits, 0);
    EXPECT_EQ(GlobalValue<std::shared_ptr<Engine::Texture>>("_texture0"), tile);
    const glm::vec4 hash = GlobalValue<glm::vec4>("_NoiseParameters");
    EXPECT_EQ(hash, glm::vec4(12.9898f, 78.233f, 43758.547f, 0.0f));

    SetValue(*e, "_colored", 1);
    // Switching to coloured grain changes the filling pass from 0 to 1. The tile is filled again,
    // but it stays the same texture object.
    auto second = passes(1.0f);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[0].find("pass 1"), std::string::npos) << second[0];
    EXPECT_EQ(grain->LookupTile(), tile);

    // Release drops the effect's own reference; the local tile pointer still keeps the texture
    // itself alive.
    grain->Release();
    EXPECT_EQ(grain->LookupTile(), nullptr);
}
