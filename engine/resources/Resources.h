#pragma once
// Read-only resources by path from the resources folder (Platform::StreamingAssetsPath):
// "Localization/ui" finds resources/Localization/ui.txt (or .json, ...). Paths use "/" and may
// not leave the folder. Failures are logged and give an empty result.
#include <cstddef>
#include <cstdint>
#include <chrono>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct TextAsset {
    std::string path;
    std::string text;
};

// Decoded pixels (named apart from the UI toolkit's image widget, Engine::Image).
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // RGBA8, top row first
};

// An object template (engine/scene/Templates) found by path; loading checks that it exists.
struct TemplateAsset {
    std::string path;
};

template <typename T>
class ResourceRequest;

class Resources {
public:
    static std::string Root();                   // the resources folder in use
    static void SetRoot(const std::string& dir); // "" goes back to Platform::StreamingAssetsPath

    // The file of resource `path`: the path itself when it names a file, else the first of
    // `extensions` appended to it that does. Empty for a missing file or an unsafe path.
    static std::optional<std::string> Find(const std::string& path, std::initializer_list<std::string_view> extensions);

    static std::optional<std::string> LoadText(const std::string& path); // .txt .json .xml .csv .md .html .bytes
    static std::optional<std::vector<std::uint8_t>> LoadBytes(const std::string& path); // as given, or .bytes
    static std::shared_ptr<PixelImage> LoadImage(const std::string& path);              // .png .jpg .jpeg .bmp .tga
    static std::shared_ptr<PixelImage> LoadImageFile(const std::string& filePath); // any file, e.g. a user's picture
    static std::shared_ptr<PixelImage> DecodeImage(const std::uint8_t* data, std::size_t size);
    // A picture from outside input (a photo the user picks, a downloaded thumbnail): a regular file
    // of at most `maxBytes`, decoded only when its header gives at most `maxPixels`, so a small
    // file that claims a vast picture costs nothing. Null with the reason in `why`.
    static std::shared_ptr<PixelImage> ReadPicture(const std::string& filePath, std::uint64_t maxBytes,
                                                   std::uint64_t maxPixels, std::string* why = nullptr);

    // Loads over frames: file work runs on a worker thread where the type allows; poll IsDone
    // once per frame. ResourceLoader<T> below says how a type loads.
    template <typename T>
    static std::shared_ptr<ResourceRequest<T>> LoadAsync(const std::string& path);
};

// How a resource type is loaded. Specialise for new types (materials, fonts, ...):
//   static constexpr bool Threaded;               // may Load run on a worker thread?
//   static std::shared_ptr<T> Load(const std::string& path);  // null when there is none
template <typename T>
struct ResourceLoader;

template <>
struct ResourceLoader<TextAsset> {
    static constexpr bool Threaded = true;
    static std::shared_ptr<TextAsset> Load(const std::string& path);
};

template <>
struct ResourceLoader<PixelImage> {
    static constexpr bool Threaded = true;
    static std::shared_ptr<PixelImage> Load(const std::string& path) { return Resources::LoadImage(path); }
};

template <>
struct ResourceLoader<TemplateAsset> {
    static constexpr bool Threaded = false; // the template registry belongs to the main thread
    static std::shared_ptr<TemplateAsset> Load(const std::string& path);
};

namespace detail {
int CurrentFrame(); // Time::FrameCount, without pulling the clock into this header
}

template <typename T>
class ResourceRequest {
public:
    explicit ResourceRequest(std::string path) : path_(std::move(path)), frame_(detail::CurrentFrame()) {
        if constexpr (ResourceLoader<T>::Threaded)
            future_ = std::async(std::launch::async, [p = path_] { return ResourceLoader<T>::Load(p); });
    }
    const std::string& Path() const { return path_; }

    // A main-thread load completes at the first poll of a later frame; a threaded one when its
    // worker is done.
    bool IsDone() {
        if (done_) return true;
        if constexpr (ResourceLoader<T>::Threaded) {
            if (future_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
            result_ = future_.get();
        } else {
            if (detail::CurrentFrame() <= frame_) return false;
            result_ = ResourceLoader<T>::Load(path_);
        }
        done_ = true;
        return true;
    }
    std::shared_ptr<T> Result() const { return result_; } // null until done, or when missing

private:
    std::string path_;
    int frame_;
    bool done_ = false;
    std::future<std::shared_ptr<T>> future_;
    std::shared_ptr<T> result_;
};

template <typename T>
std::shared_ptr<ResourceRequest<T>> Resources::LoadAsync(const std::string& path) {
    return std::make_shared<ResourceRequest<T>>(path);
}

} // namespace Engine
