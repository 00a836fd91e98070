#pragma once
// The registering routines of the host functions, one per function name; QVIntrinsics::Register
// calls them in the order scripts' function table lists them.
#include <string>

namespace Quorvel::Data::Expr {

// Over the parameter's time, keys and layer.
void wiggle_();
void smooth_();
void posterizeTime_();
void key_();
void nearestKey_();
void loopIn_();
void loopOut_();
void loopInDuration_();
void loopOutDuration_();
void velocityAtTime_();
void speedAtTime_();
void valueAtTime_();
void layer_();

// Time codes, maths, random values, noise and colour.
void seedRandom_();
void random_();
void noise_();
void timeToTimecode_();
void timeToFrames_();
void framesToTime_();
void exp_();
void pow_();
void clamp_();
void length_();
void normalize_();
void toFixed_();
void linear_();
void ease_();
void easeIn_();
void easeOut_();
void rgbToHsl_();
void hslToRgb_();

// toFixed's text: `v` with `decimals` places, halves away from zero, thousands grouped by ",".
std::string FormatFixed(float v, int decimals);
// hh:mm:ss:ff of a time at a frame base (the body of timeToTimecode).
std::string TimeToTimecode(float time, int base);

} // namespace Quorvel::Data::Expr
