#include "engine/app/Time.h"
#include "core/StateProcess.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

using Quorvel::StateProcess;

namespace {

struct StateProcessTest : ::testing::Test {
    // Every frame lasts 0.5 s of real time and 0.25 s of scaled time.
    void SetUp() override {
        Engine::Time::Reset();
        Engine::Time::SetFixedStep(0.5f);
        Engine::Time::SetTimeScale(0.5f);
        Engine::Time::BeginFrame();
    }
    void TearDown() override { Engine::Time::Reset(); }
};

} // namespace

TEST_F(StateProcessTest, StayingAccumulatesTimeAndFirstStepRunsOnce) {
    StateProcess sp(false);
    int firstSteps = 0;
    sp.RegisterState("_Work", [&](StateProcess& p) {
        if (p.OnStep(0)) ++firstSteps;
        return std::string("_Work");
    });
    sp.Reset("_Work");
    for (int i = 0; i < 4; ++i) sp.Update();
    EXPECT_EQ(firstSteps, 1);
    EXPECT_FLOAT_EQ(sp.CurStateElapsedTime(), 1.0f);
    EXPECT_FLOAT_EQ(sp.LastStepTime(), 0.0f);
    EXPECT_FLOAT_EQ(sp.StepDeltaTime(), 1.0f);
    EXPECT_TRUE(sp.InStep(0));

    StateProcess unscaled(true);
    unscaled.RegisterState("_Work", [](StateProcess&) { return std::string("_Work"); });
    unscaled.Reset("_Work");
    unscaled.Update();
    unscaled.Update();
    EXPECT_FLOAT_EQ(unscaled.CurStateElapsedTime(), 1.0f);
}

TEST_F(StateProcessTest, TransitionClearsLeavingStateOnly) {
    StateProcess sp(false);
    sp.RegisterState("_A", [](StateProcess& p) {
        p.OnStep(3);
        p.SetCurStr("note");
        return std::string(p.InStep(5) ? "_B" : "_A");
    });
    sp.RegisterState("_B", [](StateProcess& p) {
        p.OnStep(1);
        return std::string("_A");
    });
    sp.Reset("_A");
    sp.Update(); // stays in _A
    sp.Update();
    EXPECT_FLOAT_EQ(sp.CurStateElapsedTime(), 0.5f);
    sp.OnStep(5); // request the move from outside, as owners sometimes do
    sp.Update();  // _A -> _B
    EXPECT_EQ(sp.CurrentState(), "_B");
    EXPECT_EQ(sp.LastState(), "_A");
    EXPECT_FLOAT_EQ(sp.CurStateElapsedTime(), 0.0f);
    EXPECT_FALSE(sp.InStep(1));
    EXPECT_EQ(sp.CurStr(), "");
    sp.Update(); // _B raises flag 1 then leaves: its flags are cleared on leaving
    EXPECT_EQ(sp.CurrentState(), "_A");
    EXPECT_FALSE(sp.InStep(3)) << "_A's flags were cleared when it was left";
    EXPECT_EQ(sp.CurStr(), "");
}

TEST_F(StateProcessTest, ResetInsideStepWinsOverResult) {
    StateProcess sp(false);
    int xRuns = 0;
    sp.RegisterState("_X", [&](StateProcess& p) {
        ++xRuns;
        EXPECT_TRUE(p.OnStep(0)) << "X always starts from its first step";
        return std::string("_X");
    });
    sp.RegisterState("_Y", [](StateProcess& p) {
        p.Reset("_X");
        return std::string("_Z");
    });
    sp.RegisterState("_Z", [](StateProcess&) { return std::string("_Z"); });
    sp.Reset("_Y");
    sp.Update();
    EXPECT_EQ(sp.CurrentState(), "_X");
    EXPECT_EQ(sp.LastState(), "_X");
    EXPECT_EQ(xRuns, 0);
    sp.Update();
    EXPECT_EQ(xRuns, 1);
    EXPECT_EQ(sp.CurrentState(), "_X");
}

TEST_F(StateProcessTest, ResetBetweenStepsIgnoresNextTransitionOnce) {
    StateProcess sp(false);
    int xFirstSteps = 0;
    sp.RegisterState("_X", [&](StateProcess& p) {
        if (p.OnStep(0)) ++xFirstSteps;
        return std::string("_W");
    });
    sp.RegisterState("_W", [](StateProcess&) { return std::string("_W"); });
    sp.Reset("_X");
    sp.Update();
    EXPECT_EQ(sp.CurrentState(), "_X");
    EXPECT_FALSE(sp.InStep(0)) << "the ignored transition still cleared X's flags";
    sp.Update();
    EXPECT_EQ(sp.CurrentState(), "_W");
    EXPECT_EQ(xFirstSteps, 2);

    // A reset state that stays simply clears the flag: the following transition is honoured.
    StateProcess stay(false);
    bool leave = false;
    stay.RegisterState("_S", [&](StateProcess&) { return std::string(leave ? "_T" : "_S"); });
    stay.RegisterState("_T", [](StateProcess&) { return std::string("_T"); });
    stay.Reset("_S");
    stay.Update();
    leave = true;
    stay.Update();
    EXPECT_EQ(stay.CurrentState(), "_T");
}

TEST_F(StateProcessTest, UnregisteredResultLogsExactLineAndStays) {
    StateProcess sp(false);
    sp.RegisterState("_None", [](StateProcess&) { return std::string("_None"); });
    sp.RegisterState("_Load", [](StateProcess&) { return std::string("_Missing"); });
    sp.Reset("_Load");
    LogCapture log;
    sp.Update();
    sp.Update();
    const std::string line = "erro state function in State Process\xEF\xBC\x8C step: _Loadret:_Missing len:2";
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{line, line}));
    EXPECT_EQ(sp.CurrentState(), "_Load");
}

TEST_F(StateProcessTest, IdleFinishedAndClear) {
    StateProcess sp(false);
    int runs = 0;
    sp.Update(); // nothing registered: no effect
    sp.RegisterState("_Run", [&](StateProcess&) {
        ++runs;
        return std::string("_Run");
    });
    sp.Update(); // current state "" : idle
    EXPECT_EQ(runs, 0);
    EXPECT_FLOAT_EQ(sp.StepDeltaTime(), -9999.0f);

    sp.Reset("_Run");
    sp.SetFinished(true);
    sp.Update();
    EXPECT_EQ(runs, 0);
    EXPECT_FLOAT_EQ(sp.CurStateElapsedTime(), 0.0f);

    sp.Reset("_Run"); // a reset clears Finished
    EXPECT_FALSE(sp.Finished());
    sp.Update();
    EXPECT_EQ(runs, 1);
    sp.OnStep(2);
    sp.Clear();
    EXPECT_EQ(sp.CurrentState(), "");
    EXPECT_EQ(sp.LastState(), "");
    EXPECT_FALSE(sp.IsRegistered("_Run"));
    sp.Update();
    EXPECT_EQ(runs, 1);
}

TEST_F(StateProcessTest, FlagMisuseIsLoggedNotFatal) {
    StateProcess sp(false);
    sp.RegisterState("_A", [](StateProcess& p) { return std::string("_A"); });
    LogCapture log;
    sp.Reset("_Ghost");
    EXPECT_FALSE(sp.OnStep(0));
    EXPECT_FALSE(sp.InStep(0));
    EXPECT_EQ(sp.CurStr(), "");
    sp.Reset("_A");
    EXPECT_FALSE(sp.OnStep(10));
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(StateProcessTest, StateMayClearTheMachineWhileRunning) {
    StateProcess sp(false);
    sp.RegisterState("_Done", [](StateProcess& p) {
        p.Clear();
        return std::string("_Done");
    });
    sp.Reset("_Done");
    LogCapture log;
    sp.Update();
    EXPECT_EQ(sp.CurrentState(), "");
    EXPECT_EQ(log.Errors().size(), 1u) << "the result names a state that no longer exists";
}
