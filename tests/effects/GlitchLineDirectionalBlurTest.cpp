// The line glitch and the directional blur: every setting the text effect pass hands them moves
// the picture, and the defaults of a prop saved before those settings existed look as they did.
#include "EffectRun.h"

using namespace QvTest;

namespace {
constexpr const char* kGlitch = "_Effect/_AssetStore/_Glitch/_GlitchLine";
constexpr const char* kDirBlur = "_Effect/_AssetStore/_Blur/_DirectionalBlur";

// Vertical stripes of grey 0.2 and 0.8, three pixels wide, opaque: any sideways move shows.
Pic Stripes() {
    return Pic::Make(kSize, kSize, [](int x, int) { return glm::vec4(glm::vec3((x / 3) % 2 ? 0.8f : 0.2f), 1.0f); });
}
// A white dot of 2 x 2 pixels in the middle, on black.
Pic Dot() {
    return Pic::Make(kSize, kSize, [](int x, int y) {
        return x >= 31 && x < 33 && y >= 31 && y < 33 ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1);
    });
}
// Rows whose pixels differ from the card's.
int MovedRows(const Pic& in, const Pic& out) {
    int rows = 0;
    for (int y = 0; y < kSize; ++y) {
        bool moved = false;
        for (int x = 0; x < kSize && !moved; ++x) moved = std::abs(in.At(x, y) - out.At(x, y)) > 8;
        rows += moved;
    }
    return rows;
}
} // namespace

class GlitchAndDirBlurTest : public EffectTest {
protected:
    // The effect on a layer at `time`, with settings applied, run over `card`.
    Pic Run(const char* path, const Pic& card, float time, const std::vector<std::pair<const char*, float>>& values) {
        auto layer = Fill(root, {0, 0, 0, 1}, "L");
        layer->CCurTime = time;
        auto e = std::make_shared<DataEffect>(path, layer.get());
        for (auto& [key, v] : values) SetValue(*e, key, v);
        return RunEffect(e, card);
    }
};

TEST_F(GlitchAndDirBlurTest, EachSettingOfTheLineGlitchChangesThePicture) {
    const Pic card = Stripes();
    // The text pass's fixed settings, at full amount.
    const std::vector<std::pair<const char*, float>> base{{"_amount", 1.0f},
                                                          {"_width", 0.7f},
                                                          {"_offset", 0.85f},
                                                          {"_speed", 2.0f}};
    const Pic ref = Run(kGlitch, card, 1.3f, base);
    ASSERT_GT(MovedRows(card, ref), 0) << "some bands tear";
    EXPECT_LT(MovedRows(card, ref), kSize) << "not all of them";

    struct Case {
        const char* key;
        float value;
        float time;
    };
    for (const Case& c : {Case{"_width", 0.0f, 1.3f}, Case{"_offset", 0.3f, 1.3f}, Case{"_speed", 7.0f, 1.3f},
                          Case{"_amount", 0.0f, 1.3f}}) {
        SCOPED_TRACE(c.key);
        auto values = base;
        for (auto& [k, v] : values)
            if (std::string(k) == c.key) v = c.value;
        EXPECT_GT(MaxDiff(ref.px, Run(kGlitch, card, c.time, values).px), 100);
    }
    // Wide bands tear as blocks: the torn rows come in runs of several pixels.
    int longest = 0, run = 0;
    for (int y = 0; y < kSize; ++y) {
        bool moved = false;
        for (int x = 0; x < kSize && !moved; ++x) moved = std::abs(card.At(x, y) - ref.At(x, y)) > 8;
        run = moved ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 4);
    // No amount, no tear; within one change period the picture holds still.
    EXPECT_EQ(MovedRows(card, Run(kGlitch, card, 1.3f, {{"_amount", 0.0f}})), 0);
    EXPECT_EQ(MaxDiff(ref.px, Run(kGlitch, card, 1.45f, base).px), 0);
}

TEST_F(GlitchAndDirBlurTest, EachSettingOfTheDirectionalBlurChangesThePicture) {
    const Pic card = Dot();
    // 90 degrees smears up and down only; the radius counts full-size pixels (half here).
    const Pic up = Run(kDirBlur, card, 0.0f, {{"_direction", 90.0f}, {"_radius", 20.0f}, {"_samples", 200.0f}});
    EXPECT_GT(up.At(32, 36), 0) << "smeared along the direction";
    EXPECT_GT(up.At(32, 27), 0);
    EXPECT_EQ(up.At(36, 32), 0) << "not across it";
    EXPECT_EQ(up.At(32, 40), 0) << "not beyond the radius";
    const Pic across = Run(kDirBlur, card, 0.0f, {{"_direction", 0.0f}, {"_radius", 20.0f}, {"_samples", 200.0f}});
    EXPECT_GT(across.At(36, 32), 0);
    EXPECT_EQ(across.At(32, 36), 0);
    // A longer radius reaches further; a small sample count leaves gaps between the copies.
    const Pic longer = Run(kDirBlur, card, 0.0f, {{"_direction", 90.0f}, {"_radius", 40.0f}, {"_samples", 200.0f}});
    EXPECT_GT(longer.At(32, 40), 0);
    const Pic sparse = Run(kDirBlur, card, 0.0f, {{"_direction", 90.0f}, {"_radius", 40.0f}, {"_samples", 3.0f}});
    EXPECT_GT(MaxDiff(longer.px, sparse.px), 40);
    int lit = 0;
    for (int y = 0; y < kSize; ++y) lit += sparse.At(32, y) > 0;
    EXPECT_LE(lit, 6) << "three copies of the dot";
}

TEST_F(GlitchAndDirBlurTest, APropSavedWithTheEarlierKeysOpensWithItsValues) {
    // The assets as earlier versions had them: "_angle" and "_length" for the blur, "_length" and
    // "_rate" for the glitch, and neither "_samples" nor "_width".
    struct Case {
        const char* path;
        const char* earlier;
        std::vector<std::pair<const char*, float>> stored;
        std::vector<std::pair<const char*, float>> now; // as a new prop sets them
    };
    const Case cases[] = {
        {kDirBlur,
         R"({"Shader":"Quorvel/Effects/_DirectionalBlur","Params":[{"Name":"_angle","Type":0,"Float":0,"FloatMax":360},
            {"Name":"_length","Type":0,"Float":20,"FloatMax":200}]})",
         {{"_angle", 90.0f}, {"_length", 30.0f}},
         {{"_direction", 90.0f}, {"_radius", 30.0f}, {"_samples", 25.0f}}},
        {kGlitch,
         R"({"Shader":"Quorvel/Effects/_GlitchLine","Params":[{"Name":"_amount","Type":0,"Float":0.5,"FloatMax":1},
            {"Name":"_length","Type":0,"Float":0.3,"FloatMax":1},{"Name":"_rate","Type":0,"Float":12,"FloatMax":60}]})",
         {{"_amount", 1.0f}, {"_length", 0.6f}, {"_rate", 5.0f}},
         {{"_amount", 1.0f}, {"_offset", 0.6f}, {"_speed", 5.0f}, {"_width", 0.0f}}},
    };
    const Pic card = Stripes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string text;
        {
            TempAssets tmp;
            tmp.Asset(c.path, c.earlier);
            DataEffect earlier(c.path, nullptr);
            for (auto& [k, v] : c.stored) SetValue(earlier, k, v);
            text = Engine::Serial::Serialize(earlier);
        }
        Quorvel::AE::EffectAssets::ClearCache();
        std::string error;
        auto old = Engine::Serial::Deserialize<DataEffect>(text, &error);
        ASSERT_NE(old, nullptr) << error;
        auto layer = Fill(root, {0, 0, 0, 1}, "Old");
        layer->CCurTime = 1.3f;
        old->OnFixRef(layer.get());
        EXPECT_EQ(old->Params.size(), c.stored.size()) << "nothing added to the stored prop";
        for (auto& [k, v] : c.now)
            if (auto p = old->Params.get(k)) {
                EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<Quorvel::Data::PFloat>(*p)->Eval(), v) << k;
            }
        // It draws as a new prop with the same settings does.
        EXPECT_EQ(MaxDiff(RunEffect(old, card).px, Run(c.path, card, 1.3f, c.now).px), 0);
    }
}
