#pragma once
// The frame loop. Each frame: the clock advances, window events feed Input, every behaviour's
// Start/Update runs, then tweens, then routines, then LateUpdate, then the end-of-frame work
// (pending destroys), then the render and present hooks. With a display it opens an SDL window;
// without one (or with `headless`) it runs the same loop with a fixed time step and no window.
// The window is drawn only in frames that follow a change (engine/app/Redraw.h): an idle editor
// steps its scene at the target rate but draws nothing.
// GL contexts are not made here: the GPU layer plugs in through the window and the hooks.
#include <functional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace Engine {

struct AppOptions {
    bool headless = false; // also chosen when no display is reachable
    int maxFrames = -1;    // Run stops after this many frames (< 0: until Quit)
    std::string title = "Quorvel";
    int width = 1280; // window size, or the screen size reported when headless
    int height = 720;
    float headlessStep = 1.0f / 60.0f; // the fixed step of headless frames
    // Pace frames to Time::TargetFrameRate. Windowed runs always pace; headless runs only when
    // asked (an export or a test runs as fast as it can).
    bool paceHeadless = false;
    // Run the render and present hooks only in frames after a redraw request (Redraw). Windowed
    // runs always do; headless runs only when asked (a headless driver such as a picture taken
    // after N frames draws every frame).
    bool drawOnChangeHeadless = false;
    // Opens the window in place of the loop's own plain one (the GPU layer makes it together with
    // its GL context); the loop reads its events and size but does not destroy it. A null
    // result falls back to headless.
    std::function<SDL_Window*()> createWindow;
    // Runs after the scene is torn down and before SDL shuts down: releases the window and the
    // GL context of either mode.
    std::function<void()> releaseGraphics;
};

class Application {
public:
    // Opens the window (or not). Returns false only when SDL itself fails in windowed mode and
    // the headless fallback is refused too; the reason is logged.
    static bool Init(const AppOptions& options);
    // Runs frames until Quit, a window close, SIGINT/SIGTERM, or maxFrames; then Shutdown.
    // Returns the exit code (0 unless SetExitCode changed it).
    static int Run();
    // One frame (tests and drivers that own their loop). Works without Init (headless).
    static void Step();
    // Quit callbacks and OnApplicationQuit, destroys the scene, closes the window. Idempotent.
    static void Shutdown();

    static void Quit(); // finishes the current frame, then stops
    // The window's close button or the desktop's quit: `handler` answers whether to quit now (one
    // that keeps the window open may Quit later). Without a handler the loop quits; a signal
    // always does.
    static void SetCloseHandler(std::function<bool()> handler);
    static void RequestClose();
    // Work is waiting for the next frame (frames of the preview being made): it starts as soon as
    // this one ends instead of at the paced time, and takes no slot of the paced ones. Asked again
    // in each frame that has such work.
    static void HurryNextFrame();
    // Work falls due at `realtime` (Time::RealtimeSinceStartup seconds; a played frame): the next
    // frame starts then if that comes before its paced time, and the pacing goes on from there.
    // Asked again in each frame that has such work.
    static void WakeAt(double realtime);
    // This frame draws nothing even when something changed (the next played frame being made
    // while the window shows the one before): what changed is drawn by the next frame that draws.
    static void HoldDrawing();
    static bool QuitRequested();
    static void SetExitCode(int code);

    static bool IsHeadless();
    static bool IsPaused();
    // The platform went to the background (or came back): pause callbacks, OnApplicationPause.
    static void SetPaused(bool paused);

    static SDL_Window* Window(); // null when headless
    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height); // headless runs and tests

    // Hooks; each returns an id for RemoveHook. Pause callbacks get true when pausing.
    static int AddQuitCallback(std::function<void()> callback);
    static int AddPauseCallback(std::function<void(bool paused)> callback);
    // Every SDL event after Input has seen it (text editing, file drop, window changes).
    static int AddEventCallback(std::function<void(const SDL_Event&)> callback);
    static void RemoveHook(int id);

    // The GPU layer's drawing of the frame and its buffer swap; either may be empty.
    static void SetRenderHook(std::function<void()> render);
    static void SetPresentHook(std::function<void()> present);

    // The frame loop's wait between paced frames, on the Time clock (tests put one in that moves
    // their clock); empty: the thread sleeps.
    static void SetWaitHook(std::function<void(double seconds)> wait);

    // Back to the state before Init (tests): scene cleared, clock and input reset, hooks removed.
    static void ResetForTests();
};

} // namespace Engine
