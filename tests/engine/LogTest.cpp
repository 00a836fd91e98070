/*
 * Checks that log listeners hear messages from several threads until they are removed, that a
 * repeated pending notice is logged once, and that float-to-int conversion saturates and rounds as
 * expected.
 */
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;

TEST(Log, ListenersSeeEveryMessageFromAnyThread) {
    // Atomic because four threads log at the same time and the listener may run on each of them.
    std::atomic<int> count{0};
    int id = Log::AddListener([&](LogType, std::string_view m, std::string_view) {
        if (m.starts_with("thread-msg")) ++count;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) Log::Info("thread-msg");
        });
    for (auto& t : threads) t.join();
    Log::RemoveListener(id);
    // Must not be counted: the total stays at 4 * 100 = 400.
    Log::Info("thread-msg after removal");
    EXPECT_EQ(count.load(), 400);
}

TEST(Log, OnceLogsATextOnlyOnce) {
    std::vector<std::string> seen;
    int id = Log::AddListener([&](LogType, std::string_view m, std::string_view) { seen.emplace_back(m); });
    QV_PENDING("unit-test facility");
    QV_PENDING("unit-test facility");
    Log::RemoveListener(id);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "pending: unit-test facility");
}

TEST(Numbers, SaturatingConversion) {
    struct Case {
        float in;
        int out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // NaN has no nearest integer and gives 0; 3e9 lies above INT32_MAX, 2147483647, and is clamped
    // to it.
    for (Case c : {Case{1.9f, 1}, {-1.9f, -1}, {NAN, 0}, {inf, INT32_MAX}, {-inf, INT32_MIN}, {3e9f, INT32_MAX}})
        EXPECT_EQ(SaturateToInt(c.in), c.out) << c.in;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundToInt(3.5f), 4);
    EXPECT_EQ(RoundToInt(-2.5f), -2);
}
