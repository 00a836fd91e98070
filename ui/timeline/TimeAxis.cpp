/*
 * Converts between seconds, fractions of a node's whole duration and fractions of the bar that
 * shows it. Shown reads the range from the node, and ToBar and FromBar map through it in opposite
 * directions. The zoom limit comes from the project's frame rate and orientation, so the same
 * duration can have another limit after either changes. Nothing here keeps state between calls.
 */
#include "ui/timeline/TimeAxis.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "model/nodes/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Quorvel::UI::TimeAxis {

Range Shown(const Logic::Node& node) {
    Range r;
    r.duration = node.GetTimeLineDuration();
    r.trimmed = node.TimeLine && node.TimeLine->Trimed;
    r.start = r.trimmed ? node.GetTimeLineStart() : 0.0f;
    r.end = r.trimmed ? node.GetTimeLineEnd() : r.duration;
    return r;
}

// With a duration of 10 and a kept part from 2 to 6, p = 0.4 is second 4 and lands at (4 - 2) / 4
// = 0.5. An untrimmed or empty range returns p as it is.
float ToBar(const Range& r, float p) {
    if (!r.trimmed || r.Shown() <= 0.0f) return p;
    return (p * r.duration - r.start) / r.Shown();
}

float FromBar(const Range& r, float q) {
    if (!r.trimmed || r.duration <= 0.0f) return q;
    return (q * r.Shown() + r.start) / r.duration;
}

int Seg() { return Config::Instance().Orientation() == EOrientation::Landscape ? 20 : 10; }

// At 30 fps, 10 seconds in landscape allow 300 / 20 = 15.
float MaxScale(float duration) { return ProjectConfig::Instance().FPS() * duration / static_cast<float>(Seg()); }

float ClampZoom(float zoom, float duration) {
    // The negated test also sends NaN to 1.
    if (!(zoom >= 1.0f)) return 1.0f;
    const float max = MaxScale(duration);
    return zoom > max ? max : zoom;
}

bool AtMaxZoom(float zoom, float duration) {
    // The bound is the smallest positive float, so this holds once zoom equals or exceeds the
    // maximum.
    return MaxScale(duration) - zoom < std::numeric_limits<float>::denorm_min();
}

int Segments(float zoom, int oriSegments) {
    const float v = zoom * static_cast<float>(oriSegments);
    // Infinite and NaN products give one segment, and the cap below keeps the cast within int
    // range.
    if (!std::isfinite(v) || v < 1.0f) return 1;
    return static_cast<int>(std::min(std::nearbyint(v), 1.0e6f));
}

// At 30 fps, 3725.5 seconds give "1:02:05:15": frame 111765 leaves 15 over whole seconds.
std::string TickLabel(float t, float fps) {
    const double seconds = std::floor(t);
    const double minutes = std::floor(t / 60.0f);
    const double hours = std::floor(minutes / 60.0);
    if (!std::isfinite(t) || seconds < 0 || minutes < 0 || hours < 0) return "-";
    const double frames = std::floor(t * fps);
    // At least 1, so the frame remainder never divides by zero.
    const double r = std::max(1.0f, std::nearbyint(fps));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f:%02.0f:%02.0f:%02.0f", hours, std::fmod(minutes, 60.0),
                  std::fmod(seconds, 60.0), std::fmod(frames, r));
    return buf;
}

int NearestTick(float a, int s) {
    const int lower = std::clamp(static_cast<int>(std::floor(a)), 0, s);
    const int upper = std::clamp(static_cast<int>(std::ceil(a)), 0, s);
    return (a - static_cast<float>(lower) < static_cast<float>(upper) - a) ? lower : upper;
}

float BookmarkTolerance(float shownDuration, float zoom, float fps) {
    return std::max(shownDuration * 0.3f / zoom, 1.0f) / fps;
}

// With 1000 cells fully in view, first is 0 and last 999, so 128 pixels step about 7.8 cells each.
// A single cell gives width 0.
StatusSpan StatusCells(float viewLeft, float viewRight, int cells) {
    StatusSpan s;
    if (cells <= 0) return s;
    const float n1 = static_cast<float>(cells - 1);
    s.last = std::clamp(static_cast<int>(std::ceil(viewRight * n1)), 0, cells - 1);
    s.first = std::clamp(static_cast<int>(std::floor(viewLeft * n1)), 0, cells - 1);
    const int diff = s.last - s.first;
    s.width = std::min(diff, 128);
    s.scale = s.width > 0 ? static_cast<float>(diff) / static_cast<float>(s.width) : 0.0f;
    return s;
}

int PickJump(const std::vector<float>& list, float c, bool next) {
    if (list.empty()) return -1;
    const int n = static_cast<int>(list.size());
    int i = 0;
    for (int k = 1; k < n; ++k)
        if (std::fabs(list[k] - c) < std::fabs(list[i] - c)) i = k;
    int pick;
    // On a key, neighbours within 0.001 are passed over, so keys that nearly coincide don't trap
    // the jump.
    if (std::fabs(c - list[i]) < 0.0001f) {
        pick = i;
        if (next) {
            for (int j = i + 1; j < n; ++j)
                if (list[j] - list[i] > 0.001f) {
                    pick = j;
                    break;
                }
        } else {
            for (int j = i - 1; j >= 0; --j)
                if (list[i] - list[j] > 0.001f) {
                    pick = j;
                    break;
                }
        }
    } else if (next) {
        pick = list[i] < c ? i + 1 : i;
    } else {
        pick = list[i] < c ? i : i - 1;
    }
    pick = std::clamp(pick, 0, n - 1);
    // Clamping can leave a key on the wrong side of c, such as next after the last key; that is no
    // jump.
    if (next ? list[pick] > c : list[pick] < c) return pick;
    return -1;
}

bool Snap(float& tar, float len, float m, std::optional<float> playHead, const std::vector<SnapEdges>& neighbours,
          float* lineTime) {
    // The first edge within reach wins, even if a later one is nearer.
    auto near = [&](float edge) {
        if (!(std::fabs(tar + len - edge) < m)) return false;
        tar = edge - len;
        if (lineTime) *lineTime = edge;
        return true;
    };
    if (playHead && near(*playHead)) return true;
    for (const SnapEdges& n : neighbours)
        if (near(n.start) || near(n.end)) return true;
    return false;
}

} // namespace Quorvel::UI::TimeAxis
