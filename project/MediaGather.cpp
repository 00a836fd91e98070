#include "project/MediaGather.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/NodeGroup.h"
#include "project/FileManager.h"
#include "project/MediaRegistry.h"
#include "project/ProjectFiles.h"

#include <algorithm>
#include <exception>

namespace fs = std::filesystem;

namespace Quorvel::Project {

namespace {
bool IsMedia(const MediaRef& ref) {
    return ref.kind == MediaRef::Kind::Video || ref.kind == MediaRef::Kind::Image || ref.kind == MediaRef::Kind::Audio;
}
} // namespace

fs::path MediaGather::MediasOf(const fs::path& folder) { return folder / Env::LocalMediaFolderName; }

std::vector<std::string> MediaGather::Outside(const Logic::Node& root, const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& ref : MediaRegistry::GetAllMedias(root)) {
        const std::string path = IsMedia(ref) && ref.getPath ? ref.getPath() : "";
        if (path.empty() || ProjectFiles::IsInside(folder, path) || !fs::is_regular_file(path, ec)) continue;
        if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
    }
    return out;
}

int MediaGather::Relink(const Logic::Node& root, const std::vector<std::string>& sources,
                        const std::vector<std::string>& copies) {
    int changed = 0;
    for (auto& ref : MediaRegistry::GetAllMedias(root)) {
        if (!IsMedia(ref) || !ref.getPath || !ref.setPath) continue;
        const auto it = std::find(sources.begin(), sources.end(), ref.getPath());
        if (it == sources.end()) continue;
        const std::string& copy = copies[static_cast<size_t>(it - sources.begin())];
        if (copy.empty()) continue;
        ref.setPath(copy);
        ++changed;
    }
    return changed;
}

namespace {
// The project tree of a folder as a load would see its paths; none when it cannot be read.
std::shared_ptr<Logic::NodeGroup> ReadTree(const fs::path& folder, fs::path* file, std::string* error) {
    *file = ProjectFiles::FindProjectFile(folder);
    if (file->empty()) {
        if (error) *error = "no project file";
        return nullptr;
    }
    auto root = FileManager::ReadProjectFile(*file, error);
    if (!root) return nullptr;
    root->OnFixRef(error);
    FileManager::FixMediaPaths(*root, folder);
    return root;
}
} // namespace

std::vector<std::string> MediaGather::OutsideOfFolder(const fs::path& folder) {
    fs::path file;
    std::string error;
    auto root = ReadTree(folder, &file, &error);
    if (!root) return {};
    auto out = Outside(*root, folder);
    root->Destroy();
    return out;
}

bool MediaGather::RelinkFolder(const fs::path& folder, const std::vector<std::string>& sources,
                               const std::vector<std::string>& copies, std::string* error) {
    fs::path file;
    auto root = ReadTree(folder, &file, error);
    if (!root) return false;
    Relink(*root, sources, copies);
    std::string text;
    try {
        text = Engine::Serial::Serialize(*root);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    root->Destroy();
    if (text.empty() || !ProjectFiles::WriteAtomic(file, text, error)) {
        Engine::Log::Error("can't write the project with its gathered media:" + file.string());
        return false;
    }
    return true;
}

} // namespace Quorvel::Project
