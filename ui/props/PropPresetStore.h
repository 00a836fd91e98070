#pragma once
// The prop preset files: a folder per prop kind under "DataPreset" in the persistent data
// folder, one JSON file per preset named by its display name. Names come from users and from
// files, so every name is checked before it reaches the file system: no separators, "..", "|",
// control characters or empty names, and the resolved path must stay inside the kind's folder.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::UI {

class PropPresetStore {
public:
    // "DataPreset" in the persistent data folder.
    static std::string Root();
    // Root / the prop's preset folder (created when missing); "" when the folder name is unsafe.
    static std::string FolderOf(const Data::NData& prop);
    static bool IsSafeName(const std::string& name);
    // The full path of `name` in the prop's folder; none for an unsafe name.
    static std::optional<std::string> PathOf(const Data::NData& prop, const std::string& name);

    // Every file of the prop's folder, in the order the file system lists them.
    static std::vector<std::string> List(const Data::NData& prop);
    // The name the next save takes in `folder`: "<base><count + 1>", then that name followed by
    // 0, 1, 2 ... while it is taken.
    static std::string NextName(const std::string& folder, const std::string& base);
    // Writes `content` as a new preset; the name written, or none (logged) when the write failed.
    static std::optional<std::string> Save(const Data::NData& prop, const std::string& content);
    // The preset file read as an object of the prop's class; none (logged) when it cannot be.
    static std::shared_ptr<Data::NData> Read(const Data::NData& prop, const std::string& name);
    static bool Delete(const Data::NData& prop, const std::string& name);
    // Moves a preset to a new name in the same folder, unless that name is taken.
    static bool Rename(const Data::NData& prop, const std::string& from, const std::string& to);
};

} // namespace Quorvel::UI
