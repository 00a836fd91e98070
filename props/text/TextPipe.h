#pragma once
// One running per-character animation's characters in the current frame, handed from the
// animation to the text view's effect pass.
#include <vector>

namespace Quorvel::Text {

struct TextPipe {
    std::vector<int> CurChars;     // characters in flight (progress 0..1), each once
    std::vector<int> VisibleChars; // visible characters the animation worked on, each once
    std::vector<float> CurPs;      // the progress of each of CurChars, same positions
};

} // namespace Quorvel::Text
