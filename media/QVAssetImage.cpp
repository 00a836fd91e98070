#include "media/QVAssetImage.h"

#include <filesystem>

#include "engine/gpu/GpuCaps.h"
#include "engine/log/Log.h"
#include "media/native/QVNative.h"

namespace Quorvel::Native {

bool QVAssetImage::Init(const std::string& path) {
    Dispose();
    AbsolutePath = path;
    LinkBroken = false;
    std::string file = Path();
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return Fail("image file not found", file);
    // A picture past the GPU's texture limit makes no texture (a black layer): it is loaded
    // scaled down to the limit, keeping its aspect.
    const int limit = Engine::GpuCaps::Get().maxTextureSize;
    qv_image* img = qv_image_load(file.c_str(), limit > 0 ? limit : 0);
    if (!img) return Fail("can't load image", file);
    int w = qv_image_width(img), h = qv_image_height(img);
    const std::uint8_t* rgba = qv_image_rgba(img);
    if (w <= 0 || h <= 0 || !rgba) {
        qv_image_free(img);
        return Fail("can't load image", file);
    }
    Width = w;
    Height = h;
    pixels_.assign(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    qv_image_free(img);
    Texture = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    if (Texture && Texture->LoadRawData(pixels_.data(), pixels_.size())) Texture->Apply();
    return true;
}

void QVAssetImage::Dispose() {
    Texture.reset();
    pixels_.clear();
    pixels_.shrink_to_fit();
    Width = Height = 0;
}

std::string QVAssetImage::DumpInfo() const {
    std::string file = Path();
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return "";
    std::string ext = std::filesystem::path(file).extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    return "Format: " + ext + "|" + "Image: " + std::to_string(Width) + "*" + std::to_string(Height);
}

} // namespace Quorvel::Native
