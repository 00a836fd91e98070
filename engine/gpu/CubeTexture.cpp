/*
 * Keeps the six faces of a cube map in memory and uploads them to GL. FromStrip cuts an image into
 * faces, Apply sends them to the texture, and Load caches the results by path. Because the pixels
 * stay in faces_, an upload can be repeated when the GL texture does not exist yet.
 */
#include "engine/gpu/CubeTexture.h"

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

#include <cstring>
#include <map>
#include <mutex>

namespace Engine {

CubeTexture::CubeTexture(int size, TextureFormat format) : Texture(size, size, 1, TextureDimension::Cube, format) {
    const size_t bytes = static_cast<size_t>(size) * size * FormatInfo(format).bytesPerPixel;
    for (auto& f : faces_) f.assign(bytes, 0);
}

std::shared_ptr<CubeTexture> CubeTexture::Create(int size, TextureFormat format) {
    if (size <= 0) {
        Log::Error("CubeTexture: invalid size");
        return nullptr;
    }
    return std::shared_ptr<CubeTexture>(new CubeTexture(size, format));
}

std::shared_ptr<CubeTexture> CubeTexture::FromStrip(const PixelImage& strip) {
    const int n = strip.height;
    // Six n by n faces at 4 bytes a pixel: a strip 12 wide and 2 high must hold 96 bytes.
    if (n <= 0 || strip.width != 6 * n ||
        strip.pixels.size() != static_cast<size_t>(strip.width) * static_cast<size_t>(strip.height) * 4) {
        Log::Error("CubeTexture: a cube strip must be six square faces side by side");
        return nullptr;
    }
    auto cube = Create(n);
    const size_t row = static_cast<size_t>(n) * 4;
    // A strip row holds one row of each face in turn. With n = 2 a face row is 8 bytes, so row 1
    // of face 1 is read from (6 + 1) * 8 = 56 and written at 8.
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < n; ++y)
            std::memcpy(cube->Face(face).data() + row * static_cast<size_t>(y),
                        strip.pixels.data() + (static_cast<size_t>(y) * 6 + static_cast<size_t>(face)) * row, row);
    cube->Apply();
    return cube;
}

void CubeTexture::Apply() {
    if (!EnsureStorage()) return;
    const auto& fi = FormatInfo(format_);
    glBindTexture(GL_TEXTURE_CUBE_MAP, tex_);
    // Face rows are tightly packed; GL's default alignment of 4 would misread rows whose byte
    // length is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL numbers the face targets consecutively, so faces 0 to 5 are +X, -X, +Y, -Y, +Z, -Z.
    for (int face = 0; face < 6; ++face)
        glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, 0, 0, width_, height_, fi.format,
                        fi.type, faces_[static_cast<size_t>(face)].data());
}

std::shared_ptr<CubeTexture> CubeTexture::Load(const std::string& path) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<CubeTexture>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(path);
    if (it == cache.end()) {
        auto image = Resources::LoadImage(path);
        // A failure is cached as null, so a bad path is read and warned about once.
        it = cache.emplace(path, image ? FromStrip(*image) : nullptr).first;
        if (!it->second) Log::Warning("cube map not found or malformed: " + path);
    }
    // Runs on cache hits too, uploading a cube whose GL texture is not there at this call.
    if (it->second && !it->second->IsCreated()) it->second->Apply();
    return it->second;
}

} // namespace Engine
