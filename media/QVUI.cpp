#include "media/QVUI.h"

#include <filesystem>
#include <mutex>

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "media/native/QVNative.h"

namespace Quorvel::Native {

namespace {
// The title of every file pick, in words of the interface language once shown.
constexpr const char* kSelectFiles = "_select_files";
std::mutex g_pickerMutex;
QVUI::Picker g_picker;
} // namespace

void QVUI::SetPicker(Picker picker) {
    std::lock_guard lock(g_pickerMutex);
    g_picker = std::move(picker);
}

void QVUI::Pick(const PickRequest& request, Picked picked) {
    Picker picker;
    {
        std::lock_guard lock(g_pickerMutex);
        picker = g_picker;
    }
    if (!picker) {
        // The file chooser installs itself with the UI; without it nothing can be picked.
        Engine::Log::Warning("no file picker is installed: nothing picked");
        if (picked) picked({});
        return;
    }
    picker(request, std::move(picked));
}

const std::vector<std::string>& QVUI::Extensions(Logic::EMedia media) {
    static const std::vector<std::string> video = {"mp4", "mov", "m4v", "mkv", "avi", "webm", "3gp"};
    static const std::vector<std::string> image = {"png", "jpg", "jpeg", "bmp", "webp", "tif", "tiff", "gif"};
    static const std::vector<std::string> audio = {"mp3", "wav", "m4a", "aac", "ogg", "flac", "opus"};
    static const std::vector<std::string> any;
    switch (media) {
    case Logic::EMedia::Video: return video;
    case Logic::EMedia::Image: return image;
    case Logic::EMedia::Audio: return audio;
    default: return any;
    }
}

void QVUI::PickMedia(Logic::EMedia media, Picked picked, bool, bool multiple) {
    PickRequest r;
    r.title = kSelectFiles;
    r.extensions = Extensions(media);
    r.multiple = multiple;
    r.media = media;
    Pick(r, [picked = std::move(picked)](std::vector<std::string> paths) {
        if (picked) picked(std::move(paths));
        Engine::Prefs::SetInt("huawei_mediapicked", 1);
    });
}

void QVUI::PickCubeFile(Picked picked) { Pick({kSelectFiles, {"cube"}, true, Logic::EMedia::File}, std::move(picked)); }

void QVUI::PickFontFile(Picked picked) {
    Pick({kSelectFiles, {"ttf", "otf", "ttc"}, true, Logic::EMedia::File}, std::move(picked));
}

void QVUI::PickModelFile(Picked picked) {
    Pick({kSelectFiles, {"fbx", "glb", "gltf", "obj", "zip"}, false, Logic::EMedia::File}, std::move(picked));
}

void QVUI::PickZipFile(Picked picked) { Pick({kSelectFiles, {"zip"}, false, Logic::EMedia::File}, std::move(picked)); }

bool QVUI::LoadImageAtPath(const std::string& path, int maxSize, std::shared_ptr<Engine::Texture2D>& tex) {
    qv_image* img = qv_image_load(path.c_str(), maxSize > 0 ? maxSize : 0);
    if (!img) {
        Engine::Log::Error("can't load image: " + path);
        return false;
    }
    int w = qv_image_width(img), h = qv_image_height(img);
    const std::uint8_t* px = qv_image_rgba(img);
    bool ok = false;
    if (w > 0 && h > 0 && px) {
        auto t = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
        if (t && t->LoadRawData(px, static_cast<size_t>(w) * static_cast<size_t>(h) * 4)) {
            t->Apply();
            tex = std::move(t);
            ok = true;
        }
    }
    qv_image_free(img);
    return ok;
}

bool QVUI::CheckDeleteTempFile(const std::string& path) {
    if (Env::IsEditor() || path.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    return std::filesystem::remove(path, ec);
}

} // namespace Quorvel::Native
