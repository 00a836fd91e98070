#include "ParamFixtures.h"
#include "core/Easing.h"

#include <cfloat>
#include <cmath>

using namespace QvTest;
using EHandle = PKeyFrame::EHandle;

namespace {
using KeyFrameTest = ParamTest;

// A Bezier segment whose tangents lie on the straight line between its keys: time and value
// then both run linearly with the curve parameter.
void MakeStraight(PKeyFrame& a, PKeyFrame& b) {
    glm::vec2 d = b.Val() - a.Val();
    a.Handle = EHandle::Bezier;
    b.Handle = EHandle::Bezier;
    a.CP1 = d / 3.0f;
    b.CP0 = -d / 3.0f;
}
} // namespace

TEST_F(KeyFrameTest, SegmentKindsGiveTheirValues) {
    auto p = Number();
    auto a = Key(*p, 0.2f, 2);
    auto b = Key(*p, 0.6f, 6);
    EXPECT_EQ(PKeyFrame::Evaluate(*a, *b, 1.2f, 0.68f), 6); // linear clamps t
    EXPECT_EQ(PKeyFrame::Evaluate(*a, *b, 0.25f, 0.3f), 3);

    // Hold: the end value only within one frame of the whole layer duration (10 s, 30 fps).
    a->Handle = EHandle::Hold;
    float frame = 1.0f / 30.0f;
    EXPECT_EQ(PKeyFrame::Evaluate(*a, *b, 1.0f - frame / 10.0f * 0.99f, 0.59f), 6);
    EXPECT_EQ(PKeyFrame::Evaluate(*a, *b, 1.0f - frame / 10.0f * 1.5f, 0.58f), 2);
    EXPECT_EQ(PKeyFrame::Evaluate(*a, *b, 1.0f, 0.6f), 6);

    // Interpolation hands the keys' easing settings to the easing function: an elastic ease
    // takes its frequency and decay from the key's second control point.
    a->MakeInterpolation(EInterpolation::Elastic, EEasing::InOut);
    a->CP2 = {0.5f, 0.7f};
    const float eased = PKeyFrame::Evaluate(*a, *b, 0.25f, 0.3f);
    EXPECT_FLOAT_EQ(eased, Quorvel::Easing::Get(2, 6, 0.25f, EInterpolation::Elastic, EEasing::InOut, 0.5f, 0.7f));
    EXPECT_NE(eased, 3.0f) << "not the linear value";
    a->CP2 = {0.3f, 0.2f};
    EXPECT_NE(PKeyFrame::Evaluate(*a, *b, 0.25f, 0.3f), eased) << "the control point reaches the easing";
    a->MakeInterpolation(EInterpolation::Linear, EEasing::In);
    EXPECT_EQ(a->Handle, EHandle::Linear);
}

TEST_F(KeyFrameTest, BezierSamplingRateFollowsTheSegmentLength) {
    // 0.01 s segment: 2 x FPS = 60 samples per second, so the first step overshoots the end
    // and the curve is returned slightly past the end key.
    auto p = Number();
    node->Duration = 1;
    auto a = Key(*p, 0.5f, 0);
    auto b = Key(*p, 0.51f, 1);
    MakeStraight(*a, *b);
    float v = p->Evaluate(0.505f);
    float m = (1.0f / 60.0f) / (1.0f * (0.51f - 0.5f));
    EXPECT_NEAR(v, m, 1e-3f); // m = 1.667

    // 40 s segment: min(30 x 30 x 15 + 1, 5000) = 5000 samples per second.
    auto q = Number();
    node->Duration = 100;
    auto c = Key(*q, 0, 0);
    auto d = Key(*q, 0.4f, 40);
    MakeStraight(*c, *d);
    float w = q->Evaluate(0.00015f);
    EXPECT_NEAR(w, 0.0002f, 2e-6f); // one step of 1/5000 s on a 1-per-second slope
}

TEST_F(KeyFrameTest, BezierMarchContinuesForwardAndRestartsBackwards) {
    auto p = Number();
    auto a = Key(*p, 0.0f, 0);
    auto b = Key(*p, 1.0f, 10);
    MakeStraight(*a, *b);
    p->OnFixRef(prop.get()); // a fresh cache
    float v1 = p->Evaluate(2.0f);
    float after1 = a->lastSampleTime_;
    EXPECT_NEAR(v1, 2.0f, 0.01f);
    EXPECT_GE(after1, 2.0f);
    float v2 = p->Evaluate(5.0f);
    EXPECT_NEAR(v2, 5.0f, 0.01f);
    EXPECT_GT(a->lastSampleTime_, after1);
    EXPECT_EQ(a->lastPosTime_, 5.0f);
    float v3 = p->Evaluate(1.0f); // backwards: starts again at the segment start
    EXPECT_NEAR(v3, 1.0f, 0.01f);
    EXPECT_LT(a->lastSampleTime_, after1);
    // The forward result equals what a fresh march gives.
    p->OnFixRef(prop.get());
    EXPECT_EQ(p->Evaluate(5.0f), v2);
}

TEST_F(KeyFrameTest, BezierUsesOnlyTangentsOfCurvedHandles) {
    // A Bezier start followed by a linear end: the end's incoming tangent counts as zero.
    auto evalWith = [&](EHandle endHandle, glm::vec2 endCP0) {
        auto p = Number();
        auto a = Key(*p, 0.0f, 0, EHandle::Bezier);
        auto b = Key(*p, 1.0f, 10, endHandle);
        a->CP1 = {0.3f, 6};
        b->CP0 = endCP0;
        p->OnFixRef(prop.get());
        return p->Evaluate(4.0f);
    };
    float linearEnd = evalWith(EHandle::Linear, {-0.4f, 99});
    EXPECT_EQ(linearEnd, evalWith(EHandle::Bezier, {0, 0}));
    EXPECT_NE(linearEnd, evalWith(EHandle::Bezier, {-0.4f, 99}));
    EXPECT_GT(linearEnd, 4.0f); // the outgoing tangent lifts the curve above the straight line
}

TEST_F(KeyFrameTest, BezierMarchNeverStallsOnLongLayers) {
    // Late in a two-hour layer a 1/5000 s step is below the float spacing of the time.
    auto p = Number(0, 100);
    node->Duration = 7200;
    auto a = Key(*p, 0.99f, 0);
    auto b = Key(*p, 1.0f, 100);
    MakeStraight(*a, *b);
    float v = p->Evaluate(7200 * 0.9905f); // 5 % into the segment
    EXPECT_NEAR(v, 5, 0.1f);
}

TEST_F(KeyFrameTest, AutomaticTangents) {
    auto p = Number();
    auto first = Key(*p, 0, 0);
    first->MakeBezier();
    EXPECT_EQ(first->Handle, EHandle::Linear); // a single key is left alone
    auto mid = Key(*p, 0.5f, 1);
    auto last = Key(*p, 1, 0);
    mid->MakeBezier();
    float d = std::sqrt(1.25f);
    EXPECT_EQ(mid->Handle, EHandle::Bezier);
    EXPECT_FLOAT_EQ(mid->CP0.x, -0.25f * d);
    EXPECT_FLOAT_EQ(mid->CP0.y, 0);
    EXPECT_FLOAT_EQ(mid->CP1.x, 0.25f * d);
    EXPECT_FLOAT_EQ(mid->CP1.y, 0);
    first->MakeAutoBezier();
    EXPECT_EQ(first->Handle, EHandle::AutoBezier);
    EXPECT_EQ(first->CP0, glm::vec2(0, 0));
    EXPECT_EQ(first->CP1, glm::vec2(0.25f, 0.5f));
    last->MakeBezier();
    EXPECT_EQ(last->CP0, glm::vec2(-0.25f, 0.5f));
    EXPECT_EQ(last->CP1, glm::vec2(0, 0));
    last->MakeHold();
    EXPECT_EQ(last->Handle, EHandle::Hold);
    EXPECT_EQ(last->CP0, glm::vec2(0, 0));
}

TEST_F(KeyFrameTest, ValueSetterClampsAndHoldsAndCloneCarriesEverything) {
    auto sw = std::make_shared<PEnum>("_e", 0, std::vector<std::string>{"a", "b", "c", "d"}, nullptr, prop.get());
    PKeyFrame k(0.5f, sw.get());
    k.SetY(2.7f);
    EXPECT_EQ(k.y_, 2); // a choice holds: truncated
    k.SetY(9);
    EXPECT_EQ(k.y_, 3); // clamped to Max first
    auto p = Number(0, 10);
    PKeyFrame f(0.5f, p.get());
    f.SetY(2.7f);
    EXPECT_EQ(f.y_, 2.7f);
    f.CP2 = {0.9f, 0.1f};
    f.Handle = EHandle::Interpolation;
    f.Ease = EEasing::In;
    f.SetExtra(Color(1, 0, 0, 1));
    f.selected_ = true;
    auto c = f.Clone();
    EXPECT_EQ(c->CP2, glm::vec2(0.9f, 0.1f));
    EXPECT_EQ(c->Handle, EHandle::Interpolation);
    EXPECT_EQ(c->Ease, EEasing::In);
    EXPECT_EQ(c->y_, 2.7f);
    ASSERT_TRUE(c->GetExtraColor());
    EXPECT_EQ(*c->GetExtraColor(), Color(1, 0, 0, 1));
    EXPECT_FALSE(c->selected_);
    ErrorLog log;
    EXPECT_EQ(c->GetExtraText(), nullptr);
    EXPECT_TRUE(log.Has("not a text"));
}

TEST_F(KeyFrameTest, TrimsAndRetimingKeepSeconds) {
    auto p = Number();
    auto k = Key(*p, 0.5f, 1);
    k->BeginTrim();
    node->Duration = 4;
    k->EndTrim();
    EXPECT_EQ(k->x_, 1); // 5 s lies past the new end
    node->Duration = 10;
    k->x_ = 0.2f;
    k->BeginTrim();
    node->Duration = 20;
    k->EndTrim();
    EXPECT_FLOAT_EQ(k->x_, 0.1f);

    PKeyFrame r;
    r.KeepTime(0.5f, TimeSpan{1, 10, 1}, TimeSpan{2, 20, 2}); // (5 - 1 + 4) / 40
    EXPECT_FLOAT_EQ(r.x_, 0.2f);
    FakeNode from, to;
    from.Duration = 10;
    from.Start = 1;
    to.Duration = 5;
    to.Start = 0;
    r.x_ = 0.5f;
    r.KeepTime(from, to); // (5 - 1 + 0) / 5
    EXPECT_FLOAT_EQ(r.x_, 0.8f);
}

TEST_F(KeyFrameTest, KeepCPsScalesTangentsByTheFollowingSpan) {
    auto p = Number();
    auto a = Key(*p, 0, 0);
    auto b = Key(*p, 0.5f, 2);
    a->CP1 = {0.1f, 1};
    a->CP0 = {-0.1f, -1};
    b->CP0 = {-0.2f, 0.5f};
    std::vector<std::shared_ptr<PKeyFrame>> ori = {a->Clone(), b->Clone()};
    b->x_ = 1;
    b->y_ = 4;
    PKeyFrame::KeepCPs(p->KeyFrames, ori);
    EXPECT_FLOAT_EQ(a->CP1.x, 0.2f);
    EXPECT_FLOAT_EQ(a->CP1.y, 2);
    EXPECT_FLOAT_EQ(a->CP0.x, -0.2f);
    EXPECT_EQ(b->CP0, glm::vec2(-0.2f, 0.5f)); // the last key keeps its tangents
    EXPECT_EQ(a->lastPosTime_, FLT_MAX);
}

TEST_F(KeyFrameTest, ControlPointsStayWithinTheirNeighbours) {
    auto p = Number();
    auto a = Key(*p, 0.2f, 0);
    auto b = Key(*p, 0.6f, 0);
    a->CP1 = {0.9f, 3};
    a->ClampControlPoint(1);
    EXPECT_FLOAT_EQ(a->CP1.x, 0.4f);
    EXPECT_EQ(a->CP1.y, 3);
    b->CP0 = {-0.9f, 0};
    b->ClampControlPoint(0);
    EXPECT_FLOAT_EQ(b->CP0.x, -0.4f);
    EXPECT_EQ(a->Prev(), a.get());
    EXPECT_EQ(a->Next(), b.get());
    EXPECT_EQ(b->Next(), b.get());
}

TEST_F(KeyFrameTest, SelectionOfADetachedKeyIsRefusedAndLogged) {
    PKeyFrame k;
    ErrorLog log;
    int calls = 0;
    k.OnSelectCB.Add([&] { ++calls; });
    k.SetSelected(true);
    k.SetHovered(true);
    EXPECT_FALSE(k.selected_);
    EXPECT_FALSE(k.hovered_);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.Has("key frame already deleted,please fix"));

    auto p = Number();
    auto key = Key(*p, 0.3f, 1);
    key->lastPosTime_ = 2;
    key->OnSelectCB.Add([&] { ++calls; });
    key->SetSelected(true);
    EXPECT_TRUE(key->selected_);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(key->lastPosTime_, FLT_MAX);
}

TEST_F(KeyFrameTest, EasedSegmentsFollowTheirKindAndDirection) {
    struct Case {
        EInterpolation kind;
        EEasing ease;
        float expected; // value halfway from 0 to 10
    };
    const Case cases[] = {
        {EInterpolation::Quadratic, EEasing::In, 2.5f},    {EInterpolation::Quadratic, EEasing::Out, 7.5f},
        {EInterpolation::Cubic, EEasing::In, 1.25f},       {EInterpolation::Sine, EEasing::Out, 7.0710678f},
        {EInterpolation::Quadratic, EEasing::InOut, 5.0f},
    };
    for (const Case& c : cases) {
        auto p = Number();
        auto a = Key(*p, 0.0f, 0);
        Key(*p, 1.0f, 10);
        a->MakeInterpolation(c.kind, c.ease);
        EXPECT_NEAR(p->Eval(5.0f, false), c.expected, 1e-4f)
            << static_cast<int>(c.kind) << "/" << static_cast<int>(c.ease);
        EXPECT_EQ(p->Eval(0.0f, false), 0);
        EXPECT_EQ(p->Eval(10.0f, false), 10);
    }
}
