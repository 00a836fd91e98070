#pragma once
// An export picture converted on the GPU into the video's 4:2:0 planes (BT.709, limited range),
// over opaque black as the file shows it: four plane bytes to a texel of an RGBA8 target of
// (width / 4) x (height x 3 / 2), so that its read-back is Y, U and V, rows top first, as the
// encoder takes them. A read of 1.5 bytes a pixel in place of 4, and nothing left to convert on
// the CPU. Main thread only.
#include <memory>

#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"

namespace Quorvel::Logic {

class PlanarPicture {
public:
    // Sizes the packing holds: the width a multiple of 8, the height of 4.
    static bool Fits(int width, int height);
    // A converter for pictures of width x height; Valid() false when the size does not fit or the
    // target or the program cannot be made.
    PlanarPicture(int width, int height);

    bool Valid() const { return target_ && material_; }
    // Converts `picture` (straight colour, rows bottom first, width x height) into Target().
    void Convert(const std::shared_ptr<Engine::Texture>& picture);
    const std::shared_ptr<Engine::RenderTexture>& Target() const { return target_; }
    // Bytes of the planes of a width x height picture.
    static size_t Bytes(int width, int height);

private:
    std::shared_ptr<Engine::RenderTexture> target_;
    std::shared_ptr<Engine::Material> material_;
};

} // namespace Quorvel::Logic
