#pragma once
// The arithmetic of the MINI scroll-wheel number: a drag across one control width moves the
// value by 0.8 of its range (rightwards lowers it), a release near the starting value snaps onto
// it, and a fast release keeps the wheel turning for at most 0.7 s with shrinking steps.
namespace Quorvel::MINI {

struct MINIScroll {
    static constexpr float Sensitivity = 0.8f;
    static constexpr float SNAP_THRESHOLD = 0.01f;
    static constexpr float FlingSeconds = 0.7f;
    static constexpr float MinMomentum = 0.5f;
    static constexpr int UNIT_COUNT = 20;
    static constexpr int Ticks = 60;

    // The value during a drag from `startX` to `x` on a wheel `width` pixels wide.
    static float DragValue(float startValue, float startX, float x, float width, float range);
    // A mouse wheel turns the dial one short tick (a UNIT_COUNT-th of the range) per notch, up
    // for more, as a drag to the left does.
    static float WheelValue(float value, float notches, float range);
    // The momentum a release gives: finger travel in widths x 0.8 per second, halved.
    static float ReleaseMomentum(float startX, float x, float width, float seconds);
    // Within 1 % of the range from the starting value.
    static bool Snaps(float value, float origin, float range);

    enum class ERelease { Snap, Stop, Fling };
    static ERelease Release(float value, float origin, float range, float momentum);

    // The fling's state and one step of it.
    struct Fling {
        float momentum = 0.0f, startMomentum = 0.0f, elapsed = 0.0f;
        bool on = false;
        void Start(float m);
        // The next value from `value`, or `value` unchanged with `on` cleared when the fling ends.
        float Step(float value, float origin, float range, float dt);
    };

    // World x of tick i (of 60) for a wheel spanning [left, right] at offset f (in ranges).
    static float TickX(int i, float left, float right, float offset);
    // The value a tick at `x` stands for.
    static float TickValue(float x, float left, float width, float origin, float range, float offset);
};

} // namespace Quorvel::MINI
