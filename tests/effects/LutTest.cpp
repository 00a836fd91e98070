// The look-up-table effect: a table maps colours as it says, "_blend" mixes, the choice picks the
// table on every render, and the browser thumbnail is always at full strength.
#include "EffectRun.h"

#include "props/effects/AELut.h"
#include "props/effects/EffectAssets.h"

using namespace QvTest;
using Quorvel::AE::AELut;

namespace {
constexpr const char* kLut = "_Effect/_Lut";
constexpr int kMono = 2, kWarm = 0;
// Left half (0.8, 0.2, 0.4), right half mid grey.
Pic Card() {
    return Pic::Make(kSize, kSize, [](int x, int) {
        return x < 32 ? glm::vec4(0.8f, 0.2f, 0.4f, 1.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    });
}
} // namespace

TEST_F(EffectTest, LutMapsColoursThroughTheChosenTableMixedByBlend) {
    auto e = Effect(kLut);
    SetValue(*e, "_filter", kMono);
    const Pic mono = RunEffect(e, Card());
    const int grey = static_cast<int>((0.2126f * 0.8f + 0.7152f * 0.2f + 0.0722f * 0.4f) * 255.0f + 0.5f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(mono.At(10, 10, c), grey, 4) << c;
    EXPECT_EQ(mono.At(10, 10, 3), 255);
    EXPECT_EQ(CountRun("SetGlobalTexture _lut = textures/Lut/_Mono"), 1) << LastRun();

    SetValue(*e, "_blend", 0.5f);
    const Pic half = RunEffect(e, Card());
    EXPECT_NEAR(half.At(10, 10, 0), (204 + grey) / 2, 4);
    EXPECT_NEAR(half.At(10, 10, 1), (51 + grey) / 2, 4);
    SetValue(*e, "_blend", 0.0f);
    EXPECT_LE(MaxDiff(RunEffect(e, Card()).px, Card().px), 1);
    EXPECT_EQ(CountRun("mat Quorvel/Effects/_Lut"), 1) << "blend 0 still draws";

    // Another choice, another table: warm grey has more red than blue.
    SetValue(*e, "_blend", 1.0f);
    SetValue(*e, "_filter", kWarm);
    const Pic warm = RunEffect(e, Card());
    EXPECT_GT(warm.At(50, 10, 0), warm.At(50, 10, 2) + 20);
}

TEST_F(EffectTest, LutWithoutATableBehindTheChoiceCopiesTheLayer) {
    TempAssets assets; // holds no tables
    assets.Asset(kLut, R"({"Class": "AELut", "Shader": "Quorvel/Effects/_Lut", "Params": [
        {"Name": "_filter", "Type": 4, "Float": 0, "Enums": ["_Gone"]},
        {"Name": "_blend", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 1}]})");
    auto e = Effect(kLut);
    auto* lut = dynamic_cast<AELut*>(e->AE());
    ASSERT_NE(lut, nullptr);
    const Pic in = Card();
    EXPECT_EQ(RunEffect(e, in).px, in.px);
    EXPECT_EQ(lut->LastTable(), nullptr);
}

TEST_F(EffectTest, LutThumbnailIsAtFullStrength) {
    auto source = ToTexture(Card());
    auto preview = Engine::RenderTexture::Create(kSize, kSize);
    AELut::RenderToPreview(source, preview, Quorvel::AE::EffectAssets::Texture("textures/Lut/_Mono"));
    auto e = Effect(kLut);
    SetValue(*e, "_filter", kMono);
    SetValue(*e, "_blend", 0.2f); // the prop's own amount does not reach the thumbnail
    const Pic thumb(kSize, kSize, preview->ReadRGBA8());
    EXPECT_NEAR(thumb.At(10, 10, 0), thumb.At(10, 10, 1), 4);
    EXPECT_NEAR(thumb.At(10, 10, 0), 87, 4);
}
