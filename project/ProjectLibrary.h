#pragma once
// The project library's file work: which project folders it lists, the facts of each, tags,
// ordering, and the tile actions that change a folder (rename, delete, archive export and
// import). Only a ".qv" directly inside a direct child folder of the projects folder counts, so
// a stray file never makes an entry whose folder is the projects folder itself.
#include "core/PlayerConfig.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Quorvel::Project {

// The facts of one project folder as the library reads them.
struct ProjetFileInfo {
    std::string Dir;
    std::string QVPath; // empty when the folder has no project file
    std::string Name;   // the project file's name without extension
    std::filesystem::file_time_type LastModifiedTime{};
    std::int64_t Size = 0; // the project file plus the files directly inside "Medias" and "Models"
    bool MINI = false;
    // The folder's last 36 characters.
    std::string GUID() const;
};

class ProjectLibrary {
public:
    using TagList = std::vector<std::pair<std::string, std::vector<std::string>>>;

    // The longest tag file read: a tag is a word or two, and the file comes from the folder as it is.
    static constexpr std::uint64_t kMaxTagBytes = 4096;

    // The project files the library lists, in the order the file system gives them: one per
    // folder, the one that folder opens with (`ProjectFiles::FindProjectFile`), links never.
    static std::vector<std::string> ListProjectFiles(const std::string& base);
    static std::vector<std::string> ListProjectFiles();
    // The facts of the folder's project file, the one it opens with.
    static ProjetFileInfo GetProjectInfo(const std::string& dir);
    // Tag text to the folders carrying it, tags and folders in first-met order; empty tags are
    // ignored, and so is a tag file that is not a regular file or is longer than kMaxTagBytes.
    static TagList GetTagedFiles(const std::vector<std::string>& files);
    // Stable; the name order is the raw file names'.
    static void Sort(std::vector<ProjetFileInfo>& infos, ESortType type, ESortMethod method);

    // `dir` is a real folder directly inside the projects folder (not the folder itself, not a link).
    static bool IsProjectFolder(const std::string& dir);
    // A name the rename accepts as the file name of a project: no separators, "..", or control
    // characters, not empty.
    static bool IsProjectName(const std::string& name);
    // Renames the project file to `name` + ".qv" in its folder; nothing when the name is unsafe,
    // empty or taken. `info.QVPath` follows; false (logged "invalid renaming:") when nothing moved.
    static bool Rename(ProjetFileInfo& info, const std::string& name);
    // Deletes the project's folder and everything in it, only when it is a project folder. A
    // folder that holds other project files keeps them: only the tile's own file goes.
    static bool Delete(const ProjetFileInfo& info);
    static bool SetTag(const std::string& dir, const std::string& tag);
    static std::string MyTag(const std::string& dir);
    static bool IsDirectoryEmpty(const std::filesystem::path& path);

    // The project name as one safe file-name component (no separators, control or direction
    // characters, no leading dot or blank), short enough for a save's temporary name.
    static std::string FileNameOf(const std::string& projectName);
    // `name`, or when another folder's project file than `exceptDir`'s has that name, the first
    // free "name (2)", "name (3)", ... (a number the name already ends in is counted on from).
    static std::string FreeName(const std::string& name, const std::string& exceptDir = "");

    // The folder's contents zipped (no enclosing folder) into
    // <temporary cache>/"QV_Exported_Projects"/<name>.zip, the desktop export's "Output" left
    // out; an empty "Medias" is removed first. The archive's path, or "" on failure.
    static std::string ExportArchive(const ProjetFileInfo& info);
    // Adds the archive's project under a new GUID (unsafe entries left out). The new folder, or
    // "" on failure; `mini` (when given) says whether the project carries the MINI marker.
    static std::string ImportArchive(const std::string& zipPath, bool* mini = nullptr);
};

} // namespace Quorvel::Project
