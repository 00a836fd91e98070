/*
 * Checks how layers and groups are placed in time: range tests, trims, frame numbers, and the
 * conversion between world time and a layer's local time. Layers are built with a position and a
 * duration in seconds, and a layer's local time is world time minus its position. A group with
 * children takes its span from them, while one without children uses its own record. Keyframes are
 * stored as fractions of the layer's duration, so a trim has to rewrite them.
 */
#include "TreeFixture.h"

#include "model/nodes/DataTimeLine.h"
#include "model/nodes/DataTransform.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"

#include <gtest/gtest.h>

using namespace QvTest;

class NodeTime : public TreeTest {};

TEST_F(NodeTime, RangeTestsUseTheToleranceAndTheCurrentTime) {
    auto a = Layer(root, 2.0f, 5.0f);
    struct Case {
        float wtime;
        bool in;
    };
    // The layer covers 2 to 7 s. Being 0.0001 outside still counts as inside, 0.0002 does not.
    const Case cases[] = {{1.9999f, true}, {7.0001f, true}, {1.9998f, false}, {7.0002f, false}, {4.0f, true}};
    for (const auto& c : cases) EXPECT_EQ(a->TimeInRange(c.wtime, false), c.in) << c.wtime;
    // Local 6 lies past the 5 s duration; local 3 below lies within it.
    a->LocalTime = 6.0f; // a negative world time stands for the layer's own current time
    EXPECT_FALSE(a->TimeInRange(-1.0f, false));
    a->LocalTime = 3.0f;
    EXPECT_TRUE(a->TimeInRange(-1.0f, false));
}

TEST_F(NodeTime, PastTheEndDuringExportReleasesThePictureTarget) {
    auto a = Layer(root, 0.0f, 2.0f);
    auto owner = std::make_shared<int>(1);
    // Gives a non-null handle without a graphics context: it shares ownership of the int and
    // points at it under another type. It may be held and released, but must not be dereferenced.
    a->RT = std::shared_ptr<Engine::RenderTexture>(owner, reinterpret_cast<Engine::RenderTexture*>(owner.get()));
    a->UIRT = a->RT;
    bool exporting = false;
    Quorvel::Logic::NodeServices::Get().IsExporting = [&] { return exporting; };
    EXPECT_FALSE(a->TimeInRange(3.0f, true));
    EXPECT_TRUE(a->RT); // not exporting
    exporting = true;
    a->TimeInRange(3.0f, false);
    EXPECT_TRUE(a->RT); // not asked to release
    a->TimeInRange(3.0f, true);
    EXPECT_FALSE(a->RT);
    // Only the picture target is given up; the thumbnail target stays.
    EXPECT_TRUE(a->UIRT);
}

TEST_F(NodeTime, PlacementAndTrims) {
    auto a = Layer(root, 1.0f, 4.0f);
    // Positions are held between 0 and 7200 s.
    a->SetTimeLinePos(-3.0f);
    EXPECT_EQ(a->TimeLine->Pos, 0.0f);
    a->SetTimeLinePos(8000.0f);
    EXPECT_EQ(a->TimeLine->Pos, 7200.0f);
    a->SetTimeLinePos(1.0f);
    // Trims take a fraction of the duration: half of 4 s goes from the front, so the position
    // moves from 1 to 3 and 2 s remain.
    a->TrimLeft(0.5f);
    EXPECT_EQ(*a->TimeLine, (Quorvel::Data::DataTimeLine{3.0f, 0.0f, 2.0f, 2.0f, 1.0f, false}));
    // Cutting the whole length still leaves the minimum of 0.1 s.
    a->TrimRight(1.0f);
    EXPECT_FLOAT_EQ(a->GetTimeLineDuration(), 0.1f);
}

TEST_F(NodeTime, FramesAtTheProjectRate) {
    auto a = Layer(root, 0.0f, 10.0f);
    EXPECT_EQ(a->GetTotalFrame(), 300);
    a->LocalTime = -1.0f;
    EXPECT_EQ(a->GetCurFrame(), 0);
    a->LocalTime = 12.0f;
    EXPECT_EQ(a->GetCurFrame(), 300);
    // GetCurFrame drops the fraction, so 2.5 frames give 2. SnapToFPS below takes 0.05 s, which is
    // 1.5 frames, up to 2.
    a->LocalTime = 2.5f / 30.0f;
    EXPECT_EQ(a->GetCurFrame(), 2);
    EXPECT_EQ(Node::SnapToFPS(0.05f), 2.0f / 30.0f);
}

TEST_F(NodeTime, GroupSpans) {
    EXPECT_EQ(root->GetTimeLineDuration(), 10.0f); // no layers: its own record
    Layer(root, 2.0f, 3.0f);
    Layer(root, 4.0f, 5.0f);
    // The root starts at 0 although its first layer starts at 2, so it lasts 9 s. The group below
    // starts at its earliest child: 2 to 9 makes 7 s.
    EXPECT_EQ(root->GetTimeLinePos(), 0.0f);
    EXPECT_EQ(root->GetTimeLineDuration(), 9.0f);
    auto g = Group(root);
    Layer(g, 2.0f, 3.0f);
    Layer(g, 4.0f, 5.0f);
    EXPECT_EQ(g->GetTimeLinePos(), 2.0f);
    EXPECT_EQ(g->GetTimeLineDuration(), 7.0f);
    EXPECT_EQ(g->GetTimeLineEnd(), 7.0f);
    EXPECT_EQ(g->GetTimeLineStart(), 0.0f);
    EXPECT_EQ(g->GetTimeLineStretch(), 1.0f);

    g->DurationType = Quorvel::Logic::EDurationType::Fixed;
    EXPECT_EQ(g->GetTimeLineDuration(), 5.0f);
    EXPECT_EQ(g->GetTimeLineEnd(), 5.0f);
    // The layer itself would run to 12, but the fixed group covers only 2 to 7, and that decides
    // TimeInRangeParent. A direct child of the root is not limited this way.
    auto inner = Layer(g, 2.0f, 10.0f);
    EXPECT_TRUE(inner->TimeInRangeParent(6.9f));
    EXPECT_FALSE(inner->TimeInRangeParent(7.1f));
    EXPECT_TRUE(Layer(root)->TimeInRangeParent(100.0f));
}

TEST_F(NodeTime, MovingAGroupKeepsItsChildrenApart) {
    auto g = Group(root);
    auto a = Layer(g, 2.0f, 1.0f);
    auto b = Layer(g, 4.0f, 1.0f);
    // The group is moved by shifting its children together. The target is held at 0, so the
    // earliest child lands there and the 2 s gap stays.
    g->SetTimeLinePos(-1.0f);
    EXPECT_EQ(a->TimeLine->Pos, 0.0f);
    EXPECT_EQ(b->TimeLine->Pos, 2.0f);
    g->SetTimeLinePos(5.0f);
    EXPECT_EQ(a->TimeLine->Pos, 5.0f);
    EXPECT_EQ(b->TimeLine->Pos, 7.0f);
}

TEST_F(NodeTime, AllTimeLinesAndLocalTimeFractions) {
    auto g = Group(root);
    auto empty = Group(g);
    empty->TimeLine->Pos = 2.0f; // a group without children spans its own record
    empty->TimeLine->End = empty->TimeLine->Duration = 1.0f;
    auto a = Layer(g, 2.0f, 4.0f);
    auto lines = g->GetAllTimeLines();
    // The group g is not listed itself, because it has children; the childless group and the layer
    // are.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], empty->TimeLine);
    EXPECT_EQ(lines[1], a->TimeLine);

    root->SetLocalTimeP(0.5f); // the root spans 0 .. 6 (a's end): world time 3
    EXPECT_FLOAT_EQ(root->LocalTime, 3.0f);
    // Setting the time on the root passes it down: world 3 minus the position 2 is 1 s, a quarter
    // of the layer's 4 s.
    EXPECT_FLOAT_EQ(a->LocalTime, 1.0f);
    EXPECT_FLOAT_EQ(a->GetLocalTimeP(), 0.25f);
    // 2 - 5 is -3; the flag holds the result at 0.
    EXPECT_FLOAT_EQ(a->ToWorldTime(-5.0f, true), 0.0f);
    EXPECT_FLOAT_EQ(a->ToWorldTime(-5.0f, false), -3.0f);
    EXPECT_FLOAT_EQ(a->ToLocalTime(3.0f), 1.0f);
}

TEST_F(NodeTime, TrimKeepsKeysAtTheirSeconds) {
    auto a = Layer(root, 0.0f, 10.0f);
    auto* x = a->Transform()->Pos()->X();
    auto k3 = x->ForceAddKeyFrame(0.3f); // 3 s
    auto k6 = x->ForceAddKeyFrame(0.6f); // 6 s
    a->BeginTrim();
    a->TrimRight(0.6f); // 10 s -> 4 s
    a->EndTrim();
    EXPECT_FLOAT_EQ(a->GetTimeLineDuration(), 4.0f);
    // 3 s of the remaining 4 s is 0.75. The key at 6 s would be at 1.5 and is held at the end,
    // 1.0.
    EXPECT_FLOAT_EQ(k3->x_, 0.75f);
    EXPECT_FLOAT_EQ(k6->x_, 1.0f);
}
