#include "media/BrokenLinkPicture.h"

#include <cstdint>
#include <vector>

#include "engine/gpu/Texture.h"

namespace Quorvel::Native {

std::shared_ptr<Engine::Texture2D> BrokenLinkPicture() {
    // Held weakly: a static owner would outlive the GL context at exit.
    static std::weak_ptr<Engine::Texture2D> shared;
    if (auto tex = shared.lock()) return tex;
    constexpr int kSize = 8; // 8 x 8 cells, like the shader's checker
    std::vector<std::uint8_t> rgb(static_cast<size_t>(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool magenta = (x + y) % 2 == 0;
            std::uint8_t* p = &rgb[(static_cast<size_t>(y) * kSize + x) * 3];
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
        }
    auto tex = Engine::Texture2D::Create(kSize, kSize, Engine::TextureFormat::RGB24);
    if (!tex || !tex->LoadRawData(rgb.data(), rgb.size())) return nullptr;
    tex->SetFilterMode(Engine::FilterMode::Point); // sharp cells at any size
    tex->Apply();
    shared = tex;
    return tex;
}

} // namespace Quorvel::Native
