// The frame loop's pacing on the Time clock, with a wait that moves that clock: frames start a
// period apart; a hurried frame starts at once and keeps the paced times of the frames after it;
// work due earlier (a played frame) starts the next frame at its time; a held frame draws nothing
// and leaves its change to the next one.
#include "EngineFixture.h"

#include "engine/app/Application.h"
#include "engine/app/Redraw.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

using Engine::Application;
using Engine::Time;
using QvTest::Recorder;

class FramePacingTest : public QvTest::EngineFixture {
protected:
    static constexpr double kPeriod = 0.020; // 50 frames a second

    void TearDown() override {
        Time::SetClock(nullptr);
        EngineFixture::TearDown();
    }

    // Runs `frames` paced frames, each taking one millisecond, `during(k)` asked in frame k;
    // returns the clock time each frame started at (milliseconds from the first).
    std::vector<double> Run(int frames, const std::function<void(int)>& during) {
        Time::SetClock([this] { return clock_; });
        Time::SetTargetFrameRate(50);
        Engine::AppOptions o;
        o.headless = true;
        o.paceHeadless = true;
        o.maxFrames = frames;
        EXPECT_TRUE(Application::Init(o));
        Application::SetWaitHook([this](double seconds) { clock_ += seconds; });
        std::vector<double> starts;
        Recorder* r = Engine::SceneObject::Create("R")->AddComponent<Recorder>(&journal, "r");
        const double origin = Time::RealtimeSinceStartup();
        r->onUpdate = [&](Recorder&) {
            starts.push_back(std::round((Time::RealtimeSinceStartup() - origin) * 10000.0) / 10.0);
            during(static_cast<int>(starts.size()) - 1);
            clock_ += 0.001;
        };
        Application::Run();
        return starts;
    }

private:
    double clock_ = 100.0;
};

TEST_F(FramePacingTest, FramesStartAPeriodApart) {
    // The first frame starts the count: the second follows it at once.
    EXPECT_EQ(Run(4, [](int) {}), (std::vector<double>{0, 1, 21, 41}));
}

TEST_F(FramePacingTest, AHurriedFrameStartsAtOnceAndTheNextKeepsItsPacedTime) {
    // Frame 2 has work waiting: frame 3 follows at once, and frame 4 starts in the slot after
    // frame 2's, not one slot later.
    const auto starts = Run(5, [](int k) {
        if (k == 2) Application::HurryNextFrame();
    });
    EXPECT_EQ(starts, (std::vector<double>{0, 1, 21, 22, 41}));
}

TEST_F(FramePacingTest, WorkDueBeforeThePacedTimeStartsTheNextFrameThen) {
    struct Case {
        const char* what;
        double wakeMs; // from frame 2's start
        std::vector<double> starts;
    } cases[] = {
        {"earlier", 7.0, {0, 1, 21, 28, 48}},
        {"later than the paced time", 35.0, {0, 1, 21, 41, 61}},
        {"already past", -0.5, {0, 1, 21, 22, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Application::ResetForTests();
        const auto starts = Run(5, [&](int k) {
            if (k == 2) Application::WakeAt(Time::RealtimeSinceStartup() + c.wakeMs / 1000.0);
        });
        EXPECT_EQ(starts, c.starts);
    }
}

TEST_F(FramePacingTest, AHeldFrameDrawsNothingAndTheNextDrawsItsChange) {
    Engine::AppOptions o;
    o.headless = true;
    o.drawOnChangeHeadless = true;
    ASSERT_TRUE(Application::Init(o));
    int drawn = 0, presented = 0;
    Application::SetRenderHook([&] { ++drawn; });
    Application::SetPresentHook([&] { ++presented; });
    Frames(1);
    ASSERT_EQ(drawn, 1);
    Engine::Redraw::Request();
    Application::HoldDrawing();
    Frames(1);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(presented, 1);
    Frames(1);
    EXPECT_EQ(drawn, 2) << "the held change is drawn by the next frame";
    EXPECT_EQ(presented, 2);
    Frames(1);
    EXPECT_EQ(drawn, 2);
}

} // namespace
