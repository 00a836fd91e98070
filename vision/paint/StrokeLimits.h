#pragma once
// Load-time limits of stored brush strokes: a file can hold anything, and a replay dabs every
// point (a size far above the brush dabs the whole canvas at each, a NaN softness reaches a byte).
#include "vision/paint/RasterCanvas.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {

class StrokeLimits {
public:
    float minSize, maxSize; // pixels
    float minSpacing, maxSpacing;

    // The most points one canvas replays, and the most texels their dabs visit (half a second
    // or so of dabbing on a few cores); further stored points are dropped at load.
    static constexpr size_t kMaxReplayPoints = 50000;
    static constexpr double kMaxReplayTexels = 1 << 29;
    // What a canvas's replay has left to spend.
    struct Budget {
        size_t points = kMaxReplayPoints;
        double texels = kMaxReplayTexels;
    };
    // The texels a dab of radius `size` visits at most: its square, cut to the largest canvas.
    static double DabTexels(float size);

    // Holds a stored stroke: size and spacing within the limits (the least when not finite),
    // softness finite within 0..1, points present and finite within a canvas's width of the
    // canvas, as many as `budget` has left (lowered by those kept). True when anything changed.
    bool Hold(PaintPoints& points, float& size, float& softness, float& spacing, Budget& budget) const;
    // Hold over a canvas's strokes; the number of strokes that changed.
    template <class Stroke>
    int HoldAll(std::vector<std::shared_ptr<Stroke>>& strokes, Budget& budget) const {
        int held = 0;
        for (auto& s : strokes)
            if (s && Hold(s->Points, s->Size, s->Softness, s->Spacing, budget)) ++held;
        return held;
    }
    // Logs once for a prop what its stored strokes were held to, and counts them for the project
    // being read.
    static void LogHeld(const std::string& prop, int strokes);
    // A replay stops early once the program is asked to quit (a window close, SIGTERM).
    static bool ReplayCancelled();
};

} // namespace Quorvel::Data
