#include "EngineFixture.h"

#include "engine/app/Time.h"

#include <cmath>

using namespace Engine;

class TimeTest : public QvTest::EngineFixture {};

TEST_F(TimeTest, FixedStepFramesAreExactAndScaled) {
    Time::SetFixedStep(0.02f);
    Time::SetTimeScale(2.0f);
    EXPECT_EQ(Time::FrameCount(), 0);
    std::vector<float> deltas;
    Behaviour* probe = SceneObject::Create("Probe")->AddComponent<Behaviour>();
    probe->StartRoutine([](std::vector<float>* d) -> Routine {
        while (true) {
            d->push_back(Time::DeltaTime());
            co_await NextFrame();
        }
    }(&deltas));
    Frames(10);
    EXPECT_EQ(Time::FrameCount(), 10);
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.02f);
    EXPECT_EQ(Time::DeltaTime(), 0.04f);
    EXPECT_NEAR(Time::UnscaledTime(), 0.2f, 1e-6f);
    EXPECT_NEAR(Time::CurrentTime(), 0.4f, 1e-6f);
    for (size_t i = 1; i < deltas.size(); ++i) EXPECT_EQ(deltas[i], 0.04f);

    Time::SetTimeScale(-1.0f); // refused
    Time::SetTimeScale(NAN);
    EXPECT_EQ(Time::TimeScale(), 2.0f);
    Time::SetTimeScale(0.0f);
    Frames(1);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.02f);
}

TEST_F(TimeTest, RealTimeFramesAreMeasuredAndCapped) {
    double now = 100.0;
    Time::SetClock([&now] { return now; });
    Time::SetFixedStep(0.0f);
    Time::SetMaximumDeltaTime(0.25f);
    const double start = Time::RealtimeSinceStartup();
    Frames(1);
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.0f); // no earlier frame to measure from
    now += 0.016;
    Frames(1);
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.016f, 1e-6f);
    now += 5.0; // a stall
    Frames(1);
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.25f);
    EXPECT_NEAR(Time::RealtimeSinceStartup() - start, 5.016, 1e-9); // the real clock is not capped
    Time::SetClock(nullptr);
}
