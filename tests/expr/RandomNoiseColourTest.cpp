// The seeded generator, the noise field and the colour conversion, alone and through scripts.
#include "ExprFixture.h"

#include "model/params/expr/ColorConversion.h"
#include "model/params/expr/OpenSimplexNoise.h"
#include "model/params/expr/SeededRandom.h"

#include <cmath>
#include <set>

using namespace QvTest;

namespace {
class RandomExprTest : public ExprTest {};
} // namespace

TEST(SeededRandom, EqualSeedsGiveEqualSequencesAndStateRestores) {
    SeededRandom a(42), b(42), c(43);
    std::vector<uint32_t> sa, sc;
    for (int i = 0; i < 8; ++i) {
        sa.push_back(a.NextUInt());
        EXPECT_EQ(sa.back(), b.NextUInt());
        sc.push_back(c.NextUInt());
    }
    EXPECT_NE(sa, sc);

    // The state is taken after eight draws, so restoring it must lead back to that point of the
    // sequence and not to the seed. Two draws follow before the restore, and the first of them has
    // to come out again.
    SeededRandom::State saved = a.GetState();
    float first = a.Value01();
    a.Value01();
    a.SetState(saved);
    EXPECT_EQ(a.Value01(), first);
}

TEST(SeededRandom, DrawsStayInTheirClosedRange) {
    SeededRandom r(7);
    // The limits start crossed, so the first draw sets both: 0.4 gives lo = hi = 0.4, and later
    // draws can only widen them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = r.Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        float u = r.Value01();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // A constant would also stay in range, so the spread is checked too. With 20000 even draws the
    // chance that none falls below 0.001 is 0.999^20000, about 2e-9, and the fixed seed makes the
    // outcome repeatable.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_FLOAT_EQ(r.Range(5.0f, 5.0f), 5.0f);
}

TEST(OpenSimplexNoise, SmoothBoundedAndFixedPerSeed) {
    OpenSimplexNoise n(1234), same(1234), other(99);
    double lo2 = 0, hi2 = 0, lo3 = 0, hi3 = 0;
    int differs = 0;
    for (int i = 0; i < 4000; ++i) {
        double x = i * 0.173 - 300, y = i * 0.291 + 17, z = i * -0.057;
        double v2 = n.Eval(x, y), v3 = n.Eval(x, y, z);
        ASSERT_EQ(v2, same.Eval(x, y));
        ASSERT_EQ(v3, same.Eval(x, y, z));
        ASSERT_LE(std::fabs(v2), 1.0);
        ASSERT_LE(std::fabs(v3), 1.0);
        // A small step moves the value a little: no seams between lattice cells.
        ASSERT_LT(std::fabs(n.Eval(x + 1e-4, y) - v2), 0.01);
        ASSERT_LT(std::fabs(n.Eval(x, y, z + 1e-4) - v3), 0.01);
        lo2 = std::min(lo2, v2), hi2 = std::max(hi2, v2), lo3 = std::min(lo3, v3), hi3 = std::max(hi3, v3);
        if (std::fabs(other.Eval(x, y) - v2) > 1e-6) ++differs;
    }
    // The values use most of the range.
    EXPECT_LT(lo2, -0.5);
    EXPECT_GT(hi2, 0.5);
    EXPECT_LT(lo3, -0.5);
    EXPECT_GT(hi3, 0.5);
    // Two fields can agree at single points, so up to 999 of the 4000 samples may coincide.
    EXPECT_GT(differs, 3000);
    // Non-finite input gives 0, not a value that spreads through the parameter.
    EXPECT_EQ(n.Eval(std::nan(""), 1.0), 0.0);
    EXPECT_EQ(n.Eval(1.0, INFINITY, 2.0), 0.0);
}

// Hue is counted in turns from 0 to 1: yellow, at 60 of 360 degrees, is 1/6. For (0.2, 0.4, 0.4)
// the value is the largest channel, 0.4, the saturation (0.4 - 0.2) / 0.4 = 0.5 and the hue half a
// turn. Greys and black must give hue and saturation 0 instead of dividing by zero.
TEST(ColorConversion, RgbHsvRoundTripsAndKnownValues) {
    struct Case {
        Rgb rgb;
        Hsv hsv;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 1}},        {{0, 1, 0}, {1.0f / 3, 1, 1}},      {{0, 0, 1}, {2.0f / 3, 1, 1}},
        {{1, 1, 0}, {1.0f / 6, 1, 1}}, {{1, 0, 1}, {5.0f / 6, 1, 1}},      {{0.2f, 0.4f, 0.4f}, {0.5f, 0.5f, 0.4f}},
        {{0, 0, 0}, {0, 0, 0}},        {{0.3f, 0.3f, 0.3f}, {0, 0, 0.3f}},
    };
    for (const Case& c : cases) {
        Hsv h = RgbToHsv(c.rgb);
        EXPECT_NEAR(h.h, c.hsv.h, 1e-6);
        EXPECT_NEAR(h.s, c.hsv.s, 1e-6);
        EXPECT_NEAR(h.v, c.hsv.v, 1e-6);
        EXPECT_GE(h.h, 0.0f);
        // The range is half-open, so red has the single hue 0, and magenta must come out as 5/6,
        // not as -1/6.
        EXPECT_LT(h.h, 1.0f);
        Rgb back = HsvToRgb(h);
        EXPECT_NEAR(back.r, c.rgb.r, 1e-6);
        EXPECT_NEAR(back.g, c.rgb.g, 1e-6);
        EXPECT_NEAR(back.b, c.rgb.b, 1e-6);
    }
    // Hue wraps; values above 1 are not limited.
    Rgb wrapped = HsvToRgb({1.0f + 1.0f / 3, 1, 1});
    EXPECT_NEAR(wrapped.g, 1, 1e-5);
    EXPECT_NEAR(wrapped.r, 0, 1e-5);
    EXPECT_FLOAT_EQ(HsvToRgb({0, 0, 3}).b, 3);
}

TEST_F(RandomExprTest, RandomFollowsTheMillisecondOfLayerTime) {
    auto p = Number();
    double a = Val(*p, "_val = random", 1.0f).ToDouble();
    double again = Val(*p, "_val = random", 1.0f).ToDouble();
    // 1.0 s is millisecond 1000, while 1.0015 s lies beyond 1001 whether the fraction is cut or
    // rounded, so the draw has to change.
    double later = Val(*p, "_val = random", 1.0015f).ToDouble();
    EXPECT_EQ(a, again);
    EXPECT_NE(a, later);
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 1);
    // Trimmed time counts: the same trimmed time on a trimmed layer gives the same value.
    layer->Start = 2;
    EXPECT_EQ(Val(*p, "_val = random", 3.0f).ToDouble(), a);
}

TEST_F(RandomExprTest, RandomFormsDrawWithinTheirRanges) {
    // A list as the only argument gives each element its own maximum, counted from 0. With two
    // lists the minimum sets the length: [0, 10] against [1, 11, 50] gives two elements and leaves
    // 50 unused.
    struct Case {
        const char* text;
        std::vector<std::pair<double, double>> ranges; // one per expected element
        bool list;
    } cases[] = {
        {"_val = random(5)", {{0, 5}}, false},
        {"_val = random(2, 3)", {{2, 3}}, false},
        {"_val = random([1, 10])", {{0, 1}, {0, 10}}, true},
        {"_val = random([0, 10], [1, 11, 50])", {{0, 1}, {10, 11}}, true},
        {"_val = random([1, 2], [3])", {{0, 0}}, false}, // max too short: one draw, lists count as 0
        {"_val = random(null, 4)", {{0, 4}}, false},     // a max without a min
        {"_val = random([1, 2], 6)", {{0, 6}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (float t : {0.0f, 0.25f, 3.5f}) {
            MiniScript::Value v = Val(c.text, t);
            EXPECT_EQ(Error(), "");
            ASSERT_EQ(v.IsList(), c.list);
            std::vector<double> got;
            if (v.IsList())
                for (auto& item : v.Items()) got.push_back(item.ToDouble());
            else got.push_back(v.ToDouble());
            ASSERT_EQ(got.size(), c.ranges.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_GE(got[i], c.ranges[i].first);
                EXPECT_LE(got[i], c.ranges[i].second);
            }
        }
    }
}

TEST_F(RandomExprTest, SeedRandomReachesEveryLaterExpressionAndTimelessHoldsStill) {
    auto a = Number(), b = Number();
    double before = Val(*b, "_val = random", 2.0f).ToDouble();
    // The call runs on a but is observed through b, because the offset and the timeless flag are
    // static members shared between expressions. The second argument, 1, turns the flag on.
    Val(*a, "_val = seedRandom(7, 1)", 0.0f);
    EXPECT_EQ(QVIntrinsics::randomSeedOffset_, 7);
    EXPECT_TRUE(QVIntrinsics::randomTimeLess_);
    std::set<double> seen;
    for (float t : {0.0f, 1.0f, 2.0f, 7.5f}) seen.insert(Val(*b, "_val = random", t).ToDouble());
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_NE(*seen.begin(), before);
    // A random call leaves the shared generator where it was.
    SeededRandom::State s = SeededRandom::Shared().GetState();
    Val(*b, "_val = random([1, 2, 3])", 1.0f);
    EXPECT_EQ(SeededRandom::Shared().GetState(), s);
}

// A number serves as both x and y, so 0.5 equals [0.5, 0.5]. Lists of one or four elements use
// their first element twice: in [0.5, 9, 9, 9] the nines have no effect. Three elements bring in
// z, and a missing argument means the origin.
TEST_F(RandomExprTest, NoiseArgumentForms) {
    double n05 = Val("_val = noise(0.5)").ToDouble();
    EXPECT_EQ(Val("_val = noise(0.5)").ToDouble(), n05); // the field stays within one run
    EXPECT_EQ(Val("_val = noise([0.5, 0.5])").ToDouble(), n05);
    EXPECT_EQ(Val("_val = noise([0.5])").ToDouble(), n05);
    EXPECT_EQ(Val("_val = noise([0.5, 9, 9, 9])").ToDouble(), n05);
    double n3 = Val("_val = noise([0.5, 0.25, 2])").ToDouble();
    EXPECT_LE(std::fabs(n3), 1.0);
    EXPECT_NE(n3, n05);
    EXPECT_EQ(Val("_val = noise").ToDouble(), Val("_val = noise([0, 0])").ToDouble());
}
