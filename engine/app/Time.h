#pragma once
// The frame clock. The frame loop advances it once per frame; everything else only reads it.
// In fixed-step mode (headless runs, tests) every frame lasts exactly the step, so runs repeat.
#include <functional>

namespace Engine {

class Time {
public:
    static float DeltaTime();             // seconds of this frame, times the time scale
    static float UnscaledDeltaTime();     // seconds of this frame
    static float CurrentTime();           // scaled seconds since start-up (sum of DeltaTime)
    static float UnscaledTime();          // sum of UnscaledDeltaTime
    static double RealtimeSinceStartup(); // wall-clock seconds since start-up, whatever the step
    static int FrameCount();              // 0 during the first frame, then +1 per frame

    static float TimeScale();
    static void SetTimeScale(float scale); // negative or NaN is refused (kept at the old value)

    // A step > 0 makes every frame that long; 0 measures real time between frames.
    static void SetFixedStep(float seconds);
    static float FixedStep();
    // Real-time frames longer than this count as this long (a stall must not jump animations).
    static void SetMaximumDeltaTime(float seconds);

    static void SetTargetFrameRate(int fps); // <= 0: as fast as possible
    static int TargetFrameRate();

    // The wall clock, replaceable by tests; returns seconds on any fixed origin.
    using Clock = std::function<double()>;
    static void SetClock(Clock clock); // null restores the steady clock

    // Frame loop only.
    static void BeginFrame(); // computes this frame's deltas
    static void EndFrame();   // counts the frame
    static void Reset();      // back to the state at start-up (tests)
};

} // namespace Engine
