#include "core/StringTable/StringTable.h"
#include "core/NPoint2.h"
#include "core/Util.h"
#include "engine/serial/Serializer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quorvel;

namespace {
struct TimeCodes : ::testing::Test {
    StringTable table{ELanguage::English}; // "_minute" is "m", "_second" is "s"
};
} // namespace

TEST_F(TimeCodes, Time2Str) {
    struct Case {
        float time;
        bool fps;
        float rate;
        const char* out;
    };
    const Case cases[] = {
        {60.0f, false, 30, "60s"}, // 60 itself stays as seconds
        {61.0f, false, 30, "1m1s"},        {3600.0f, false, 30, "60m0s"},       {3660.0f, false, 30, "1:01:00"},
        {-5.0f, false, 30, "0s"},          {2.52f, true, 25, "0:00:02:13"},     // 63 frames
        {3725.5f, true, 30, "1:02:05:15"}, {10.0f, true, 29.97f, "0:00:10:00"}, // the frame rate counts as 30
    };
    for (const Case& c : cases) EXPECT_EQ(Util::Time2Str(c.time, c.fps, c.rate), c.out) << c.time;
    EXPECT_EQ(Util::Time2Str(61.0f, false), "1m1s") << "without a project the frame rate is 30";
}

TEST_F(TimeCodes, Time2Strf) {
    struct Case {
        float time;
        bool fps;
        const char* out;
    };
    const Case cases[] = {
        {12.34f, false, "12.3s"},      {75.5f, false, "1m15.5s"}, {75.5f, true, "0:01:15:15"},
        {3700.25f, false, "1:1:40.3"}, {0.0f, false, "0.0s"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::Time2Strf(c.time, c.fps, 30.0f), c.out) << c.time;
}

TEST(Util, Str2Time) {
    struct Case {
        const char* text;
        float seconds;
    };
    const Case cases[] = {
        {"0:01:02:15", 62.5f}, {"1:00:00:00", 3600.0f}, {"00:00:00:03", 0.1f},
        {"0:01:02", -1.0f},    {"0:01:02:15:1", -1.0f}, {"000:01:02:15", -1.0f},
        {"0:a:02:15", -1.0f},  {"0::02:15", -1.0f},     {"", -1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Util::Str2Time(c.text, 30.0f), c.seconds) << c.text;
}

TEST(Util, Duration2Str) {
    EXPECT_EQ(Util::Duration2Str(12.34f), "12.3s");
    EXPECT_EQ(Util::Duration2Str(59.99f), "60.0s");
    EXPECT_EQ(Util::Duration2Str(90.0f), "1.5min");
}

TEST(Util, VectorsAndBezier) {
    const glm::vec2 polar = Util::Coord2Polar({0.0f, 2.0f});
    EXPECT_FLOAT_EQ(polar.x, 2.0f);
    EXPECT_FLOAT_EQ(polar.y, 3.14159265f / 2.0f);
    const glm::vec2 back = Util::Polar2Coord(polar);
    EXPECT_NEAR(back.x, 0.0f, 1e-6f);
    EXPECT_NEAR(back.y, 2.0f, 1e-6f);
    const glm::vec2 r = Util::Rotate({1.0f, 0.0f}, 3.14159265f / 2.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    EXPECT_EQ(Util::Scale({2.0f, 3.0f}, {0.5f, -1.0f}), glm::vec2(1.0f, -3.0f));

    const glm::vec2 a1(0, 0), c1(0, 1), a2(3, 0), c2(3, 1); // second anchor before its control point
    EXPECT_EQ(Util::GetBezierPoint(a1, c1, a2, c2, 0.0f), a1);
    EXPECT_EQ(Util::GetBezierPoint(a1, c1, a2, c2, 1.0f), a2);
    glm::vec2 mid;
    Util::GetBezierPoint(a1, c1, a2, c2, 0.5f, mid);
    EXPECT_FLOAT_EQ(mid.x, 1.5f);
    EXPECT_FLOAT_EQ(mid.y, 0.75f);
}

TEST(Util, OctavePerlinScale) {
    EXPECT_FLOAT_EQ(Util::OctavePerlin(0.3f, 0.7f, 1.0f, 2.0f, 0, 0.5f), -1.0f) << "zero octaves give -0.5 amp";
    // At lattice points Perlin noise is its middle value, so one octave gives exactly 0.
    EXPECT_FLOAT_EQ(Util::PerlinNoise(3.0f, 4.0f), 0.5f);
    EXPECT_FLOAT_EQ(Util::OctavePerlin(3.0f, 4.0f, 1.0f, 2.0f, 1, 0.5f), 0.0f);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 400; ++i) {
        const float n = Util::PerlinNoise(i * 0.137f, i * 0.291f - 7.0f);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GT(hi - lo, 0.4f) << "the noise varies";
    // The result scales with the amplitude left after the last octave: amp * mult^octaves.
    const float a = Util::OctavePerlin(0.4f, 0.9f, 1.0f, 1.0f, 3, 0.5f);
    const float b = Util::OctavePerlin(0.4f, 0.9f, 1.0f, 4.0f, 3, 0.5f);
    EXPECT_NEAR(b, 4.0f * a, 1e-5f);
}

TEST(NPoint2, StoredAsXAndY) {
    const NPoint2 p(0.25f, 0.7f);
    const std::string json = Engine::Serial::Serialize(p);
    EXPECT_EQ(json, R"({"$id":"1","X":0.25,"Y":0.7})");
    auto back = Engine::Serial::Deserialize<NPoint2>(R"({"Y":0.1,"X":0.9,"Z":3})");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, NPoint2(0.9f, 0.1f));
    EXPECT_EQ(NPoint2(), NPoint2(0.0f, 0.0f));
}
