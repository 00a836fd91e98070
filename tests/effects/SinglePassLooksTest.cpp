// The one-blit catalogue looks: each shows the property that makes it what it is, on a small card.
#include "EffectRun.h"

#include "engine/gpu/Graphics.h"
#include "model/params/ParamServices.h"

#include <functional>
#include <set>

using namespace QvTest;

namespace {
// Vertical stripes of grey 0.2 and 0.8, four pixels wide, opaque.
Pic Stripes() {
    return Pic::Make(kSize, kSize, [](int x, int) { return glm::vec4(glm::vec3((x / 4) % 2 ? 0.8f : 0.2f), 1.0f); });
}
// A left-to-right grey ramp, opaque.
Pic Ramp() {
    return Pic::Make(kSize, kSize, [](int x, int) { return glm::vec4(glm::vec3(x / 63.0f), 1.0f); });
}
// A white square at x 40..47, y 28..35, on black.
Pic Square() {
    // The square lies right of the centre at 32 and across the middle row, so a look that works
    // outward from the centre has one known direction to push it: to the right.
    return Pic::Make(kSize, kSize, [](int x, int y) {
        return x >= 40 && x < 48 && y >= 28 && y < 36 ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1);
    });
}

// The card is a function, so it is built only when its look runs. An ASSERT inside check leaves
// that lambda alone: the loop still counts the blits and goes on to the next look.
struct Look {
    const char* path;
    std::function<Pic()> card;
    std::function<void(DataEffect&)> setup;
    std::function<void(const Pic& in, const Pic& out)> check;
};

// A path may stand here twice with other settings. The trace prints the path only, so the messages
// inside check have to tell such rows apart.
const Look kLooks[] = {
    {"_Effect/_AssetStore/_Blur/_RayBlur", Square, [](DataEffect& e) { SetValue(e, "_amount", 0.5f); },
     [](const Pic&, const Pic& out) {
         EXPECT_GT(out.At(58, 31), 10) << "light streaks outward from the centre";
         EXPECT_EQ(out.At(34, 31), 0) << "never inward";
     }},
    {"_Effect/_AssetStore/_Distort/_Twist", Stripes, [](DataEffect&) {},
     [](const Pic& in, const Pic& out) {
         EXPECT_NEAR(out.At(32, 32), in.At(32, 32), 2) << "the centre stays";
         EXPECT_GT(MaxDiff(in.px, out.px), 100) << "the outside turns";
     }},
    {"_Effect/_AssetStore/_Displacement/_LumaFade", Ramp, [](DataEffect&) {},
     [](const Pic&, const Pic& out) {
         // Column 4 of the ramp is grey 4/63, about 0.06, and column 60 about 0.95. The fade shows
         // in alpha, hence channel 3.
         EXPECT_EQ(out.At(4, 10, 3), 0) << "dark parts fade out";
         EXPECT_EQ(out.At(60, 10, 3), 255) << "bright parts stay";
     }},
    {"_Effect/_AssetStore/_RGB/_Prism1", Square,
     [](DataEffect& e) {
         SetValue(e, "_amount", 4.0f);
         SetValue(e, "_angle", 0.0f);
     },
     [](const Pic&, const Pic& out) {
         // 4 render pixels are 2 layer pixels at half-size preview: red moves right, blue left.
         EXPECT_EQ(out.At(48, 31, 0), 255);
         // The square covers x 40..47. Moved by 2, red covers 42..49 and blue 38..45, so column 48
         // has red without blue and column 39 blue without red.
         EXPECT_EQ(out.At(48, 31, 2), 0);
         EXPECT_EQ(out.At(39, 31, 2), 255);
         EXPECT_EQ(out.At(39, 31, 0), 0);
     }},
    {"_Effect/_AssetStore/_Distort/_StretchSegment", Ramp, [](DataEffect&) {},
     [](const Pic& in, const Pic& out) {
         // 64 * 4 * 20 bytes are the first 20 rows of RGBA pixels, which must match exactly.
         EXPECT_EQ(std::vector<int>(out.px.begin(), out.px.begin() + 64 * 4 * 20),
                   std::vector<int>(in.px.begin(), in.px.begin() + 64 * 4 * 20))
             << "rows below the band are untouched";
     }},
    {"_Effect/_AssetStore/_Stylize/_Manga", Ramp, [](DataEffect&) {},
     [](const Pic&, const Pic& out) {
         std::set<int> levels;
         // Dividing by 64 sorts the levels into four bands; finding bands 0 (0..63) and 3
         // (192..255) in one row means both near-black and near-white occur.
         for (int x = 0; x < kSize; ++x) levels.insert(out.At(x, 20) / 64);
         EXPECT_TRUE(levels.count(0) && levels.count(3)) << "black dots on white";
         int dark = 0, light = 0;
         // Column 6 of the ramp is about 0.1 grey and column 58 about 0.92; each sum counts the
         // output pixels below 128 down its column.
         for (int y = 0; y < kSize; ++y) dark += out.At(6, y) < 128, light += out.At(58, y) < 128;
         EXPECT_GT(dark, light) << "more ink where the picture is darker";
     }},
    {"_Effect/_AssetStore/_Stylize/_Sketch", Square, [](DataEffect&) {},
     [](const Pic&, const Pic& out) {
         EXPECT_GT(out.At(10, 10), 230) << "flat parts are paper";
         EXPECT_LT(out.At(40, 31), 120) << "edges are inked";
     }},
    {"_Effect/_AssetStore/_RayTracing/_GlassSphere", Stripes, [](DataEffect& e) { SetValue(e, "_radius", 0.2f); },
     [](const Pic& in, const Pic& out) {
         EXPECT_EQ(out.At(2, 2), in.At(2, 2)) << "outside the sphere nothing changes";
         int changed = 0;
         // Light and dark stripes are about 150 levels apart, so a difference above 20 is a
         // shifted stripe edge and not rounding.
         for (int x = 26; x < 38; ++x) changed += std::abs(out.At(x, 32) - in.At(x, 32)) > 20;
         EXPECT_GT(changed, 3) << "inside it the stripes are bent";
     }},
    {"_Effect/_AssetStore/_Shine/_Rays", Square, [](DataEffect&) {},
     [](const Pic& in, const Pic& out) {
         // The + 1 lets a byte come back one level lower through rounding.
         for (size_t i = 0; i < in.px.size(); ++i) ASSERT_GE(out.px[i] + 1, in.px[i]) << "rays only add light";
         EXPECT_GT(out.At(50, 31), 0) << "beyond the square, away from the centre";
     }},
    {"_Effect/_AssetStore/_Displacement/_RandomShift", Stripes, [](DataEffect&) {},
     [](const Pic& in, const Pic& out) {
         // Multisets drop the order but keep the counts: the row passes when its pixels are
         // shifted and wrapped, and fails when a value is blended or their numbers change.
         std::multiset<int> a, b;
         for (int x = 0; x < kSize; ++x) a.insert(in.At(x, 5)), b.insert(out.At(x, 5));
         EXPECT_EQ(a, b) << "the picture only moves (and wraps)";
     }},
    // The parameters the beat tool pulses.
    {"_Effect/_BasicCorrection", Ramp, [](DataEffect& e) { SetValue(e, "_tone/_exposure", 1.0f); },
     [](const Pic& in, const Pic& out) {
         // Column 20 holds 81, so about 162 is expected; column 60 holds 243, and its double is
         // past 255.
         EXPECT_NEAR(out.At(20, 10), 2 * in.At(20, 10), 2) << "one stop doubles the colour";
         EXPECT_EQ(out.At(60, 10), 255) << "and clips at white";
     }},
    {"_Effect/_AssetStore/_RGB/_ChromaticAberration", Square,
     [](DataEffect& e) {
         SetValue(e, "_amount", 0.0f);
         SetValue(e, "_angle", 0.0f);
         SetValue(e, "_separate", 0.5f); // a twentieth of the frame: 3.2 card pixels
     },
     [](const Pic&, const Pic& out) {
         // From edge to edge the square spans 40 to 48. Red moved left by 3.2 spans 36.8 to 44.8
         // and blue moved right 43.2 to 51.2, so column 38 has red alone and column 49 blue alone.
         EXPECT_EQ(out.At(38, 31, 0), 255) << "red split to one side";
         EXPECT_EQ(out.At(38, 31, 2), 0);
         EXPECT_EQ(out.At(49, 31, 2), 255) << "blue to the other";
         EXPECT_EQ(out.At(49, 31, 0), 0);
     }},
    {"_Effect/_AssetStore/_RGB/_ChromaticAberration",
     [] { return Pic::Make(kSize, kSize, [](int, int) { return glm::vec4(1, 0, 0, 1); }); },
     [](DataEffect& e) { SetValue(e, "_black_white", 1.0f); },
     [](const Pic&, const Pic& out) {
         // 54 is the Rec. 709 weight of red, 0.2126, times 255.
         for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.At(32, 32, c), 54, 2) << "red turned to its grey, channel " << c;
     }},
    {"_Effect/_AssetStore/_Glitch/_GlitchBlock", Stripes,
     [](DataEffect& e) {
         SetValue(e, "_amount", 1.0f);
         SetValue(e, "_scale", 0.0f);
     },
     [](const Pic& in, const Pic& out) {
         EXPECT_EQ(out.px, in.px) << "a glitch scaled to nothing leaves the picture";
     }},
    {"_Effect/_AssetStore/_Blur/_RayBlur", Square,
     [](DataEffect& e) {
         SetValue(e, "_amount", 0.5f);
         SetValue(e, "_samples", 2.0f);
     },
     [](const Pic&, const Pic& out) {
         // The numbers fit the mean of two taps, one at the pixel and one halfway to the centre.
         // Pixel 56 is black, but its second tap lands near 44, in the square; pixel 44 is white,
         // but its second lands near 38, on black. Both give half of 255.
         EXPECT_NEAR(out.At(44, 31), 128, 3) << "the square at half strength";
         EXPECT_NEAR(out.At(56, 31), 128, 3) << "and one ghost of it, twice as far from the centre";
         EXPECT_EQ(out.At(36, 31), 0) << "nothing between the centre and the square";
     }},
};
} // namespace

TEST_F(EffectTest, EachOneBlitLookShowsItsProperty) {
    for (const auto& look : kLooks) {
        SCOPED_TRACE(look.path);
        auto e = Effect(look.path);
        ASSERT_NE(e->AE(), nullptr);
        look.setup(*e);
        const Pic in = look.card();
        look.check(in, RunEffect(e, in));
        // The count is taken from the run just made, so a look that needs a second blit does not
        // belong in the table.
        EXPECT_EQ(CountRun("Blit"), 1);
    }
}

TEST_F(EffectTest, LayerMaskShowsTheLayerThroughThePickedLayer) {
    // The layer sits above a mask layer whose left half is opaque.
    auto maskLayer = Fill(root, {1, 1, 1, 1}, "Mask");
    auto layer = Fill(root, {0, 0, 0, 1}, "L");
    auto maskRT = Engine::RenderTexture::Create(kSize, kSize);
    Engine::Graphics::Blit(ToTexture(Pic::Make(kSize, kSize,
                                               [](int x, int) { return x < 32 ? glm::vec4(1.0f) : glm::vec4(0.0f); })),
                           maskRT);
    auto& tree = Quorvel::Data::ParamServices::Get().Tree;
    // The services are global, so this is a copy and not a second reference; the last line puts it
    // back for later tests.
    const auto saved = tree;
    tree.Siblings = [&](const Quorvel::Logic::NodeBase&) {
        return Quorvel::Data::LayerTreeServices::Layers{maskLayer.get(), layer.get()};
    };
    // Only the mask layer has a picture to offer. This lambda and the one above hold references to
    // the test's locals and must not outlive it.
    tree.Target = [&](const Quorvel::Logic::NodeBase& n, bool) { return &n == maskLayer.get() ? maskRT : nullptr; };
    auto e = std::make_shared<DataEffect>("_Effect/_LayerMask", layer.get());
    const Pic red = Pic::Make(kSize, kSize, [](int, int) { return glm::vec4(1, 0, 0, 1); });
    EXPECT_EQ(RunEffect(e, red).px, red.px) << "the layer itself picked: no mask";
    // Picker descriptors come out capped at option 0 today (the parameter model's to mend); a
    // picker's own range is 99.
    e->GetParam("_mask_layer")->Max = 99;
    // Option 1 is the mask layer although Siblings lists it first; the run above, before a choice
    // was made, picked the layer itself.
    SetValue(*e, "_mask_layer", 1.0f);
    const Pic out = RunEffect(e, red);
    // Columns 10 and 50 lie on either side of the mask's edge at x = 32.
    EXPECT_EQ(out.At(10, 10, 3), 255);
    EXPECT_EQ(out.At(50, 10, 3), 0);
    SetValue(*e, "_invert", 1.0f);
    const Pic inverted = RunEffect(e, red);
    EXPECT_EQ(inverted.At(10, 10, 3), 0);
    EXPECT_EQ(inverted.At(50, 10, 3), 255);
    // Use EXPECT rather than ASSERT above this line: a failed ASSERT would return early and leave
    // lambdas with dangling references in the global services.
    tree = saved;
}
