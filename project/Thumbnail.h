#pragma once
// The project's picture: the root layer's 64 x 64 copy (its UIRT, refreshed each preview frame)
// read back from the GPU and encoded as PNG, written as "thumb.png" by every save.
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Project {

class Thumbnail {
public:
    // PNG bytes of the root's UIRT; empty without a GL context or before the root has a target.
    static std::string RootPNG(const Logic::Node& root);
    // PNG bytes of RGBA rows (top row first); empty on failure.
    static std::string EncodePNG(int width, int height, const std::vector<std::uint8_t>& rgba);
};

} // namespace Quorvel::Project
