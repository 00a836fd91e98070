#pragma once
// Load-time limits of a project tree read from a file: every stored number finite, clamped
// parameters within their ranges (the project settings within the ranges this build defines),
// and every time line within the longest project the editor allows (TimeMath::MAX_TIME), so a
// hand-made or damaged file cannot make playback or an export run for ever.
namespace Quorvel::Logic {

class Node;

class LoadLimits {
public:
    static void Apply(Node& root);
};

} // namespace Quorvel::Logic
