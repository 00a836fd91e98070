#pragma once
// Time-line arithmetic shared by the layer kinds. Times are 32-bit float seconds; frames come from
// a float product rounded half to even, so the frame grid matches on every platform.
#include <cstdint>

namespace Quorvel::Data {
class DataTimeLine;
}

namespace Quorvel::Logic {

namespace TimeMath {

constexpr float MAX_TIME = 7200.0f;
constexpr float RANGE_TOLERANCE = 0.0001f;
constexpr int MIN_TRIM_FRAMES = 3;

// round-half-to-even(time * fps) as a frame index (product formed in float).
std::int64_t TimeToFrame(float time, float fps);
int TimeToFrame32(float time, float fps);
// round-half-to-even(fps * time) / fps.
float SnapToFPS(float time, float fps);

float ClampTime(float t);                // 0 .. MAX_TIME
float MinTrimDuration(float fps);        // three frames
float ClampDuration(float d, float fps); // MinTrimDuration .. MAX_TIME

// Local time t lies in [0, end] within the tolerance.
bool InWindow(float t, float end);
// World time wtime lies in [pos, pos + end] within the tolerance. The bounds are moved rather than
// wtime - pos formed, so a time written 0.0001 s before the start (1.9999 for a layer at 2) is
// still inside: the difference itself would round to just beyond the tolerance.
bool InWorldWindow(float wtime, float pos, float end);

// Base trims of a layer's record: p is the fraction of the current duration cut at that end.
void TrimLeft(Data::DataTimeLine& r, float p, float fps);
void TrimRight(Data::DataTimeLine& r, float p, float fps);

} // namespace TimeMath

} // namespace Quorvel::Logic
