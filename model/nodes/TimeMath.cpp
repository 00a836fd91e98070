#include "model/nodes/TimeMath.h"

#include "engine/base/Numbers.h"
#include "model/nodes/DataTimeLine.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Logic::TimeMath {

std::int64_t TimeToFrame(float time, float fps) {
    const float frames = time * fps;
    return Engine::RoundToInt<std::int64_t>(frames);
}

int TimeToFrame32(float time, float fps) { return Engine::SaturateToInt<int>(TimeToFrame(time, fps)); }

float SnapToFPS(float time, float fps) {
    const float frames = fps * time;
    const float rounded = std::nearbyint(frames);
    return rounded / fps;
}

float ClampTime(float t) { return std::clamp(t, 0.0f, MAX_TIME); }

float MinTrimDuration(float fps) { return static_cast<float>(MIN_TRIM_FRAMES) / fps; }

float ClampDuration(float d, float fps) {
    // std::clamp needs lo <= hi; a frame rate below 3/7200 fps never occurs, keep the upper bound.
    return std::min(std::max(d, MinTrimDuration(fps)), MAX_TIME);
}

bool InWindow(float t, float end) { return t >= -RANGE_TOLERANCE && t <= end + RANGE_TOLERANCE; }

bool InWorldWindow(float wtime, float pos, float end) {
    return wtime >= pos - RANGE_TOLERANCE && wtime <= (pos + end) + RANGE_TOLERANCE;
}

void TrimLeft(Data::DataTimeLine& r, float p, float fps) {
    float shift = r.Duration * p;
    if (r.Pos + shift < 0.0f) shift = -r.Pos;
    r.Pos += shift;
    r.Duration = ClampDuration(r.Duration - shift, fps);
    r.Start = 0.0f;
    r.Pos = ClampTime(r.Pos);
    r.End = r.Duration;
}

void TrimRight(Data::DataTimeLine& r, float p, float fps) {
    r.Duration = ClampDuration(r.Duration - r.Duration * p, fps);
    r.End = r.Duration;
}

} // namespace Quorvel::Logic::TimeMath
