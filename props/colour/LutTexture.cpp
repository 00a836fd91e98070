#include "props/colour/LutTexture.h"

#include "engine/gpu/GpuTypes.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Colour {

bool IsValidTable(const std::vector<Data::Color>& table, int size) {
    return size >= 2 && size <= 256 &&
           table.size() == static_cast<size_t>(size) * static_cast<size_t>(size) * static_cast<size_t>(size);
}

std::shared_ptr<Engine::Texture3D> MakeLutTexture(const std::vector<Data::Color>& table, int size, bool halfFloat) {
    if (!IsValidTable(table, size)) return nullptr;
    auto tex = Engine::Texture3D::Create(size, size, size,
                                         halfFloat ? Engine::TextureFormat::RGBA16F : Engine::TextureFormat::RGBA8);
    if (!tex) return nullptr;
    tex->SetFilterMode(Engine::FilterMode::Bilinear);
    tex->SetWrapMode(Engine::WrapMode::Clamp);
    auto& raw = tex->RawData();
    for (size_t i = 0; i < table.size(); ++i) {
        const float c[4] = {table[i].r, table[i].g, table[i].b, table[i].a};
        for (int k = 0; k < 4; ++k) {
            if (halfFloat) {
                reinterpret_cast<std::uint16_t*>(raw.data())[i * 4 + k] = Engine::FloatToHalf(c[k]);
            } else {
                const float v = std::isfinite(c[k]) ? std::clamp(c[k], 0.0f, 1.0f) : 0.0f;
                raw[i * 4 + k] = static_cast<std::uint8_t>(std::nearbyint(v * 255.0f));
            }
        }
    }
    tex->Apply();
    return tex;
}

} // namespace Quorvel::Colour
