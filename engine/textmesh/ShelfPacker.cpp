#include "engine/textmesh/ShelfPacker.h"

namespace Engine {

bool ShelfPacker::Pack(int w, int h, int& x, int& y) {
    if (w <= 0 || h <= 0 || w > width_ || h > height_) return false;
    for (auto& s : shelves_) {
        if (h <= s.height && s.used + w <= width_) {
            x = s.used;
            y = s.y;
            s.used += w + gap_;
            return true;
        }
    }
    if (top_ + h > height_) return false;
    shelves_.push_back({top_, h, w + gap_});
    x = 0;
    y = top_;
    top_ += h + gap_;
    return true;
}

} // namespace Engine
