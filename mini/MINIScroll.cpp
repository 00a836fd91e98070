/*
 * Turns pointer travel, wheel notches and elapsed time into values for a dial-like number control.
 * A drag maps travel to a value; on release, ReleaseMomentum measures the speed and Release picks
 * between snapping, stopping and a fling, which Fling then advances one time step per call. TickX
 * and TickValue place the dial's marks and label them. Only Fling holds state; the other functions
 * depend on their arguments alone.
 */
#include "mini/MINIScroll.h"

#include <cmath>

namespace Quorvel::MINI {

// On a wheel 200 wide with range 10, moving 50 to the left adds 50 / 200 * 0.8 * 10 = 2. A width
// of zero, or NaN, leaves the value alone.
float MINIScroll::DragValue(float startValue, float startX, float x, float width, float range) {
    if (!(width > 0.0f)) return startValue;
    return startValue + (startX - x) / width * Sensitivity * range;
}

float MINIScroll::WheelValue(float value, float notches, float range) {
    return value + notches * range / static_cast<float>(UNIT_COUNT);
}

// Positive for a move to the right, the opposite sign to DragValue's change; Step subtracts it, so
// the fling carries on in the drag's direction.
float MINIScroll::ReleaseMomentum(float startX, float x, float width, float seconds) {
    if (!(width > 0.0f) || !(seconds > 0.0f)) return 0.0f;
    return ((x - startX) / width * Sensitivity) / seconds * 0.5f;
}

bool MINIScroll::Snaps(float value, float origin, float range) {
    return std::fabs(value - origin) < SNAP_THRESHOLD * range;
}

// Snapping is tested first, so a fast release close to the origin still snaps.
MINIScroll::ERelease MINIScroll::Release(float value, float origin, float range, float momentum) {
    if (Snaps(value, origin, range)) return ERelease::Snap;
    if (std::fabs(momentum) < MinMomentum) return ERelease::Stop;
    return ERelease::Fling;
}

void MINIScroll::Fling::Start(float m) {
    momentum = startMomentum = m;
    elapsed = 0.0f;
    on = true;
}

float MINIScroll::Fling::Step(float value, float origin, float range, float dt) {
    if (!on) return value;
    if (startMomentum * momentum < 0.0f || elapsed >= FlingSeconds) {
        on = false;
        return value;
    }
    const float left = FlingSeconds - elapsed;
    // The factor falls with the square of the time left, from 0.49 at the start to 0 at 0.7 s, so
    // the motion eases out.
    const float step = left * left * (dt * momentum);
    float v = value - step;
    const bool away = (value > origin && momentum < 0.0f) || (value < origin && momentum > 0.0f);
    if (away && std::fabs(v - origin) < SNAP_THRESHOLD * range) {
        v = origin;
        on = false;
    }
    momentum -= step;
    elapsed += dt;
    return v;
}

float MINIScroll::TickX(int i, float left, float right, float offset) {
    const float w = right - left;
    const float c = std::fmod(offset, 1.0f);
    // The 60 ticks span three control widths, 20 to each, with a spare width on either side. A
    // whole offset would shift them by exactly 20 places, so only its fraction is needed and the
    // row looks endless.
    return (left - w) + (right - left + 2.0f * w) * (static_cast<float>(i) / Ticks - c / 3.0f);
}

// The middle of the wheel reads origin + offset * range, and each edge lies half a range from it.
float MINIScroll::TickValue(float x, float left, float width, float origin, float range, float offset) {
    return origin + range * ((x - left) / width - 0.5f + offset);
}

} // namespace Quorvel::MINI
