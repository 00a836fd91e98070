#pragma once
// The strip under a tracker panel's time line: a 128 x 1 texture, point-filtered so each mark
// stays one texel wide, cleared and marked again at every share of the layer's time that has a
// result, then shown by the panel's image.
#include "engine/gpu/Texture.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Engine::UI {
class RawImage;
}

namespace Quorvel::UI {

class StatusStrip {
public:
    static constexpr int kWidth = 128;
    using Colour = std::array<std::uint8_t, 4>;

    // Clears the strip (made on first use); false when no texture could be made.
    bool Clear();
    // Marks the texel at `share` (0 to 1) of the strip; the very end lands on the last texel.
    void Mark(double share, const Colour& colour);
    // Uploads the strip and shows it on `image` (when there is one).
    void Show(Engine::UI::RawImage* image);
    const std::shared_ptr<Engine::Texture2D>& Texture() const { return tex_; }

private:
    std::shared_ptr<Engine::Texture2D> tex_;
};

} // namespace Quorvel::UI
