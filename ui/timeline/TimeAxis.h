#pragma once
// The arithmetic of the shared time axis, kept free of widgets so every panel computes the same
// fractions, zoom limits, ruler labels, snaps and jumps: a node's shown range (its whole duration
// or, trimmed, its kept part), node fraction <-> bar fraction, the zoom clamp, ruler segments and
// tick labels, the nearest tick, the bookmark hover tolerance, status-strip sampling and the
// previous/next key choice.
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI::TimeAxis {

// The part of a node the time panels show, in the node's local seconds.
struct Range {
    float start = 0.0f;    // local start (0 unless trimmed)
    float end = 0.0f;      // local end
    float duration = 0.0f; // the node's whole duration
    bool trimmed = false;
    float Shown() const { return end - start; }
};
Range Shown(const Logic::Node& node);

// Node fraction p (local time / duration) to the bar fraction q of the shown range, and back.
float ToBar(const Range& r, float p);
float FromBar(const Range& r, float q);

// Segments of the ruler at zoom 1: 20 in landscape, 10 in portrait.
int Seg();
// The largest zoom for a shown duration: one ruler tick per frame.
float MaxScale(float duration);
// 1 is tested first, then the maximum (which may be below 1 for very short nodes).
float ClampZoom(float zoom, float duration);
bool AtMaxZoom(float zoom, float duration);
// Segment count at a zoom, rounded half to even in single precision.
int Segments(float zoom, int oriSegments);

// "h:mm:ss:ff" of a time in seconds ("-" when negative).
std::string TickLabel(float seconds, float fps);
// The tick index nearest to `a` (in ticks, 0..s); a tie goes to the later tick.
int NearestTick(float a, int s);

// Hover distance of a bookmark in seconds: 0.3 of the shown duration over the zoom, in frames,
// at least one frame.
float BookmarkTolerance(float shownDuration, float zoom, float fps);

// The visible cells of the status strip and the pixels that show them.
struct StatusSpan {
    int first = 0, last = 0, width = 0;
    float scale = 0.0f; // cells per pixel
};
// `viewLeft`/`viewRight` are fractions of the content (0..1) that the viewport shows.
StatusSpan StatusCells(float viewLeft, float viewRight, int cells);

// The index of `sorted` to jump to from time `c` (previous or next), or -1 for no jump.
int PickJump(const std::vector<float>& sorted, float c, bool next);

// Snapping a candidate position `tar` whose tested edge sits at tar + len: the play head first
// (when given), then each neighbour's start, then its end, in list order; strict distances.
// On a snap `tar` moves and `lineTime` gets the world time of the snap line.
struct SnapEdges {
    float start = 0.0f, end = 0.0f; // world seconds
};
bool Snap(float& tar, float len, float reach, std::optional<float> playHead, const std::vector<SnapEdges>& neighbours,
          float* lineTime = nullptr);

} // namespace Quorvel::UI::TimeAxis
