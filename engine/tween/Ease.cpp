/*
 * Maps linear time to eased progress. Evaluate settles the two ends first, then picks a formula
 * for the open range between them. Most in-out curves are built by inOut from their "in" half, and
 * the bounce curves share outBounce.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;

// Four parabolas that meet at height 1, with low points at 0, 0.75, 0.9375 and 0.984375. As n
// equals d * d, the first one reaches exactly 1 at t = 1 / d.
float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

template <typename In>
float inOut(float t, In in) {
    // The second half is the first turned about the midpoint. For x * x, t = 0.25 gives 0.125 and
    // t = 0.75 gives 0.875.
    return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

} // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f; // NaN counts as the start
    // The exact ends matter for the exponential curves: the InExpo formula would give about 0.001
    // at 0, and OutExpo about 0.999 at 1.
    if (t >= 1.0f) return 1.0f;
    auto pow = [](float x, float p) { return std::pow(x, p); };
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return inOut(t, [](float x) { return x * x; });
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return inOut(t, [](float x) { return x * x * x; });
    case Ease::InQuart: return pow(t, 4.0f);
    case Ease::OutQuart: return 1.0f - pow(1.0f - t, 4.0f);
    case Ease::InOutQuart: return inOut(t, [](float x) { return x * x * x * x; });
    case Ease::InQuint: return pow(t, 5.0f);
    case Ease::OutQuint: return 1.0f - pow(1.0f - t, 5.0f);
    case Ease::InOutQuint: return inOut(t, [](float x) { return x * x * x * x * x; });
    case Ease::InExpo: return pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - pow(2.0f, -10.0f * t);
    case Ease::InOutExpo: return inOut(t, [](float x) { return x <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * x - 10.0f); });
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    // The max keeps a rounding error from putting a negative number under the root.
    case Ease::InOutCirc: return inOut(t, [](float x) { return 1.0f - std::sqrt(std::max(0.0f, 1.0f - x * x)); });
    // Dips to about -0.1 near t = 0.42 before rising.
    case Ease::InBack: return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
        float u = t - 1.0f;
        return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
    }
    case Ease::InOutBack: {
        // inOut halves the curve, so the larger constant deepens the dip to about -0.2, which ends
        // up near -0.1 again.
        const float c = kBack * 1.525f;
        return inOut(t, [c](float x) { return x * x * ((c + 1.0f) * x - c); });
    }
    case Ease::InElastic: return -pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * kPi / 3.0f));
    case Ease::OutElastic: return pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    case Ease::InOutElastic:
        return inOut(t, [](float x) {
            if (x <= 0.0f) return 0.0f;
            return -std::pow(2.0f, 10.0f * x - 10.0f) * std::sin((x * 10.0f - 10.75f) * (2.0f * kPi / 3.0f));
        });
    case Ease::InBounce: return 1.0f - outBounce(1.0f - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return inOut(t, [](float x) { return 1.0f - outBounce(1.0f - x); });
    }
    // Reached only by a value outside the enum, which then behaves as linear.
    return t;
}

} // namespace Engine
