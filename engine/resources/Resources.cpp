#include "engine/resources/Resources.h"

#include "engine/app/Time.h"
#include "engine/log/Log.h"
#include "engine/platform/BoundedFile.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Templates.h"

#include <stb/stb_image.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace Engine {
namespace {

std::mutex& rootMutex() {
    static std::mutex m;
    return m;
}

std::string& rootOverride() {
    static std::string r;
    return r;
}

// Resource paths are relative, "/"-separated and never step outside the folder.
bool safeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    if (path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (path.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
        start = slash + 1;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("cannot read resource file " + file);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::Error("cannot read resource file " + file);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

namespace detail {
int CurrentFrame() { return Time::FrameCount(); }
} // namespace detail

std::string Resources::Root() {
    std::lock_guard lock(rootMutex());
    return rootOverride().empty() ? Platform::StreamingAssetsPath() : rootOverride();
}

void Resources::SetRoot(const std::string& dir) {
    std::lock_guard lock(rootMutex());
    rootOverride() = dir;
}

std::optional<std::string> Resources::Find(const std::string& path,
                                           std::initializer_list<std::string_view> extensions) {
    if (!safeRelative(path)) {
        Log::Warning("refused resource path \"" + path + "\"");
        return std::nullopt;
    }
    fs::path base = fs::path(Root()) / path;
    std::error_code ec;
    if (fs::is_regular_file(base, ec)) return base.string();
    for (std::string_view ext : extensions) {
        fs::path candidate = base;
        candidate += std::string(ext);
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    auto file = Find(path, {".txt", ".json", ".xml", ".csv", ".md", ".html", ".bytes"});
    if (!file) {
        Log::Warning("no text resource \"" + path + "\"");
        return std::nullopt;
    }
    auto bytes = readFile(*file);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3); // a UTF-8 byte-order mark is not text
    return text;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(const std::string& path) {
    auto file = Find(path, {".bytes"});
    if (!file) {
        Log::Warning("no resource \"" + path + "\"");
        return std::nullopt;
    }
    return readFile(*file);
}

std::shared_ptr<PixelImage> Resources::DecodeImage(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) {
        Log::Error(std::string("cannot decode image: ") + stbi_failure_reason());
        return nullptr;
    }
    auto img = std::make_shared<PixelImage>();
    img->width = w;
    img->height = h;
    img->pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return img;
}

std::shared_ptr<PixelImage> Resources::ReadPicture(const std::string& filePath, std::uint64_t maxBytes,
                                                   std::uint64_t maxPixels, std::string* why) {
    std::string bytes, reason;
    if (!BoundedFile::ReadAll(filePath, maxBytes, bytes, &reason)) {
        if (why) *why = reason;
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int w = 0, h = 0, channels = 0;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) ||
        !stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &channels)) {
        if (why) *why = "not a readable picture";
        return nullptr;
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (w <= 0 || h <= 0 || pixels > maxPixels) {
        if (why)
            *why = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
                   std::to_string(maxPixels) + " allowed";
        return nullptr;
    }
    auto img = DecodeImage(data, bytes.size());
    if (!img && why) *why = "the picture does not decode";
    return img;
}

std::shared_ptr<PixelImage> Resources::LoadImageFile(const std::string& filePath) {
    auto bytes = readFile(filePath);
    if (!bytes) return nullptr;
    auto img = DecodeImage(bytes->data(), bytes->size());
    if (!img) Log::Error("image file not readable: " + filePath);
    return img;
}

std::shared_ptr<PixelImage> Resources::LoadImage(const std::string& path) {
    auto file = Find(path, {".png", ".jpg", ".jpeg", ".bmp", ".tga"});
    if (!file) {
        Log::Warning("no image resource \"" + path + "\"");
        return nullptr;
    }
    return LoadImageFile(*file);
}

std::shared_ptr<TextAsset> ResourceLoader<TextAsset>::Load(const std::string& path) {
    auto text = Resources::LoadText(path);
    if (!text) return nullptr;
    return std::make_shared<TextAsset>(TextAsset{path, std::move(*text)});
}

std::shared_ptr<TemplateAsset> ResourceLoader<TemplateAsset>::Load(const std::string& path) {
    if (!Templates::Has(path)) return nullptr;
    return std::make_shared<TemplateAsset>(TemplateAsset{path});
}

} // namespace Engine
