/*
 * Checks the frame arithmetic, the time window test and the trimming of layer time lines, and then
 * the record itself. Frame counts come from rounding time * fps, and snapping turns the rounded
 * count back into seconds. The trims change a record in place and keep End equal to Duration.
 * Expected values sit close to rounding ties and limits on purpose, so a small change in the
 * arithmetic shows up here.
 */
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/TimeMath.h"

#include <gtest/gtest.h>

using namespace Quorvel::Logic;
using Quorvel::Data::DataTimeLine;

// Ties go to the even frame: 1.5 and 2.5 both give 2, and 3.5 gives 4. Rounding halves up would
// turn the 2.5 case into 3.
TEST(TimeMath, FramesRoundHalfToEvenOnTheFloatProduct) {
    struct Case {
        float time, fps;
        long long frames;
    };
    const Case cases[] = {
        {10.0f, 30.0f, 300},      {0.0625f, 24.0f, 2}, // 1.5 frames
        {2.5f / 30.0f, 30.0f, 2},                      // 2.5 frames rounds to even
        {3.5f / 30.0f, 30.0f, 4}, {0.05f, 30.0f, 2},   // 1.5000000x frames in float
        {-1.0f, 30.0f, -30},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeMath::TimeToFrame(c.time, c.fps), c.frames) << c.time << "s @" << c.fps;
}

// 0.0833 * 30 is 2.499, so it snaps to frame 2, or 2 / 30 s. The comparison is exact, so the way
// the result is divided matters too.
TEST(TimeMath, SnapToFPS) {
    struct Case {
        float time;
        float snapped;
    };
    const Case cases[] = {
        {0.05f, 2.0f / 30.0f},
        {0.0833f, 2.0f / 30.0f},
        {2.5f / 30.0f, 2.0f / 30.0f},
        {1.0f, 1.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeMath::SnapToFPS(c.time, 30.0f), c.snapped) << c.time;
}

// Times on the limit count as inside. In float, 1.9999 - 2 is not exactly -0.0001, so even
// reordering the comparison can flip these cases.
TEST(TimeMath, WindowToleranceIsOneTenThousandthEachSide) {
    // Layer at Pos 2 with End 5: local times are world - 2.
    const float pos = 2.0f, end = 5.0f;
    EXPECT_TRUE(TimeMath::InWorldWindow(1.9999f, pos, end));
    EXPECT_TRUE(TimeMath::InWorldWindow(7.0001f, pos, end));
    EXPECT_FALSE(TimeMath::InWorldWindow(1.9998f, pos, end));
    EXPECT_FALSE(TimeMath::InWorldWindow(7.0002f, pos, end));
    EXPECT_TRUE(TimeMath::InWindow(-0.0001f, end));
    EXPECT_TRUE(TimeMath::InWindow(5.0001f, end));
    EXPECT_FALSE(TimeMath::InWindow(-0.0002f, end));
    EXPECT_FALSE(TimeMath::InWindow(5.0002f, end));
}

// p is a fraction of the duration. Left by 0.5 of 4 s moves Pos from 1 to 3 and leaves 2 s. Right
// by -2 of 4000 s asks for 12000 s and is held at 7200.
TEST(TimeMath, Trims) {
    struct Case {
        const char* what;
        bool left;
        float p, pos, duration;
        float wantPos, wantDuration;
    };
    const Case cases[] = {
        {"left half", true, 0.5f, 1.0f, 4.0f, 3.0f, 2.0f},
        {"left outwards stops at 0", true, -1.0f, 1.0f, 4.0f, 0.0f, 5.0f},
        {"left all keeps three frames", true, 1.0f, 0.0f, 1.0f, 1.0f, 0.1f},
        {"right all keeps three frames", false, 1.0f, 5.0f, 4.0f, 5.0f, 3.0f / 30.0f},
        {"right outwards caps at max time", false, -2.0f, 0.0f, 4000.0f, 0.0f, 7200.0f},
    };
    for (const auto& c : cases) {
        DataTimeLine r;
        r.Pos = c.pos;
        r.Duration = c.duration;
        r.End = c.duration;
        // A Start other than 0 makes the difference visible: a left trim resets it, a right trim
        // leaves it alone.
        r.Start = 0.25f;
        if (c.left) TimeMath::TrimLeft(r, c.p, 30.0f);
        else TimeMath::TrimRight(r, c.p, 30.0f);
        EXPECT_FLOAT_EQ(r.Pos, c.wantPos) << c.what;
        EXPECT_FLOAT_EQ(r.Duration, c.wantDuration) << c.what;
        EXPECT_EQ(r.End, r.Duration) << c.what;
        EXPECT_EQ(r.Start, c.left ? 0.0f : 0.25f) << c.what;
    }
}

TEST(DataTimeLine, NewRecordCloneAndAssign) {
    DataTimeLine r;
    // The values stand for Pos, Start, End, Duration, Stretch and Trimed, in that order.
    EXPECT_EQ(r, (DataTimeLine{0, 0, 10, 10, 1, false}));
    r.Pos = 1.5f;
    r.Trimed = true;
    r.Stretch = 2.0f;
    auto copy = r.Clone();
    EXPECT_EQ(*copy, r);
    DataTimeLine other;
    copy->Start = 3.0f;
    copy->AssignTo(other);
    EXPECT_EQ(other, *copy);
}
