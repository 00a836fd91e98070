// Functions that read the running parameter over time: loops, smoothing, velocity, keys,
// posterizing and wiggle. Keys are placed at trimmed times (seconds after the visible start).
#include "ExprFixture.h"

#include <cmath>

using namespace QvTest;

namespace {

class ParamTimeTest : public ExprTest {
protected:
    void SetUp() override {
        ExprTest::SetUp();
        ParamServices::Get().FPS = [] { return 30.0f; };
        // Keys at trimmed 1 s (10) and 3 s (30): b = 1, L = 2 for the default loops.
        p = Number(0, -1000, 1000);
        Key(*p, 1, 10);
        Key(*p, 3, 30);
    }
    // "_val" of `text` on p at trimmed time T.
    MiniScript::Value At(const std::string& text, float T) { return Val(*p, text, T + layer->Start); }

    std::shared_ptr<PFloat> p;
};

struct TimedCase {
    const char* text;
    float T;
    double expected;
};

} // namespace

TEST_F(ParamTimeTest, LoopsReplayTheKeyedSegment) {
    const TimedCase cases[] = {
        {"_val = loopOut", 0, 30}, // loopOut shows the last key at the start
        {"_val = loopOut", 2, 10}, // and reaches the segment's start at T = L
        {"_val = loopOut", 3, 20}, // cycle: u = 1 plays 1 + 2 - 1
        {"_val = loopOut", 3.5f, 15},
        {"_val = loopOut", 7, 20},
        {"_val = loopOut(\"pingpong\")", 3, 20},
        {"_val = loopOut(\"pingpong\")", 4.5f, 25},
        {"_val = loopIn", 0, 10},
        {"_val = loopIn", 1, 20},
        {"_val = loopIn", 3, 20},
        {"_val = loopIn(\"pingpong\")", 3, 20}, // u = 1
        {"_val = loopIn(\"pingpong\")", 4, 10}, // u = 0
        {"_val = loopIn(\"continue\")", 5, 60}, // slope of the last half frame: 10 per s
        {"_val = loopOut(\"continue\")", 5, -20},
        {"_val = loopIn(\"Cycle\")", 3, 40}, // case-sensitive: continues instead
        {"_val = loopInDuration(\"cycle\", 1.5)", 2, 15},
        {"_val = loopOutDuration", 2, 10}, // -1: the whole key range
        {"_val = loopOutDuration(\"cycle\", 1)", 0.25f, 27.5},
        {"_val = loopOut(\"cycle\", 5)", 3, 20}, // more keyframes than keys: the whole range
        {"_val = loopIn(\"cycle\", 9)", 3, 20},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.T));
        ExpectNumbers(At(c.text, c.T), {c.expected}, 1e-3);
        EXPECT_EQ(Error(), "");
    }
}

TEST_F(ParamTimeTest, LoopsChooseTheirSegmentByKeyCount) {
    Key(*p, 5, 10);                                                   // keys 1 (10), 3 (30), 5 (10)
    ExpectNumbers(At("_val = loopIn(\"cycle\", 1)", 3), {20}, 1e-3);  // segment keys 0..1, u = 1
    ExpectNumbers(At("_val = loopOut(\"cycle\", 1)", 0), {10}, 1e-3); // segment keys 1..2, last key
    ExpectNumbers(At("_val = loopOut(\"cycle\", 1)", 1), {20}, 1e-3);
    At("_val = loopOut(\"cycle\", -1)", 1);
    EXPECT_NE(Error().find("numKeyframes"), std::string::npos);
}

TEST_F(ParamTimeTest, LoopsOfFewKeysAndOfOtherKindsReturnTheirValueKind) {
    auto single = Number(5);
    Key(*single, 1, 42);
    EXPECT_EQ(Val(*single, "_val = loopOut", 2.0f).ToDouble(), 42);
    auto none = Number(5);
    EXPECT_EQ(Val(*none, "_val = loopIn(\"pingpong\")", 2.0f).ToDouble(), 5);

    auto text = std::make_shared<PText>("_text", "fixed", prop.get());
    for (auto [t, s] : {std::pair{1.0f, "one"}, std::pair{3.0f, "three"}}) {
        Key(*text, t, 0);
        text->KeyFrames.back()->SetExtra(std::string(s));
    }
    EXPECT_EQ(Val(*text, "_val = loopIn", 3.0f).ToRepr(), "\"one\"");
    EXPECT_TRUE(Val(*text, "_val = loopIn(\"other\")", 5.0f).IsNumber());

    auto v = std::make_shared<PVector2>("_v", glm::vec2(0), glm::vec2(-100), glm::vec2(100), prop.get());
    Key(*v->X(), 1, 1);
    Key(*v->X(), 3, 3);
    Key(*v->Y(), 1, 10);
    Key(*v->Y(), 3, 30);
    ExpectNumbers(Val(*v, "_val = loopOut", 3.0f), {2, 20}, 1e-3);
    ExpectNumbers(Val(*v, "_val = loopIn(\"continue\")", 5.0f), {6, 60}, 1e-2);
}

TEST_F(ParamTimeTest, SmoothAveragesSamplesThatNeverPrecedeTheVisibleStart) {
    auto ramp = Number();
    Key(*ramp, 0, 0);
    Key(*ramp, 1, 10); // 10 per second
    // Samples at 0, 0, 0.01, 0.03 and 0.05 (the first two limited to 0).
    ExpectNumbers(Val(*ramp, "_val = smooth(0.1, 5)", 0.02f), {(0 + 0 + 0.1 + 0.3 + 0.5) / 5}, 1e-4);
    ExpectNumbers(Val(*ramp, "_val = smooth", 0.5f), {(4.5 + 4.7 + 4.9 + 5.1 + 5.3) / 5}, 1e-4);
    ExpectNumbers(Val(*ramp, "_val = smooth(1, 4, 0.5)", 3.0f), {(0 + 2.5 + 5 + 7.5) / 4}, 1e-3);
    EXPECT_TRUE(std::isnan(Val(*ramp, "_val = smooth(0.1, 0)", 0.5f).ToDouble()));
    Val(*ramp, "_val = smooth(null)", 0.5f);
    EXPECT_NE(Error(), "");
    Val(*ramp, "_val = smooth(1, 1e9)", 0.5f); // would stall every frame
    EXPECT_NE(Error().find("10000"), std::string::npos) << Error();

    auto v = std::make_shared<PVector2>("_v", glm::vec2(0), glm::vec2(-100), glm::vec2(100), prop.get());
    Key(*v->X(), 0, 0);
    Key(*v->X(), 1, 10);
    Key(*v->Y(), 0, 0);
    Key(*v->Y(), 1, -10);
    ExpectNumbers(Val(*v, "_val = smooth", 0.5f), {4.9, -4.9}, 1e-3);
}

TEST_F(ParamTimeTest, VelocitySpeedAndValueAtOtherTimes) {
    auto falling = Number(0, -100, 100);
    Key(*falling, 0, 0);
    Key(*falling, 2, -20);
    ExpectNumbers(Val(*falling, "_val = speedAtTime(1)", 0.0f), {-10}, 1e-3);
    ExpectNumbers(Val(*falling, "_val = velocityAtTime - velocity", 1.0f), {0}, 1e-9);
    ExpectNumbers(Val(*falling, "_val = valueAtTime(0.5)", 1.5f), {-5}, 1e-4);
    ExpectNumbers(Val(*falling, "_val = valueAtTime - value", 1.5f), {0}, 1e-9);

    auto v = std::make_shared<PVector2>("_v", glm::vec2(0), glm::vec2(-100), glm::vec2(100), prop.get());
    Key(*v->X(), 0, 0);
    Key(*v->X(), 1, -3);
    Key(*v->Y(), 0, 0);
    Key(*v->Y(), 1, -4);
    ExpectNumbers(Val(*v, "_val = velocityAtTime(0.5)", 0.0f), {-3, -4}, 1e-3);
    ExpectNumbers(Val(*v, "_val = speedAtTime(0.5)", 0.0f), {5}, 1e-3); // never negative for vectors

    // Trimmed layers: t counts from the visible start.
    layer->Start = 1;
    ExpectNumbers(Val(*falling, "_val = valueAtTime(0)", 3.0f), {-10}, 1e-4);
}

TEST_F(ParamTimeTest, KeysAndNearestKeys) {
    EXPECT_EQ(At("k = key(0)\n_val = [k.time, k.index, k.value]", 0).ToRepr(), "[1, 0, 10]");
    EXPECT_EQ(At("k = key(5)\n_val = [k.time, k.index, k.value]", 0).ToRepr(), "[3, 1, 30]");
    EXPECT_EQ(At("_val = key(-3).index", 0).ToRepr(), "0");
    EXPECT_EQ(At("_val = nearestKey(2).index", 0).ToRepr(), "0"); // halfway: the earlier key
    EXPECT_EQ(At("_val = nearestKey(2.1).index", 0).ToRepr(), "1");
    EXPECT_EQ(At("_val = nearestKey.time", 2.9f).ToRepr(), "3");
    At("_val = key", 0);
    EXPECT_NE(Error(), ""); // n must be given

    auto none = Number();
    EXPECT_EQ(Val(*none, "_val = key(0)").ToRepr(), "\"\"");
    EXPECT_EQ(Val(*none, "_val = nearestKey(1)").ToRepr(), "\"\"");

    auto v = std::make_shared<PVector2>("_v", glm::vec2(0), glm::vec2(-100), glm::vec2(100), prop.get());
    Key(*v->X(), 2, 1);
    Key(*v->Y(), 2, 7);
    EXPECT_EQ(Val(*v, "_val = key(0).value").ToRepr(), "[1, 7]");

    // Key times are trimmed: a key 3 s into a layer whose visible part starts at 1 s.
    layer->Start = 1;
    EXPECT_EQ(At("_val = key(1).time", 0).ToRepr(), "2");
}

TEST_F(ParamTimeTest, PosterizeTimeLimitsHowOftenTheExpressionRuns) {
    Apply(*p, "posterizeTime(10)\n_val = 500 + time");
    // Between runs the keyed value (10 before the first key) shows.
    const std::pair<float, float> frames[] = {{0, 500}, {0.05f, 10}, {0.15f, 500.15f}, {0.2f, 10}, {0.3f, 500.3f}};
    for (auto [t, want] : frames) EXPECT_NEAR(p->Eval(t), want, 1e-4) << t;
    EXPECT_NEAR(p->Eval(0.1f), 10, 1e-4); // an earlier time moves the reference back without a run
    EXPECT_NEAR(p->Eval(0.25f), 500.25f, 1e-4);

    Apply(*p, "posterizeTime(0)\n_val = 77");
    EXPECT_FLOAT_EQ(p->Eval(0.0f), 77);
    EXPECT_FLOAT_EQ(p->Eval(2.0f), 20); // never again, until the text is applied anew
    Apply(*p, "posterizeTime(0)\n_val = 77");
    EXPECT_FLOAT_EQ(p->Eval(2.0f), 77);
}

TEST_F(ParamTimeTest, WiggleAddsOctaveNoiseScaledByTheRange) {
    struct Call {
        float x, y, freq, amp, ampMult;
        int octaves;
    };
    std::vector<Call> calls;
    ParamServices::Get().OctavePerlin = [&](float x, float y, float freq, float amp, int octaves, float ampMult) {
        calls.push_back({x, y, freq, amp, ampMult, octaves});
        return 0.25f;
    };
    auto n = Number(3, 0, 8);
    ExpectNumbers(Val(*n, "_val = wiggle(5, 2)", 1.5f), {3 + 0.25 * 8});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x, 0);
    EXPECT_EQ(calls[0].y, 1.5f);
    EXPECT_EQ(calls[0].freq, 5);
    EXPECT_EQ(calls[0].amp, 2);
    EXPECT_EQ(calls[0].octaves, 1);
    EXPECT_EQ(calls[0].ampMult, 0.5f);

    calls.clear();
    auto v = std::make_shared<PVector2>("_v", glm::vec2(1, 2), glm::vec2(-10, 0), glm::vec2(10, 4), prop.get());
    ExpectNumbers(Val(*v, "_val = wiggle(1, 1, 3.9, 0.7, 0.5)", 2.0f), {1 + 0.25 * 20, 2 + 0.25 * 4});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].x, 1); // each component at its own index
    EXPECT_EQ(calls[1].y, 0.5f);
    EXPECT_EQ(calls[1].octaves, 3);

    Val(*n, "_val = wiggle(5)");
    EXPECT_NE(Error(), ""); // amp is required
    calls.clear();
    Val(*n, "_val = wiggle(5, 1, 1e9)");
    EXPECT_NE(Error().find("octaves"), std::string::npos) << Error();
    EXPECT_TRUE(calls.empty());
}
