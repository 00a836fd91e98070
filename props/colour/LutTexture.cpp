/*
 * Builds 3D textures from colour tables and converts tables made for another input domain to
 * inputs from 0 to 1. MakeLutTexture lets IsValidTable check the table before it allocates or
 * writes. ResampleToUnitDomain works on plain float rows instead, in place, and has to run before
 * those rows become texels. Both take red as the fastest index.
 */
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
    // The table and the texels share one order, so entry i goes straight to texel i, four channels
    // each.
    for (size_t i = 0; i < table.size(); ++i) {
        const float c[4] = {table[i].r, table[i].g, table[i].b, table[i].a};
        for (int k = 0; k < 4; ++k) {
            if (halfFloat) {
                reinterpret_cast<std::uint16_t*>(raw.data())[i * 4 + k] = Engine::FloatToHalf(c[k]);
            } else {
                // A clamp would let NaN through to the integer cast, so values that are not finite
                // become 0 first; that includes infinity, which does not become 1.
                const float v = std::isfinite(c[k]) ? std::clamp(c[k], 0.0f, 1.0f) : 0.0f;
                raw[i * 4 + k] = static_cast<std::uint8_t>(std::nearbyint(v * 255.0f));
            }
        }
    }
    tex->Apply();
    return tex;
}

// Only the first three floats of a row are resampled; with a larger stride the rest stay as they
// are. The caller must make sure hi is above lo on each axis, since their difference is a divisor.
void ResampleToUnitDomain(std::vector<float>& rows, int stride, int size, const glm::vec3& lo, const glm::vec3& hi) {
    if ((lo == glm::vec3(0.0f) && hi == glm::vec3(1.0f)) || size < 2 || stride < 3 ||
        rows.size() != static_cast<size_t>(size) * size * size * static_cast<size_t>(stride))
        return;
    // The rows are overwritten as the loop runs while later outputs still need the old values, so
    // reading goes through a copy.
    const std::vector<float> src = rows;
    const float last = static_cast<float>(size - 1);
    // Where each output index lies in the file's table, per axis: its low row and the weight of the next.
    std::vector<int> base[3];
    std::vector<float> frac[3];
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < size; ++i) {
            const float x = static_cast<float>(i) / last;
            // With a domain of 0 to 2 and size 33, output index 32 is input 1, which lies half-way
            // through the file's table, at 16. Inputs outside the domain take the edge row.
            const float at = std::clamp((x - lo[a]) / (hi[a] - lo[a]), 0.0f, 1.0f) * last;
            // The low row stops at size - 2 so that the next one exists; at the very end the
            // weight is 1 and the last row is taken whole.
            const int b = std::min(static_cast<int>(at), size - 2);
            base[a].push_back(b);
            frac[a].push_back(at - static_cast<float>(b));
        }
    auto row = [&](int r, int g, int b) {
        return (static_cast<size_t>(b) * size * size + static_cast<size_t>(g) * size + static_cast<size_t>(r)) *
               static_cast<size_t>(stride);
    };
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r) {
                const size_t out = row(r, g, b);
                for (int c = 0; c < 3; ++c) rows[out + c] = 0.0f;
                for (int k = 0; k < 8; ++k) {
                    // The bits of k pick the low or next row for red, green and blue: k = 5 takes
                    // the next in red and blue and the low one in green. The eight weights add up
                    // to 1.
                    const int dr = k & 1, dg = (k >> 1) & 1, db = (k >> 2) & 1;
                    const float w = (dr ? frac[0][r] : 1 - frac[0][r]) * (dg ? frac[1][g] : 1 - frac[1][g]) *
                                    (db ? frac[2][b] : 1 - frac[2][b]);
                    if (w <= 0.0f) continue;
                    const size_t in = row(base[0][r] + dr, base[1][g] + dg, base[2][b] + db);
                    for (int c = 0; c < 3; ++c) rows[out + c] += w * src[in + c];
                }
            }
}

// Refusals without a message of their own, None and Damaged among them, share the general one.
std::string CubeRefusalKey(Native::ECubeRefusal refusal) {
    switch (refusal) {
    case Native::ECubeRefusal::OneDimensional: return "_info_cube_1d_not_supported";
    case Native::ECubeRefusal::EmptyDomain: return "_info_cube_empty_domain";
    default: return "_info_read_cube_failed_info";
    }
}

} // namespace Quorvel::Colour
