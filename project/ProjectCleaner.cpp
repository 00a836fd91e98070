/*
 * Deletes files in three of the project's folders that nothing in the node tree refers to. Clean
 * first gathers the used paths, with the side files of each model, and copies outside fonts into
 * the project on the way. It then lists the unused files, deletes them, and clears emptied model
 * folders. Paths on both sides go through Normal, since the comparison works only when the same
 * file is spelled the same way.
 */
#include "project/ProjectCleaner.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Node.h"
#include "project/MediaRegistry.h"
#include "project/ModelLoader.h"
#include "project/ModelSideFiles.h"
#include "project/ProjectFiles.h"

#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace Quorvel::Project {

namespace {

// Resolves links and dots even when the end of the path does not exist; if that fails, the path is
// only tidied as text.
fs::path Normal(const fs::path& p) {
    std::error_code ec;
    auto r = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : r;
}

// A used path may be a folder, in which case whatever lies below it counts as used too.
bool UnderAny(const fs::path& file, const std::set<fs::path>& used) {
    for (const auto& u : used)
        if (file == u || ProjectFiles::IsInside(u, file)) return true;
    return false;
}

} // namespace

int ProjectCleaner::Clean(const Logic::Node& root) {
    auto setting = root.GetProp<Data::DataProjectSetting>();
    if (!setting || setting->ProjectGUID.empty()) return 0;
    const fs::path folder = Normal(setting->ProjectPath());
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;

    std::set<fs::path> used;
    std::set<fs::path> modelFolders;
    const fs::path models = folder / Env::LocalModelFolderName;
    const fs::path fonts = folder / Env::LocalFontFolderName;
    for (const auto& ref : MediaRegistry::GetAllMedias(root)) {
        const std::string path = ref.getPath ? ref.getPath() : "";
        if (path.empty()) continue;
        const fs::path p = Normal(path);
        used.insert(p);
        // For "car/car.obj" in the models folder, "car" is kept whole. A model lying directly in
        // the models folder must not add its parent, or nothing in there could ever be removed.
        if (ref.kind == MediaRef::Kind::Model && p.parent_path() != models) modelFolders.insert(p.parent_path());
        // The buffers and textures a model names may lie in folders of their own below it.
        if (ref.kind == MediaRef::Kind::Model)
            for (const auto& side : ModelSideFiles::Of(path)) used.insert(Normal(p.parent_path() / side.name));
        if (ref.kind == MediaRef::Kind::Font && !ProjectFiles::IsInside(folder, p) && fs::is_regular_file(p, ec)) {
            fs::create_directories(fonts, ec);
            const fs::path dst = fonts / p.filename();
            // A font of the same name already in the project is kept, not overwritten.
            if (!fs::exists(dst, ec)) fs::copy_file(p, dst, ec);
            if (ec) Engine::Log::Warning("can't copy font into project:" + p.string());
        }
    }

    // Files are collected first and deleted afterwards, so the folder walk is not disturbed by its
    // own removals.
    std::vector<fs::path> doomed;
    for (const char* sub : {Env::LocalMediaFolderName, Env::LocalSam2FolderName, Env::LocalModelFolderName}) {
        const fs::path dir = folder / sub;
        if (!fs::is_directory(dir, ec)) continue;
        const bool isModels = dir == models;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_symlink() || !it->is_regular_file()) continue;
            const fs::path file = Normal(it->path());
            // The path has been resolved by now, so a file reached through a linked folder that
            // really lies outside the project is left alone.
            if (!ProjectFiles::IsInside(folder, file) || UnderAny(file, used)) continue;
            // A model's own folder goes with it; beside the models directly only model files
            // are known to be unused.
            if (isModels && (UnderAny(file, modelFolders) ||
                             (file.parent_path() == models && !ModelLoader::IsModelFile(file.string()))))
                continue;
            doomed.push_back(file);
        }
    }
    // Counts files that were really removed; the emptied folders cleared afterwards are not
    // included.
    int removed = 0;
    for (const auto& f : doomed)
        if (fs::remove(f, ec)) ++removed;
    // Model folders left without any file.
    if (fs::is_directory(models, ec))
        for (const auto& e : fs::directory_iterator(models, ec))
            if (e.is_directory() && !e.is_symlink() && fs::is_empty(e.path(), ec)) fs::remove(e.path(), ec);
    return removed;
}

} // namespace Quorvel::Project
