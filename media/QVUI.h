#pragma once
// The platform's pickers and small file helpers. The picker itself is a platform service: the
// desktop shell installs its file dialog with SetPicker; tests install a scripted one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gpu/Texture.h"
#include "media/EMedia.h"

namespace Quorvel::Native {

class QVUI {
public:
    using Picked = std::function<void(std::vector<std::string>)>;
    struct PickRequest {
        std::string title;                   // a text key or a text; the picker shows it in words
        std::vector<std::string> extensions; // lower case without the dot; empty = any file
        bool multiple = false;
        Logic::EMedia media = Logic::EMedia::File;
        bool folders = false; // a folder is asked for: only folders are listed, Open hands back the one shown
        std::string start;    // the folder to open at; empty or missing: the last one opened
    };
    // Shows the request and calls `done` with the picked paths (none when cancelled).
    using Picker = std::function<void(const PickRequest&, Picked done)>;

    static void SetPicker(Picker picker);

    // Videos, images or audio (or any file); after calling back, whatever was picked, writes 1
    // under "huawei_mediapicked". Desktop paths are local already, so nothing is copied to local
    // storage here: the new-media operation copies the picked files into the project itself.
    static void PickMedia(Logic::EMedia media, Picked picked, bool copyToLocalStorage, bool multiple);
    static void PickCubeFile(Picked picked);
    static void PickFontFile(Picked picked);
    static void PickModelFile(Picked picked);
    static void PickZipFile(Picked picked);

    // Loads an image file into a readable RGBA texture whose longer side is at most `maxSize`
    // (0 = full size); false on failure, `tex` untouched.
    static bool LoadImageAtPath(const std::string& path, int maxSize, std::shared_ptr<Engine::Texture2D>& tex);
    // Deletes the file when it exists (never inside the engine's editor); true when deleted.
    static bool CheckDeleteTempFile(const std::string& path);

    static const std::vector<std::string>& Extensions(Logic::EMedia media);

private:
    static void Pick(const PickRequest& request, Picked picked);
};

} // namespace Quorvel::Native
