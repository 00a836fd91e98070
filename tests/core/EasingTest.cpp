#include "core/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

using Quorvel::Easing;
using Quorvel::EEasing;
using Quorvel::EInterpolation;

namespace {
float Get(int kind, int dir, float t, float s = 2.0f, float e = 10.0f, float px = 0.25f, float py = 0.0f) {
    return Easing::Get(s, e, t, static_cast<EInterpolation>(kind), static_cast<EEasing>(dir), px, py);
}
} // namespace

TEST(Easing, EveryCurveRunsFromStartToEnd) {
    for (int kind = 1; kind <= 10; ++kind) {
        for (int dir = 0; dir <= 2; ++dir) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " dir " << dir);
            // Exponential and Bounce only come near their ends.
            const float tol = (kind == 6) ? 0.01f : (kind == 9 ? 1.1f : 1e-5f);
            EXPECT_NEAR(Get(kind, dir, 0.0f), 2.0f, tol);
            EXPECT_NEAR(Get(kind, dir, 1.0f), 10.0f, tol);
            // InOut: both branches meet at the middle (circular is steep there; elastic's
            // phase makes its two halves meet only for some parameters).
            if (dir == 2 && kind != 7 && kind != 10) {
                EXPECT_NEAR(Get(kind, dir, 0.5f - 1e-4f), Get(kind, dir, 0.5f), 0.01f);
            }
            EXPECT_EQ(Get(kind, dir, 0.37f, 4.0f, 4.0f), 4.0f) << "start equal to end";
        }
    }
}

TEST(Easing, KnownValues) {
    struct Case {
        int kind, dir;
        float t, expected;
    };
    const Case cases[] = {
        {2, 0, 0.5f, 2.0f + 8.0f * 0.25f},                                // quadratic in
        {3, 1, 0.5f, 2.0f + 8.0f * 0.875f},                               // cubic out
        {1, 2, 0.5f, 6.0f},                                               // sine in-out passes the middle
        {4, 2, 0.25f, 2.0f + 4.0f * 0.0625f},                             // quartic in-out, first half
        {8, 0, 0.5f, 2.0f + 8.0f * 0.25f * (2.70158f * 0.5f - 1.70158f)}, // back in dips below start
        {6, 1, 0.1f, 2.0f + 8.0f * 0.5f},                                 // exponential out: 2^-1
        {7, 0, 0.6f, 2.0f - 8.0f * (0.8f - 1.0f)},                        // circular in
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Get(c.kind, c.dir, c.t), c.expected, 1e-5f) << c.kind << "/" << c.dir << " t=" << c.t;
}

TEST(Easing, LinearReturnsProgressItself) {
    EXPECT_EQ(Easing::Get(5.0f, 9.0f, 0.5f, EInterpolation::Linear, EEasing::Out, 0.25f, 0.0f), 0.5f);
    EXPECT_EQ(Easing::Get(5.0f, 9.0f, 1.7f, EInterpolation::Linear, EEasing::In, 0.25f, 0.0f), 1.7f);
}

TEST(Easing, BounceIsDampedCosineStoppingShortOfEnd) {
    const float shortBy = 8.0f * std::exp(-2.0f) * std::fabs(std::cos(10.9375f));
    EXPECT_NEAR(Get(9, 1, 1.0f), 10.0f - shortBy, 1e-4f);
    EXPECT_NEAR(Get(9, 2, 1.0f), 10.0f - shortBy / 2.0f, 1e-4f);
    EXPECT_EQ(Get(9, 1, 0.0f), 2.0f);
    // Frequency and decay shape it: a higher decay lands closer to the end.
    EXPECT_LT(std::fabs(Get(9, 1, 1.0f, 2, 10, 0.25f, 1.0f) - 10.0f), shortBy);
}

TEST(Easing, ElasticHitsEndsExactlyAndOscillates) {
    for (float py : {0.0f, 0.5f}) {
        EXPECT_EQ(Get(10, 0, 1.0f, 2, 10, 0.6f, py), 10.0f);
        EXPECT_EQ(Get(10, 1, 0.0f, 2, 10, 0.6f, py), 2.0f);
        EXPECT_EQ(Get(10, 2, 1.0f, 2, 10, 0.6f, py), 10.0f);
    }
    // Out overshoots the end at some point shortly after the start.
    bool overshoot = false;
    for (float t = 0.01f; t < 0.5f; t += 0.01f) overshoot |= Get(10, 1, t) > 10.0f;
    EXPECT_TRUE(overshoot);
    // At exactly t = 0.5 InOut takes its second half: end + c/2 * sin(-0.075 pi F / 0.3).
    EXPECT_NEAR(Get(10, 2, 0.5f), 10.0f + 4.0f * std::sin(-0.075f * 3.14159274f * 2.5f / 0.3f), 1e-5f);
    // Out limits the frequency to px = 1; In does not.
    EXPECT_EQ(Get(10, 1, 0.3f, 2, 10, 1.0f), Get(10, 1, 0.3f, 2, 10, 3.0f));
    EXPECT_NE(Get(10, 0, 0.7f, 2, 10, 1.0f), Get(10, 0, 0.7f, 2, 10, 3.0f));
}

TEST(Easing, OutOfRangeInputs) {
    EXPECT_EQ(Get(3, 7, 0.3f), Get(3, 2, 0.3f)) << "unknown direction acts as InOut";
    EXPECT_EQ(Get(11, 0, 0.3f), Get(10, 2, 0.3f)) << "unknown kind acts as Elastic InOut";
    EXPECT_TRUE(std::isnan(Get(7, 0, 1.5f))) << "circular is not defined past 1";
    EXPECT_NEAR(Get(2, 0, 2.0f), 2.0f + 8.0f * 4.0f, 1e-4f) << "t is extrapolated, not clamped";
}
