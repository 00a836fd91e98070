#include "EngineFixture.h"

#include "engine/app/Routine.h"
#include "engine/app/Time.h"

#include <stdexcept>

using namespace Engine;

namespace {

class RoutineTest : public QvTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        host = SceneObject::Create("Host")->AddComponent<Behaviour>();
    }
    Behaviour* host = nullptr;
};

// Counts live instances so a test can see a routine's locals being destroyed.
struct Alive {
    static inline int count = 0;
    Alive() { ++count; }
    Alive(const Alive&) { ++count; }
    ~Alive() { --count; }
};

Routine frameLog(std::vector<int>* frames, int n, int step) {
    for (int i = 0; i < n; ++i) {
        frames->push_back(Time::FrameCount());
        co_await WaitFrames{step};
    }
    frames->push_back(Time::FrameCount());
}

Routine waitScaled(float seconds, std::vector<int>* out) {
    co_await WaitSeconds{seconds};
    out->push_back(Time::FrameCount());
}

Routine waitReal(float seconds, std::vector<int>* out) {
    co_await WaitRealSeconds{seconds};
    out->push_back(Time::FrameCount());
}

Routine child(std::vector<std::string>* j, int frames) {
    j->push_back("child start " + std::to_string(Time::FrameCount()));
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    j->push_back("child end " + std::to_string(Time::FrameCount()));
}

Routine parent(std::vector<std::string>* j) {
    j->push_back("parent start " + std::to_string(Time::FrameCount()));
    co_await child(j, 2);
    j->push_back("after child " + std::to_string(Time::FrameCount()));
    co_await child(j, 0); // ends at once: no frame spent
    j->push_back("parent end " + std::to_string(Time::FrameCount()));
}

Routine holdsAlive(int* resumes) {
    Alive guard;
    while (true) {
        ++*resumes;
        co_await NextFrame();
    }
}

} // namespace

TEST_F(RoutineTest, StartsAtOnceAndResumesOncePerFrame) {
    std::vector<int> frames;
    EXPECT_NE(host->StartRoutine(frameLog(&frames, 3, 1)), 0);
    EXPECT_EQ(frames, (std::vector<int>{0})); // the first step runs inside StartRoutine
    Frames(5);
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(host->RunningRoutineCount(), 0);

    std::vector<int> every3;
    host->StartRoutine(frameLog(&every3, 2, 3));
    Frames(7);
    EXPECT_EQ(every3, (std::vector<int>{5, 8, 11}));

    std::vector<int> zero;
    host->StartRoutine(frameLog(&zero, 1, 0)); // a wait of 0 frames still yields one frame
    Frames(2);
    EXPECT_EQ(zero, (std::vector<int>{12, 13}));
}

TEST_F(RoutineTest, SecondsFollowTheScaledOrTheUnscaledClock) {
    Time::SetFixedStep(0.1f);
    Time::SetTimeScale(0.5f);
    std::vector<int> scaled, real;
    host->StartRoutine(waitScaled(0.3f, &scaled)); // 0.05 s of game time per frame
    host->StartRoutine(waitReal(0.3f, &real));     // 0.1 s per frame
    Frames(8);
    ASSERT_EQ(real.size(), 1u);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_LE(real[0], 3);
    EXPECT_GE(real[0], 2);
    EXPECT_GE(scaled[0], 5);
    EXPECT_LE(scaled[0], 6);

    Time::SetTimeScale(0.0f); // paused game time: scaled waits never end
    std::vector<int> frozen;
    host->StartRoutine(waitScaled(0.01f, &frozen));
    Frames(5);
    EXPECT_TRUE(frozen.empty());
}

TEST_F(RoutineTest, WaitUntilAndWhileResumeInTheFrameTheConditionHolds) {
    bool flag = false;
    std::vector<int> until, whileFalse;
    host->StartRoutine([](bool* f, std::vector<int>* out) -> Routine {
        co_await WaitUntil{[f] { return *f; }};
        out->push_back(Time::FrameCount());
    }(&flag, &until));
    host->StartRoutine([](bool* f, std::vector<int>* out) -> Routine {
        co_await WaitWhile{[f] { return !*f; }};
        out->push_back(Time::FrameCount());
    }(&flag, &whileFalse));
    Frames(3);
    EXPECT_TRUE(until.empty());
    flag = true;
    Frames(1);
    EXPECT_EQ(until, (std::vector<int>{3}));
    EXPECT_EQ(whileFalse, (std::vector<int>{3}));
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndFirst) {
    std::vector<std::string> j;
    host->StartRoutine(parent(&j));
    Frames(4);
    EXPECT_EQ(j, (std::vector<std::string>{"parent start 0", "child start 0", "child end 2", "after child 2",
                                           "child start 2", "child end 2", "parent end 2"}));
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutinesButDisablingDoesNot) {
    Alive::count = 0;
    int resumes = 0;
    host->StartRoutine(holdsAlive(&resumes));
    host->SetEnabled(false);
    Frames(2); // started in frame 0 before it ran: resumes in frame 1 only
    EXPECT_EQ(resumes, 2);
    EXPECT_EQ(Alive::count, 1);

    host->Owner()->SetActive(false);
    EXPECT_EQ(Alive::count, 0); // the routine's locals are gone
    Frames(2);
    EXPECT_EQ(resumes, 2);
    host->Owner()->SetActive(true);
    Frames(1);
    EXPECT_EQ(resumes, 2); // not resumed by reactivation

    host->StartRoutine(holdsAlive(&resumes));
    EXPECT_EQ(Alive::count, 1);
    SceneObject::Destroy(host->Owner());
    Frames(1);
    EXPECT_EQ(Alive::count, 0);

    SceneObject* inactive = SceneObject::Create("Off");
    inactive->SetActive(false);
    EXPECT_EQ(inactive->AddComponent<Behaviour>()->StartRoutine(holdsAlive(&resumes)), 0);
    EXPECT_TRUE(Logged("routine not started"));
}

TEST_F(RoutineTest, StopRoutineAndSelfDestroyingRoutines) {
    int a = 0, b = 0;
    int idA = host->StartRoutine(holdsAlive(&a));
    host->StartRoutine(holdsAlive(&b));
    Frames(1);
    host->StopRoutine(idA);
    Frames(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);

    // A routine that destroys its own host at once, and one that throws: both end quietly.
    Handle<Behaviour> hostHandle(host);
    host->StartRoutine([](Behaviour* self) -> Routine {
        co_await NextFrame();
        SceneObject::DestroyImmediate(self->Owner());
        co_await NextFrame();
    }(host));
    Behaviour* other = SceneObject::Create("Thrower")->AddComponent<Behaviour>();
    other->StartRoutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("routine failed");
    }());
    Frames(3);
    EXPECT_FALSE(hostHandle);
    EXPECT_TRUE(Logged("exception in routine: routine failed"));
    EXPECT_EQ(other->RunningRoutineCount(), 0);
}
