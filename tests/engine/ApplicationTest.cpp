/*
 * Drives the application loop by whole frames and checks what happened through a shared journal,
 * in which Recorder components and hooks write entries in the order they are called. The
 * application, its clock and the tweens are reached through static calls, so state carries over
 * between runs and several tests call ResetForTests before or after Init. Headless runs advance by
 * a fixed step, which makes frame counts and tween values exact. The windowed test instead pushes
 * SDL events into the queue and runs a frame to have them handled.
 */
#include "EngineFixture.h"
#include "EnvGuard.h"

#include "engine/input/Input.h"

#include <SDL.h>

#include <csignal>
#include <stdexcept>

#include "engine/app/Application.h"
#include "engine/tween/Tween.h"

using namespace Engine;
using QvTest::Recorder;

class ApplicationTest : public QvTest::EngineFixture {};

TEST_F(ApplicationTest, OneFrameRunsItsStagesInOrder) {
    auto& j = journal;
    Recorder* r = SceneObject::Create("R")->AddComponent<Recorder>(&j, "r");
    r->onUpdate = [&j](Recorder& me) {
        // The work is set up in frame 0 only; the second frame then shows just what carries over.
        if (Time::FrameCount() != 0) return;
        // The journal is passed as an argument, not captured. The lambda object is gone after this
        // statement, while the coroutine resumes a frame later; arguments are kept in the
        // coroutine's own frame, captures are not.
        me.StartRoutine([](std::vector<std::string>* jj) -> Routine {
            jj->push_back("routine first step");
            co_await NextFrame();
            jj->push_back("routine resumed");
        }(&j));
        // Made during Update, it already runs in the same frame, because tweens come after Update.
        Tweens::To(0.0f, 1.0f, 1.0f, [&j](float) { j.push_back("tween"); })->SetDelay(0.0f);
        SceneObject* doomed = SceneObject::Create("Doomed");
        doomed->AddComponent<Recorder>(&j, "doomed");
        // Destruction is deferred: Awake and OnEnable were called when the component was added,
        // and OnDisable and OnDestroy follow after LateUpdate but before the render. It never
        // reaches Start.
        SceneObject::Destroy(doomed);
    };
    Application::SetRenderHook([&j] { j.push_back("render"); });
    Application::SetPresentHook([&j] { j.push_back("present"); });
    // Drops what creating the components wrote, so the journal begins with the first frame.
    j.clear();
    Frames(2);
    const std::vector<std::string> expected = {
        "r:Start", "r:Update", "routine first step", "doomed:Awake", "doomed:OnEnable", "tween", "r:LateUpdate",
        "doomed:OnDisable", "doomed:OnDestroy", "render", "present",
        // second frame: the routine resumes after Update and tweens, before LateUpdate
        "r:Update", "tween", "routine resumed", "r:LateUpdate", "render", "present"};
    EXPECT_EQ(j, expected);
}

TEST_F(ApplicationTest, RunStopsAfterMaxFramesOrQuitAndCallsQuitHooks) {
    struct Case {
        int maxFrames;
        int quitAtFrame;
        int expectFrames;
    };
    // A limit of 3 gives three frames and a limit of 0 gives none. With -1 there is no limit: the
    // quit comes in frame 4, counted from 0, and that frame still finishes, so five updates run.
    for (Case c : {Case{3, -1, 3}, Case{0, -1, 0}, Case{-1, 4, 5}}) {
        Application::ResetForTests();
        journal.clear();
        AppOptions o;
        o.headless = true;
        o.maxFrames = c.maxFrames;
        ASSERT_TRUE(Application::Init(o));
        EXPECT_TRUE(Application::IsHeadless());
        EXPECT_EQ(Time::FixedStep(), o.headlessStep);
        int frames = 0, quitCalls = 0;
        Recorder* r = SceneObject::Create("R")->AddComponent<Recorder>(&journal, "r");
        r->onUpdate = [&](Recorder&) {
            ++frames;
            if (Time::FrameCount() == c.quitAtFrame) Application::Quit();
        };
        Application::AddQuitCallback([&] { ++quitCalls; });
        EXPECT_EQ(Application::Run(), 0);
        EXPECT_EQ(frames, c.expectFrames) << c.maxFrames;
        // This holds for zero frames too: the quit hooks and OnApplicationQuit do not depend on a
        // frame having run.
        EXPECT_EQ(quitCalls, 1);
        // OnApplicationQuit comes before the scene is torn down.
        auto quit = std::find(journal.begin(), journal.end(), "r:Quit");
        auto destroyed = std::find(journal.begin(), journal.end(), "r:OnDestroy");
        ASSERT_NE(quit, journal.end());
        EXPECT_LT(quit, destroyed);
        Application::Shutdown(); // idempotent
        EXPECT_EQ(quitCalls, 1);
    }
}

TEST_F(ApplicationTest, ATerminateSignalIsAQuitRequestAtOnceWithinAFrame) {
    // Long work within one frame (a replay of painted strokes) asks whether to stop: the signal
    // must answer before the frame ends.
    Application::ResetForTests();
    AppOptions o;
    o.headless = true;
    ASSERT_TRUE(Application::Init(o));
    bool seenWithinFrame = false;
    Recorder* r = SceneObject::Create("R")->AddComponent<Recorder>(&journal, "r");
    r->onUpdate = [&](Recorder&) {
        if (Time::FrameCount() != 0) return;
        EXPECT_FALSE(Application::QuitRequested());
        // raise returns after the handler has run, so the next line can already read the request.
        // Without a handler in place, SIGTERM would end the test process.
        raise(SIGTERM);
        seenWithinFrame = Application::QuitRequested();
    };
    // No frame limit was set, so the return of Run itself shows that the signal ended the loop.
    EXPECT_EQ(Application::Run(), 0);
    EXPECT_TRUE(seenWithinFrame);
    Application::ResetForTests();
    EXPECT_FALSE(Application::QuitRequested());
}

TEST_F(ApplicationTest, PauseReachesBehavioursAndCallbacksOncePerChange) {
    auto& j = journal;
    SceneObject::Create("R")->AddComponent<Recorder>(&j, "r");
    std::vector<bool> seen;
    // The returned id is what RemoveHook needs later to take this callback out.
    int id = Application::AddPauseCallback([&](bool p) { seen.push_back(p); });
    j.clear();
    Application::SetPaused(true);
    // A repeated value is no change and must not be reported again.
    Application::SetPaused(true);
    Application::SetPaused(false);
    Application::RemoveHook(id);
    // The callback is gone but the behaviour still listens, so the journal gets a third entry
    // while `seen` stays at two.
    Application::SetPaused(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(j, (std::vector<std::string>{"r:Pause", "r:Resume", "r:Pause"}));
    EXPECT_TRUE(Application::IsPaused());
}

TEST_F(ApplicationTest, TweensEaseLoopAndDieWithTheirTarget) {
    Time::SetFixedStep(0.25f);
    std::vector<float> values;
    bool completed = false;
    Tweens::To(0.0f, 8.0f, 1.0f, [&](float v) { values.push_back(v); })->SetEase(Ease::Linear)->OnComplete([&] {
        completed = true;
    });
    // Four steps of 0.25 fill the second, giving 2, 4, 6 and 8. The fifth frame shows that a
    // finished tween is not called again.
    Frames(5);
    EXPECT_EQ(values, (std::vector<float>{2, 4, 6, 8}));
    EXPECT_TRUE(completed);

    std::vector<float> yoyo;
    Tweens::To(0.0f, 1.0f, 0.5f, [&](float v) { yoyo.push_back(v); })
        ->SetEase(Ease::Linear)
        ->SetLoops(2, LoopType::Yoyo);
    Frames(5);
    EXPECT_EQ(yoyo, (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f}));

    SceneObject* target = SceneObject::Create("Panel");
    int updates = 0, kills = 0;
    // Ten seconds is far longer than the test runs, so only the loss of its target can end this
    // tween.
    Tweens::To(0.0f, 1.0f, 10.0f, [&](float) { ++updates; })->SetTarget(target)->OnKill([&] { ++kills; });
    Frames(1);
    SceneObject::Destroy(target);
    Frames(2);
    EXPECT_EQ(updates, 2); // the target lives to the end of the frame it was destroyed in
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    bool fired = false;
    Tweens::Delay(0.5f, [&] { fired = true; });
    // At scale 0, four frames add nothing to the delay. Back at 1, two steps of 0.25 make up the
    // 0.5 it waits for.
    Time::SetTimeScale(0.0f);
    Frames(4);
    EXPECT_FALSE(fired); // scaled time stands still
    Time::SetTimeScale(1.0f);
    Frames(2);
    EXPECT_TRUE(fired);

    for (Ease e :
         {Ease::Linear, Ease::InOutCubic, Ease::OutBack, Ease::InOutElastic, Ease::OutBounce, Ease::InOutExpo}) {
        // The ends are compared exactly, so a tween lands on its final value without rounding
        // error even with elastic or bouncing curves. NaN counts as the start.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, NAN), 0.0f);
    }
    EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.5f), 0.5f, 1e-6f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f); // overshoots below the start
}

TEST_F(ApplicationTest, WindowedLoopTurnsWindowEventsIntoInputAndQuit) {
    QvTest::EnvGuard env;
    // Must be set before Init, since SDL chooses its video driver when it starts.
    env.Set("SDL_VIDEODRIVER", std::string("dummy")); // a window without a display server
    AppOptions o;
    o.width = 320;
    o.height = 200;
    ASSERT_TRUE(Application::Init(o));
    // Init can succeed without a window by going headless, and then there is nothing here to test.
    if (Application::IsHeadless()) GTEST_SKIP() << "SDL has no dummy video driver here";
    ASSERT_NE(Application::Window(), nullptr);
    EXPECT_EQ(Time::FixedStep(), 0.0f); // windowed frames run on the real clock
    EXPECT_EQ(Application::ScreenWidth(), 320);

    int events = 0;
    Application::AddEventCallback([&](const SDL_Event&) { ++events; });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_GE(events, 1);
    EXPECT_FALSE(Application::QuitRequested());

    // The window's close asks the close handler first: kept open, then closed when it agrees.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    int asked = 0;
    bool agree = false;
    // The handler reads `agree` by reference, so the test changes the answer later without setting
    // a new handler.
    Application::SetCloseHandler([&] {
        ++asked;
        return agree;
    });
    SDL_PushEvent(&quit);
    Frames(1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Application::QuitRequested()) << "the handler keeps the window open";
    agree = true;
    SDL_PushEvent(&quit);
    SDL_PushEvent(&quit); // the window's close and SDL's quit in one frame: asked once
    Frames(1);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Application::QuitRequested());
    // The handler refers to local variables of this test and must not stay behind after they are
    // gone.
    Application::SetCloseHandler(nullptr);
    Application::Shutdown();
    EXPECT_EQ(Application::Window(), nullptr);
}

TEST_F(ApplicationTest, WithoutACloseHandlerOrWithAFailingOneACloseQuits) {
    // No frame is run here: without a handler the request takes effect within the call.
    Application::RequestClose();
    EXPECT_TRUE(Application::QuitRequested());
    Application::ResetForTests();
    // The return type is written out because a body that only throws would otherwise give void,
    // which cannot serve as an answer.
    Application::SetCloseHandler([]() -> bool { throw std::runtime_error("broken"); });
    Application::RequestClose();
    EXPECT_TRUE(Application::QuitRequested()) << "a handler that fails does not trap the window";
    Application::ResetForTests();
}
