// The time axis arithmetic every time panel shares: zoom limits, ruler segments and labels,
// ticks, bookmark reach, status sampling, key jumps and the snap order.
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "support/ProjectTree.h"
#include "ui/timeline/TimeAxis.h"

#include <gtest/gtest.h>

namespace TA = Quorvel::UI::TimeAxis;
using Quorvel::Config;
using Quorvel::EOrientation;
using Quorvel::ProjectConfig;

namespace {

class TimeAxisTest : public ::testing::Test {
protected:
    void SetUp() override {
        QvTest::ProjectTree::Open();
        Config::Instance().SetOrientation(EOrientation::Landscape);
        ASSERT_FLOAT_EQ(ProjectConfig::Instance().FPS(), 30.0f);
    }
    void TearDown() override {
        Config::Instance().SetOrientation(EOrientation::Landscape);
        QvTest::ProjectTree::Close();
    }
};

TEST_F(TimeAxisTest, SegmentsRoundHalfToEvenInSinglePrecision) {
    struct Case {
        float zoom;
        int ori, segments;
    } cases[] = {{1.0f, 20, 20}, {1.125f, 20, 22}, {1.175f, 20, 24}, {1.0f, 10, 10}, {3.0f, 20, 60}, {0.01f, 20, 1}};
    for (const Case& c : cases) EXPECT_EQ(TA::Segments(c.zoom, c.ori), c.segments) << c.zoom;
}

TEST_F(TimeAxisTest, ZoomIsClampedToOneFirstThenToOneTickPerFrame) {
    EXPECT_EQ(TA::Seg(), 20);
    EXPECT_FLOAT_EQ(TA::MaxScale(2.0f), 3.0f); // 30 fps x 2 s / 20
    EXPECT_FLOAT_EQ(TA::ClampZoom(0.5f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(TA::ClampZoom(40.0f, 2.0f), 3.0f);
    EXPECT_TRUE(TA::AtMaxZoom(3.0f, 2.0f));
    EXPECT_FALSE(TA::AtMaxZoom(2.9f, 2.0f));
    // A node shorter than 20 frames has a maximum below 1: a wheel step reaching 1 gives it.
    EXPECT_FLOAT_EQ(TA::ClampZoom(1.2f, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(TA::ClampZoom(0.9f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(TA::ClampZoom(std::nanf(""), 10.0f), 1.0f);
    Config::Instance().SetOrientation(EOrientation::Portrait);
    EXPECT_EQ(TA::Seg(), 10);
    EXPECT_FLOAT_EQ(TA::MaxScale(2.0f), 6.0f);
}

TEST_F(TimeAxisTest, TickLabelsReadHoursMinutesSecondsFrames) {
    struct Case {
        float t;
        const char* label;
    } cases[] = {{0.0f, "0:00:00:00"},  {3725.5f, "1:02:05:15"},      {0.1f, "0:00:00:03"},
                 {60.0f, "0:01:00:00"}, {5.0f / 30.0f, "0:00:00:05"}, {-0.5f, "-"}};
    for (const Case& c : cases) EXPECT_EQ(TA::TickLabel(c.t, 30.0f), c.label) << c.t;
}

TEST_F(TimeAxisTest, NearestTickGoesToTheLaterOneOnATie) {
    EXPECT_EQ(TA::NearestTick(2.5f, 10), 3);
    EXPECT_EQ(TA::NearestTick(2.49f, 10), 2);
    EXPECT_EQ(TA::NearestTick(-3.0f, 10), 0);
    EXPECT_EQ(TA::NearestTick(12.0f, 10), 10);
}

TEST_F(TimeAxisTest, BookmarkReachIsAFractionOfTheShownDurationAndAtLeastAFrame) {
    EXPECT_NEAR(TA::BookmarkTolerance(10.0f, 1.0f, 30.0f), 0.1f, 1e-6f);
    EXPECT_NEAR(TA::BookmarkTolerance(10.0f, 20.0f, 30.0f), 1.0f / 30.0f, 1e-6f);
}

TEST_F(TimeAxisTest, StatusStripPaintsAtMost128Pixels) {
    TA::StatusSpan wide = TA::StatusCells(0.0f, 1.0f, 301);
    EXPECT_EQ(wide.first, 0);
    EXPECT_EQ(wide.last, 300);
    EXPECT_EQ(wide.width, 128);
    EXPECT_NEAR(wide.scale, 300.0f / 128.0f, 1e-5f);
    TA::StatusSpan narrow = TA::StatusCells(0.0f, 1.0f, 41);
    EXPECT_EQ(narrow.width, 40);
    EXPECT_FLOAT_EQ(narrow.scale, 1.0f);
    EXPECT_EQ(TA::StatusCells(0.5f, 0.5f, 3).width, 0) << "no whole cell: nothing painted";
    EXPECT_EQ(TA::StatusCells(0.0f, 1.0f, 0).width, 0);
}

TEST_F(TimeAxisTest, KeyJumpsSkipNearDuplicatesAndStopAtTheEnds) {
    const std::vector<float> keys = {1.0f, 1.0005f, 2.0f, 3.0f};
    struct Case {
        float c;
        bool next;
        int pick;
    } cases[] = {
        {1.0005f + 0.0005f, false, 1}, // 0.0005 s after a key: that key
        {2.0f, false, 1},              // on a key: the previous one more than 0.001 s away
        {1.0f, true, 2},               // on a key: skips the one within 0.001 s
        {0.5f, false, -1},             // before the first candidate: nothing
        {3.0f, true, -1},              // on the last: nothing
        {2.5f, true, 3},
        {2.5f, false, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(TA::PickJump(keys, c.c, c.next), c.pick) << c.c << " " << c.next;
    EXPECT_EQ(TA::PickJump({}, 1.0f, true), -1);
}

TEST_F(TimeAxisTest, SnapTriesThePlayHeadThenEachNeighbourStartBeforeItsEnd) {
    const std::vector<TA::SnapEdges> n = {{5.0f, 9.0f}, {9.2f, 12.0f}};
    float line = -1.0f;
    // The play head wins over a nearer neighbour edge.
    float tar = 8.8f;
    EXPECT_TRUE(TA::Snap(tar, 0.0f, 0.6f, 8.5f, n, &line));
    EXPECT_FLOAT_EQ(tar, 8.5f);
    EXPECT_FLOAT_EQ(line, 8.5f);
    // The first neighbour in list order wins, its start before its end.
    tar = 9.1f;
    EXPECT_TRUE(TA::Snap(tar, 0.0f, 0.6f, std::nullopt, n, &line));
    EXPECT_FLOAT_EQ(tar, 9.0f);
    // The edge offset: a clip whose end (tar + 2) reaches a start.
    tar = 2.7f;
    EXPECT_TRUE(TA::Snap(tar, 2.0f, 0.6f, std::nullopt, n, &line));
    EXPECT_FLOAT_EQ(tar, 3.0f);
    // Strict: exactly the reach does not snap, and a miss leaves the candidate alone.
    tar = 4.5f;
    EXPECT_FALSE(TA::Snap(tar, 0.0f, 0.5f, std::nullopt, n, &line));
    EXPECT_FLOAT_EQ(tar, 4.5f);
}

} // namespace
