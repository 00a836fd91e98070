#pragma once
// A picture asset made in the test: `w` x `h` pixels, each RGBA from `pixel(x, y)` (row 0 at the
// top, as the texture stores it), uploaded to the GPU when `upload` (a test that hands the asset
// to a reader of the CPU copy may leave it).
#include "engine/gpu/Texture.h"
#include "media/QVAssetImage.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace QvTest {

inline std::shared_ptr<Quorvel::Native::QVAssetImage>
ImageAsset(int w, int h, const std::function<glm::u8vec4(int x, int y)>& pixel, bool upload = true) {
    auto image = std::make_shared<Quorvel::Native::QVAssetImage>();
    image->Width = w;
    image->Height = h;
    image->Texture = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::u8vec4 c = pixel(x, y);
            const std::uint8_t px[4] = {c.r, c.g, c.b, c.a};
            image->Texture->SetPixel32(x, y, px);
        }
    if (upload) image->Texture->Apply();
    return image;
}

} // namespace QvTest
