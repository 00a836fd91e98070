#pragma once
// A cube map (samplerCube) with a CPU copy of its six faces, in the GL face order +X, -X, +Y,
// -Y, +Z, -Z, each face top row first as GL reads cube faces. Environment maps ship as one
// strip image of the six faces side by side (width 6 x height).
#include "engine/gpu/Texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct PixelImage;

class CubeTexture : public Texture {
public:
    static std::shared_ptr<CubeTexture> Create(int size, TextureFormat format = TextureFormat::RGBA8);
    // The faces of a strip of six square RGBA faces; none (logged) when the image is not 6N x N.
    static std::shared_ptr<CubeTexture> FromStrip(const PixelImage& strip);
    // The cube map of resource `path` ("CubeMap/E2"), cached by path and uploaded again when
    // the GL context was remade; none (logged once) when the resource is missing or malformed.
    static std::shared_ptr<CubeTexture> Load(const std::string& path);

    int Size() const { return width_; }
    // Face `face` (0..5) as RGBA8 bytes, top row first.
    std::vector<std::uint8_t>& Face(int face) { return faces_[static_cast<size_t>(face)]; }
    // Uploads the six faces.
    void Apply();

private:
    CubeTexture(int size, TextureFormat format);
    std::array<std::vector<std::uint8_t>, 6> faces_;
};

} // namespace Engine
