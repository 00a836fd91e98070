/*
 * Computes eased values between start and end for a progress t that runs from 0 to 1. Get selects
 * a curve by interpolation kind and direction; the power, bounce and elastic families share the
 * helpers at the top. In curves begin slowly, Out curves are their mirror image, and InOut curves
 * fit one of each into half the time and half the range. Nothing here keeps state or clamps t.
 */
#include "core/Easing.h"

#include <algorithm>
#include <cmath>

namespace Quorvel {
namespace {

constexpr float PI = 3.14159274f; // pi rounded to float, as the single-precision maths uses

float pow2(float x) { return std::pow(2.0f, x); }

// Power by repeated multiplication, in float.
float ipow(float x, int n) {
    // Starts from x, so n must be at least 1; x = 0.5 with n = 3 gives 0.125.
    float r = x;
    for (int i = 1; i < n; ++i) r *= x;
    return r;
}

float easeInPow(float start, float end, float t, int n) { return start + (end - start) * ipow(t, n); }
// Mirrors easeInPow by raising the remaining time: from 0 to 100 at t = 0.5 with n = 2 this gives
// 75, where In gives 25.
float easeOutPow(float start, float end, float t, int n) { return start + (end - start) * (1.0f - ipow(1.0f - t, n)); }
float easeInOutPow(float start, float end, float t, int n) {
    const float c = end - start;
    // v runs from 0 to 2, one unit per half. From 0 to 100 with n = 2, t = 0.25 gives 12.5 and t =
    // 0.75 gives 87.5; both branches meet at 50.
    const float v = 2.0f * t;
    if (v < 1.0f) return start + (c / 2.0f) * ipow(v, n);
    return start + c - (c / 2.0f) * ipow(2.0f - v, n);
}

// Damped rectified cosine: P(0) = 1, falling towards 0.
float bounceP(float u, float px, float py) {
    // px sets how often the curve touches zero and py how fast it dies down. With px = 0.2, F is 7
    // and the cosine reaches zero twice, near u = 0.47 and u = 0.82.
    const float F = 175.0f * (px * px);
    const float D = 8.0f * py + 2.0f;
    // Squaring u brings the bounces closer together as u grows.
    const float u2 = u * u;
    return std::exp(-D * u2) * std::fabs(std::cos(F * u2));
}

// One full wave spans 0.6 / F of phase, so F = 2 gives a wave 0.3 long.
float elasticSin(float phase, float F) { return std::sin(phase * PI * F / 0.3f); }

} // namespace

float Easing::easeInSine(float start, float end, float t) {
    const float c = end - start;
    // The cosine falls from 1 to 0 over a quarter wave; from 0 to 100, t = 0.5 gives about 29.3.
    return start + c - c * std::cos(t * PI / 2.0f);
}
float Easing::easeOutSine(float start, float end, float t) { return start + (end - start) * std::sin(t * PI / 2.0f); }
float Easing::easeInOutSine(float start, float end, float t) {
    // Half a cosine wave: the bracket goes from 0 to -2, which the minus sign and the halving turn
    // into 0 to the full range.
    return start - ((end - start) / 2.0f) * (std::cos(PI * t) - 1.0f);
}

// The four power families differ only in n, from 2 to 5. Halfway from 0 to 100 the In curves give
// 25, 12.5, 6.25 and 3.125.
float Easing::easeInQuad(float s, float e, float t) { return easeInPow(s, e, t, 2); }
float Easing::easeOutQuad(float s, float e, float t) { return easeOutPow(s, e, t, 2); }
float Easing::easeInOutQuad(float s, float e, float t) { return easeInOutPow(s, e, t, 2); }
float Easing::easeInCubic(float s, float e, float t) { return easeInPow(s, e, t, 3); }
float Easing::easeOutCubic(float s, float e, float t) { return easeOutPow(s, e, t, 3); }
float Easing::easeInOutCubic(float s, float e, float t) { return easeInOutPow(s, e, t, 3); }
float Easing::easeInQuart(float s, float e, float t) { return easeInPow(s, e, t, 4); }
float Easing::easeOutQuart(float s, float e, float t) { return easeOutPow(s, e, t, 4); }
float Easing::easeInOutQuart(float s, float e, float t) { return easeInOutPow(s, e, t, 4); }
float Easing::easeInQuint(float s, float e, float t) { return easeInPow(s, e, t, 5); }
float Easing::easeOutQuint(float s, float e, float t) { return easeOutPow(s, e, t, 5); }
float Easing::easeInOutQuint(float s, float e, float t) { return easeInOutPow(s, e, t, 5); }

// The factor is 2^-10 at t = 0 and exactly 1 at t = 1, so from 0 to 1024 the curve begins at 1.
// easeOutExpo mirrors this and ends at 1023.
float Easing::easeInExpo(float start, float end, float t) { return start + (end - start) * pow2(10.0f * (t - 1.0f)); }
float Easing::easeOutExpo(float start, float end, float t) { return start + (end - start) * (1.0f - pow2(-10.0f * t)); }
float Easing::easeInOutExpo(float start, float end, float t) {
    const float c = end - start;
    const float v = 2.0f * t;
    if (v < 1.0f) return start + (c / 2.0f) * pow2(10.0f * (v - 1.0f));
    return start + (c / 2.0f) * (2.0f - pow2(-10.0f * (v - 1.0f)));
}

float Easing::easeInCirc(float start, float end, float t) {
    // Follows a quarter circle: t = 0.6 gives a root of 0.8 and so 0.2 of the range. Beyond t = 1
    // the root's argument is negative and the result is NaN.
    return start - (end - start) * (std::sqrt(1.0f - t * t) - 1.0f);
}
float Easing::easeOutCirc(float start, float end, float t) {
    const float u = t - 1.0f;
    return start + (end - start) * std::sqrt(1.0f - u * u);
}
float Easing::easeInOutCirc(float start, float end, float t) {
    const float c = end - start;
    const float v = 2.0f * t;
    if (v < 1.0f) return start - (c / 2.0f) * (std::sqrt(1.0f - v * v) - 1.0f);
    // Shifts the second half to -1 to 0, where the root climbs back to 1; t = 0.7 gives u = -0.6
    // and 0.9 of the range.
    const float u = v - 2.0f;
    return start + (c / 2.0f) * (std::sqrt(1.0f - u * u) + 1.0f);
}

float Easing::easeInBack(float start, float end, float t) {
    // The two constants differ by 1, so t = 1 lands on end. Below t of about 0.63 the factor is
    // negative: t = 0.5 gives about -0.088, so the result first passes behind start.
    return start + (end - start) * (t * t) * (2.70158f * t - 1.70158f);
}
float Easing::easeOutBack(float start, float end, float t) {
    const float u = t - 1.0f;
    // The same overshoot mirrored: t = 0.5 gives about 1.088 of the range, beyond end.
    return start + (end - start) * ((u * u) * (2.70158f * u + 1.70158f) + 1.0f);
}
float Easing::easeInOutBack(float start, float end, float t) {
    const float c = end - start;
    const float v = 2.0f * t;
    // The constants are larger than in easeInBack because each half covers only half the range; t
    // = 0.25 gives about -0.1 of the full range.
    if (v < 1.0f) return start + (c / 2.0f) * (v * v) * (3.5949095f * v - 2.5949095f);
    const float u = v - 2.0f;
    return start + (c / 2.0f) * ((u * u) * (3.5949095f * u + 2.5949095f) + 2.0f);
}

float Easing::easeInBounce(float start, float end, float t, float px, float py) {
    // Plays the bounce backwards: t = 1 gives P(0) = 1 and so end.
    return start + (end - start) * bounceP(1.0f - t, px, py);
}
float Easing::easeOutBounce(float start, float end, float t, float px, float py) {
    // Measured from end, so that P(0) = 1 yields start at t = 0.
    return end + (start - end) * bounceP(t, px, py);
}
float Easing::easeInOutBounce(float start, float end, float t, float px, float py) {
    const float c = end - start;
    const float v = 2.0f * t;
    // The In half receives 1 - v and the Out half v - 1; both are 0 at t = 0.5, where each side
    // gives the midpoint.
    if (t < 0.5f) return start + (c / 2.0f) * bounceP(1.0f - v, px, py);
    return start + c / 2.0f + (c / 2.0f) * (1.0f - bounceP(v - 1.0f, px, py));
}

float Easing::easeInElastic(float start, float end, float t, float px, float py) {
    // The exact ends are returned directly because the wave need not hit them: with px = 0, F is
    // 0, the sine vanishes and the formula would give start even at t = 1.
    if (t == 0.0f) return start;
    if (t == 1.0f) return end;
    const float c = end - start;
    // D sets how fast the swing grows: with py = 0 it is 10, so the amplitude rises from 2^-10 to
    // 1.
    const float D = 40.0f * py + 10.0f;
    const float F = 40.0f * (px * px);
    return start - c * pow2(D * (t - 1.0f)) * elasticSin(t - 1.0f - 0.075f, F);
}
float Easing::easeOutElastic(float start, float end, float t, float px, float py) {
    if (t == 0.0f) return start;
    if (t == 1.0f) return end;
    const float c = end - start;
    const float D = 40.0f * py + 10.0f;
    // The cap keeps F at 40 or below, however large px is.
    const float F = 40.0f * std::min(px * px, 1.0f);
    return end + c * pow2(-D * t) * elasticSin(t - 0.075f, F);
}
float Easing::easeInOutElastic(float start, float end, float t, float px, float py) {
    if (t == 0.0f) return start;
    const float v = 2.0f * t;
    if (v == 2.0f) return end;
    const float c = end - start;
    const float D = 40.0f * py + 10.0f;
    const float F = 40.0f * std::min(px * px, 1.0f);
    // One sine serves both halves, with its phase counted from the middle; the amplitude grows up
    // to v = 1 and decays after it.
    const float s = elasticSin(v - 1.0f - 0.075f, F);
    if (v < 1.0f) return start - (c / 2.0f) * pow2(D * (v - 1.0f)) * s;
    return end + (c / 2.0f) * pow2(-D * (v - 1.0f)) * s;
}

float Easing::Get(float start, float end, float t, EInterpolation interpolation, EEasing easing, float px, float py) {
    const int dir = static_cast<int>(easing); // 0 In, 1 Out, anything else InOut
    // Works for the curves that take only start, end and t. Bounce and Elastic also need px and
    // py, so they are dispatched by hand below.
    auto pick = [&](auto in, auto out, auto inOut) {
        return dir == 0 ? in(start, end, t) : dir == 1 ? out(start, end, t) : inOut(start, end, t);
    };
    switch (interpolation) {
    case EInterpolation::Linear: return t;
    case EInterpolation::Sine: return pick(easeInSine, easeOutSine, easeInOutSine);
    case EInterpolation::Quadratic: return pick(easeInQuad, easeOutQuad, easeInOutQuad);
    case EInterpolation::Cubic: return pick(easeInCubic, easeOutCubic, easeInOutCubic);
    case EInterpolation::Quartic: return pick(easeInQuart, easeOutQuart, easeInOutQuart);
    case EInterpolation::Quintic: return pick(easeInQuint, easeOutQuint, easeInOutQuint);
    case EInterpolation::Exponential: return pick(easeInExpo, easeOutExpo, easeInOutExpo);
    case EInterpolation::Circular: return pick(easeInCirc, easeOutCirc, easeInOutCirc);
    case EInterpolation::Back: return pick(easeInBack, easeOutBack, easeInOutBack);
    case EInterpolation::Bounce:
        return dir == 0   ? easeInBounce(start, end, t, px, py)
               : dir == 1 ? easeOutBounce(start, end, t, px, py)
                          : easeInOutBounce(start, end, t, px, py);
    case EInterpolation::Elastic:
        if (dir == 0) return easeInElastic(start, end, t, px, py);
        if (dir == 1) return easeOutElastic(start, end, t, px, py);
        return easeInOutElastic(start, end, t, px, py);
    }
    // A kind beyond the known range behaves as Elastic InOut.
    return easeInOutElastic(start, end, t, px, py);
}

} // namespace Quorvel
