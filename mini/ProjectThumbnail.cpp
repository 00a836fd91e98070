/*
 * Gives a project folder a picture when it lacks one, asking a hook for the PNG data and writing
 * it atomically.
 */
#include "mini/ProjectThumbnail.h"

#include <filesystem>
#include <system_error>

#include "core/Env.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Node.h"
#include "project/ProjectFiles.h"
#include "project/ProjectHooks.h"

namespace Quorvel::MINI {

namespace fs = std::filesystem;

// False without a project GUID, an existing folder, a hook, or any data from the hook. An existing
// picture returns true before the hook is called, so it is never replaced and repeated calls stay
// cheap.
bool ProjectThumbnail::WriteIfMissing(const Logic::Node& root) {
    auto setting = root.GetProp<Data::DataProjectSetting>();
    if (!setting || setting->ProjectGUID.empty()) return false;
    const fs::path folder = setting->ProjectPath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    const fs::path file = folder / Env::ThumbFileName;
    if (fs::exists(file, ec)) return true;
    const auto& make = Project::ProjectHooks::Get().ThumbnailPNG;
    const std::string png = make ? make(root) : std::string();
    return !png.empty() && Project::ProjectFiles::WriteAtomic(file, png);
}

} // namespace Quorvel::MINI
