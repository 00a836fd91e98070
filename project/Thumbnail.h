#pragma once
// The project's picture: the root layer's 64 x 64 copy (its UIRT, refreshed each preview frame)
// read back from the GPU and encoded as PNG, written as "thumb.png" by every save; and read back
// for the library's tile from the folder as it is (any file may stand there).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
struct PixelImage;
}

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

    // The picture of a video's first frame in the saved form (64 x 64 PNG): a project read from a
    // template video is that video's project, and no frame of it has been drawn yet. Empty on failure.
    static std::string FromVideo(const std::string& path);

    // What a tile's picture may cost: a saved one is 64 x 64 and a few kilobytes; the shipped
    // samples' are larger, none near these.
    static constexpr std::uint64_t kMaxFileBytes = 4u << 20;
    static constexpr std::uint64_t kMaxPixels = 2048u * 2048u;
    // The picture file decoded, only a regular file within kMaxFileBytes whose header gives at
    // most kMaxPixels; none, with the reason in `why`, otherwise.
    static std::shared_ptr<Engine::PixelImage> Read(const std::string& path, std::string* why);
};

} // namespace Quorvel::Project
