#pragma once
// Eased values between two numbers for the eleven interpolation kinds and three directions.
// All arithmetic is 32-bit float so keyed values match across builds.
namespace Quorvel {

enum class EInterpolation : int {
    Linear = 0,
    Sine = 1,
    Quadratic = 2,
    Cubic = 3,
    Quartic = 4,
    Quintic = 5,
    Exponential = 6,
    Circular = 7,
    Back = 8,
    Bounce = 9,
    Elastic = 10,
};

enum class EEasing : int { In = 0, Out = 1, InOut = 2 };

class Easing {
public:
    // `t` is not clamped. Linear returns `t` itself. Bounce and Elastic take a frequency `px`
    // and a decay `py`; most callers pass 0.25 and 0.
    static float Get(float start, float end, float t, EInterpolation interpolation, EEasing easing, float px, float py);

    static float easeInSine(float start, float end, float value);
    static float easeOutSine(float start, float end, float value);
    static float easeInOutSine(float start, float end, float value);
    static float easeInQuad(float start, float end, float value);
    static float easeOutQuad(float start, float end, float value);
    static float easeInOutQuad(float start, float end, float value);
    static float easeInCubic(float start, float end, float value);
    static float easeOutCubic(float start, float end, float value);
    static float easeInOutCubic(float start, float end, float value);
    static float easeInQuart(float start, float end, float value);
    static float easeOutQuart(float start, float end, float value);
    static float easeInOutQuart(float start, float end, float value);
    static float easeInQuint(float start, float end, float value);
    static float easeOutQuint(float start, float end, float value);
    static float easeInOutQuint(float start, float end, float value);
    static float easeInExpo(float start, float end, float value);
    static float easeOutExpo(float start, float end, float value);
    static float easeInOutExpo(float start, float end, float value);
    static float easeInCirc(float start, float end, float value);
    static float easeOutCirc(float start, float end, float value);
    static float easeInOutCirc(float start, float end, float value);
    static float easeInBack(float start, float end, float value);
    static float easeOutBack(float start, float end, float value);
    static float easeInOutBack(float start, float end, float value);
    static float easeInBounce(float start, float end, float value, float px, float py);
    static float easeOutBounce(float start, float end, float value, float px, float py);
    static float easeInOutBounce(float start, float end, float value, float px, float py);
    static float easeInElastic(float start, float end, float value, float px, float py);
    static float easeOutElastic(float start, float end, float value, float px, float py);
    static float easeInOutElastic(float start, float end, float value, float px, float py);
};

} // namespace Quorvel
