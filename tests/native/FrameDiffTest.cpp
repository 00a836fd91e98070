/*
 * Checks the native picture difference: the mean over all bytes of two RGB pictures, the same in
 * either order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "media/native/QVNative.h"

TEST(FrameDiff, MeanAbsoluteDifferenceOnTheByteScale) {
    const int w = 33, h = 17; // odd sizes: no assumption of alignment
    const size_t n = size_t(w) * h * 3;
    std::vector<uint8_t> black(n, 0), white(n, 255), grey(n, 100), mixed(n, 0);
    for (size_t i = 0; i < n; i += 3) mixed[i] = 90; // only red differs by 90: a third of the bytes
    EXPECT_FLOAT_EQ(qv_get_diff(grey.data(), grey.data(), w, h), 0.0f);
    EXPECT_FLOAT_EQ(qv_get_diff(black.data(), white.data(), w, h), 255.0f);
    EXPECT_FLOAT_EQ(qv_get_diff(white.data(), black.data(), w, h), 255.0f);
    EXPECT_FLOAT_EQ(qv_get_diff(grey.data(), black.data(), w, h), 100.0f);
    // Red differs by 90, green and blue by 0, so the mean is 90 / 3 = 30.
    EXPECT_FLOAT_EQ(qv_get_diff(mixed.data(), black.data(), w, h), 30.0f);
    // A real difference lies between 0 and 255, so -1 can only mean unusable input.
    EXPECT_FLOAT_EQ(qv_get_diff(nullptr, black.data(), w, h), -1.0f);
    EXPECT_FLOAT_EQ(qv_get_diff(black.data(), white.data(), 0, h), -1.0f);
}
