// The scroll wheel's arithmetic, the strip's trim handles and the fit of a replaced media into
// its slot.
#include "MINIFixture.h"

#include "mini/MINIScroll.h"
#include "mini/MINITrim.h"
#include "mini/MediaFit.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PKeyFrame.h"

#include <cmath>

using namespace QvTest;
using namespace Quorvel::MINI;
using Quorvel::Data::DataTimeLine;
using Quorvel::Logic::NodeMediaVideo;

namespace {

TEST(MINIScroll, ADragAcrossOneWidthMovesEightTenthsOfTheRangeDownwards) {
    // R = 10, one full width to the right from 4.
    EXPECT_FLOAT_EQ(MINIScroll::DragValue(4.0f, 100.0f, 400.0f, 300.0f, 10.0f), -4.0f);
    EXPECT_FLOAT_EQ(MINIScroll::DragValue(4.0f, 100.0f, 25.0f, 300.0f, 10.0f), 6.0f);
    EXPECT_FLOAT_EQ(MINIScroll::DragValue(4.0f, 100.0f, 400.0f, 0.0f, 10.0f), 4.0f) << "no width: no change";
}

TEST(MINIScroll, AWheelNotchIsOneShortTick) {
    EXPECT_FLOAT_EQ(MINIScroll::WheelValue(4.0f, 1.0f, 10.0f), 4.5f);
    EXPECT_FLOAT_EQ(MINIScroll::WheelValue(4.0f, -2.0f, 10.0f), 3.0f);
    EXPECT_FLOAT_EQ(MINIScroll::WheelValue(4.0f, 0.0f, 10.0f), 4.0f);
}

TEST(MINIScroll, AReleaseNearTheStartSnapsHoweverFastASlowOneStops) {
    struct Case {
        float value, origin, range, momentum;
        MINIScroll::ERelease want;
    } cases[] = {
        {5.09f, 5.0f, 10.0f, 40.0f, MINIScroll::ERelease::Snap}, // within 1 % of R, fast
        {4.91f, 5.0f, 10.0f, -0.1f, MINIScroll::ERelease::Snap}, // within 1 %, slow
        {5.2f, 5.0f, 10.0f, 0.3f, MINIScroll::ERelease::Stop},   // below 0.5
        {5.2f, 5.0f, 10.0f, -0.6f, MINIScroll::ERelease::Fling},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MINIScroll::Release(c.value, c.origin, c.range, c.momentum), c.want) << c.value << " " << c.momentum;
    // A quarter width in a tenth of a second: 0.25 x 0.8 / 0.1 x 0.5.
    EXPECT_NEAR(MINIScroll::ReleaseMomentum(0.0f, 50.0f, 200.0f, 0.1f), 1.0f, 1e-6f);
}

TEST(MINIScroll, AFlingLastsAtMostSevenTenthsOfASecondWithShrinkingSteps) {
    MINIScroll::Fling f;
    f.Start(-3.0f);
    float v = 5.0f, last = 1e9f;
    int steps = 0;
    while (f.on && steps < 1000) {
        const float before = v;
        v = f.Step(v, 0.0f, 100.0f, 1.0f / 60.0f);
        const float step = std::fabs(v - before);
        if (f.on) {
            EXPECT_LE(step, last + 1e-6f) << steps;
            last = step;
        }
        ++steps;
    }
    EXPECT_LE(steps, 44) << "0.7 s at 60 frames a second, and the stop step";
    EXPECT_GT(v, 5.0f) << "a negative momentum raises the value";
}

TEST(MINIScroll, TicksSpanThreeWidthsAndShiftOneWidthPerUnitOfOffset) {
    EXPECT_FLOAT_EQ(MINIScroll::TickX(0, 100.0f, 400.0f, 0.0f), -200.0f);
    EXPECT_FLOAT_EQ(MINIScroll::TickX(30, 100.0f, 400.0f, 0.0f), 250.0f);
    // Half a unit of offset moves every tick half a width left.
    EXPECT_FLOAT_EQ(MINIScroll::TickX(30, 100.0f, 400.0f, 0.5f), 100.0f);
    // The centre always reads the current value.
    EXPECT_FLOAT_EQ(MINIScroll::TickValue(250.0f, 100.0f, 300.0f, 2.0f, 10.0f, 0.3f), 5.0f);
}

class MINITrimTest : public MINITest {
protected:
    std::shared_ptr<NodeMediaVideo> Video(float duration) {
        auto v = Node::New<NodeMediaVideo>(nullptr, nullptr);
        *v->TimeLine = DataTimeLine(0.0f, 0.0f, duration, duration, 1.0f, false);
        root->AddChild(v);
        return v;
    }
};

TEST_F(MINITrimTest, TrimmingTheStartKeepsTheWorldStartAndBeginsLaterInTheMedia) {
    auto v = Video(10.0f);
    v->TimeLine->Pos = 1.0f;
    const DataTimeLine ori = *v->TimeLine;
    // Two seconds of media off the start at stretch 1.
    EXPECT_FLOAT_EQ(MINITrim::TrimLeft(*v, ori, 0.2f, 0.01f, root.get()), 0.2f);
    EXPECT_FLOAT_EQ(v->TimeLine->Start, 2.0f);
    EXPECT_FLOAT_EQ(v->TimeLine->Pos, -1.0f);
    EXPECT_FLOAT_EQ(v->TimeLine->Pos + v->TimeLine->Start, 1.0f);
    // The handles stop a bar's width apart, and the end cannot pass the media's end.
    MINITrim::TrimRight(*v, ori, 0.5f, 0.01f, root.get());
    EXPECT_FLOAT_EQ(MINITrim::TrimLeft(*v, ori, 0.9f, 0.01f, root.get()), 0.49f);
    EXPECT_FLOAT_EQ(MINITrim::TrimRight(*v, ori, 1.4f, 0.01f, root.get()), 1.0f);
    EXPECT_FLOAT_EQ(v->TimeLine->End, 10.0f);
}

TEST_F(MINITrimTest, KeysKeepTheirMediaSecondsFromTheKeptStart) {
    auto v = Video(10.0f);
    auto prop = std::make_shared<NData>(v.get());
    v->Props->push_back(prop);
    auto f = Float(prop, "_f", 0);
    f->KeyFrames.push_back(std::make_shared<Quorvel::Data::PKeyFrame>(0.5f, f.get()));
    const DataTimeLine ori = *v->TimeLine;
    auto keys = v->GetAllKeyFrames(true, true);
    std::vector<std::shared_ptr<Quorvel::Data::PKeyFrame>> oriKeys;
    for (auto& k : keys) oriKeys.push_back(k->Clone());
    MINITrim::TrimLeft(*v, ori, 0.2f, 0.01f, root.get());
    MINITrim::KeepKeyFrameTime(keys, oriKeys, ori, *v->TimeLine);
    // 5 s of media; the layer starts 2 s later in it.
    EXPECT_NEAR(keys[0]->X() * 10.0f, 7.0f, 1e-5f);
}

TEST_F(MINITrimTest, ALongerClipFillsTheSlotThroughItsWindowAShorterOneIsStretched) {
    auto slot = Video(5.0f);
    slot->TimeLine->Pos = 2.0f;
    const DataTimeLine tar = *slot->TimeLine;
    const float wpos = slot->GetTimeLinePos() + slot->GetTimeLineStart();
    // A 20 s clip: the window covers a quarter; dragged to the middle.
    MediaWindow w = MediaWindow::For(5.0f, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(w.Right - w.Left, 0.25f);
    w = w.Moved(0.375f);
    EXPECT_FLOAT_EQ(w.LeftTime(20.0f), 7.5f);
    EXPECT_FLOAT_EQ(w.RightTime(20.0f), 12.5f);
    EXPECT_FALSE(MediaFit::ApplyTimeLine(tar, wpos, true, *slot, {}, true, 20.0f, w));
    EXPECT_FLOAT_EQ(slot->TimeLine->Start, 7.5f);
    EXPECT_FLOAT_EQ(slot->TimeLine->End, 12.5f);
    EXPECT_FLOAT_EQ(slot->TimeLine->Duration, 20.0f);
    EXPECT_FLOAT_EQ(slot->TimeLine->Stretch, 1.0f);
    EXPECT_FLOAT_EQ(slot->GetTimeLinePos() + slot->GetTimeLineStart(), 2.0f) << "the slot's world start";
    // Dragging past the end keeps the window inside the strip.
    EXPECT_FLOAT_EQ(w.Moved(5.0f).Right, 1.0f);

    // A 3 s clip for the 5 s slot: all of it, stretched by 5/3.
    auto other = Video(5.0f);
    const DataTimeLine tar2 = *other->TimeLine;
    EXPECT_TRUE(MediaFit::ApplyTimeLine(tar2, 0.0f, true, *other, {}, true, 3.0f, MediaWindow::For(5.0f, 3.0f, 0)));
    EXPECT_FLOAT_EQ(other->TimeLine->End, 3.0f);
    EXPECT_NEAR(other->TimeLine->Stretch, 5.0f / 3.0f, 1e-6f);
    // A left edge within 1 ms of the media start is stored as 0.
    auto third = Video(5.0f);
    MediaWindow nearStart{0.00004f, 0.25004f};
    MediaFit::ApplyTimeLine(*third->TimeLine, 0.0f, true, *third, {}, true, 20.0f, nearStart);
    EXPECT_EQ(third->TimeLine->Start, 0.0f);
}

} // namespace
