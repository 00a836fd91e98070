#pragma once
// Packs rectangles into one atlas page in shelves (rows of the tallest rectangle placed first).
// Glyph heights of one font vary little, so shelves waste little and packing stays O(shelves).
#include <vector>

namespace Engine {

class ShelfPacker {
public:
    ShelfPacker(int width, int height, int gap = 1) : width_(width), height_(height), gap_(gap) {}
    // Top-left corner (y down from the page top) for a w x h rectangle; false when it does not fit.
    bool Pack(int w, int h, int& x, int& y);
    void Reset() {
        shelves_.clear();
        top_ = 0;
    }

private:
    struct Shelf {
        int y, height, used;
    };
    int width_, height_, gap_;
    int top_ = 0;
    std::vector<Shelf> shelves_;
};

} // namespace Engine
