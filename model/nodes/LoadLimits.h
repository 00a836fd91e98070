#pragma once
// Load-time limits of a project tree read from a file: every stored number finite, clamped
// parameters within their ranges (the project settings within the ranges this build defines),
// and every time line within the longest project the editor allows (TimeMath::MAX_TIME), so a
// hand-made or damaged file cannot make playback or an export run for ever.
namespace Quorvel::Logic {

class Node;

class LoadLimits {
public:
    // What a file held beyond the limits, for telling the person who opens it.
    struct Held {
        int values = 0;         // stored values outside their parameters' ranges
        bool cutLength = false; // layer or project times past the longest project
        int strokes = 0;        // stored brush strokes held to their brushes' limits
        bool Any() const { return values > 0 || cutLength || strokes > 0; }
    };
    static Held Apply(Node& root);
    // The paint props hold their own strokes when their references are fixed: they count them
    // here, and the reader of a project takes the count once the tree is fixed.
    static void NoteHeldStrokes(int strokes);
    static int TakeHeldStrokes();
};

} // namespace Quorvel::Logic
