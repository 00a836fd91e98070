#pragma once
// File helpers of the project folders: writes that never leave a half-written file, folder
// copies, and the containment test every path taken from a project file, an archive or a name
// passes before it is used.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::Project {

class ProjectFiles {
public:
    // Writes to a temporary file beside `path` and renames it over `path`; on failure the old
    // file is untouched and `error` says why.
    static bool WriteAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
    static bool ReadAll(const std::filesystem::path& path, std::string& out);

    // `path` lies inside `folder` (after resolving "..", "." and symbolic links of the existing
    // part); the folder itself does not count.
    static bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& path);
    // A relative entry name that cannot leave its folder: no root, no drive, no "..", no
    // backslash, not empty.
    static bool IsSafeRelative(std::string_view name);

    // One plain path component: not empty, not "." or "..", no separator, drive colon or NUL,
    // and no longer than the file system allows.
    static bool IsFileName(std::string_view name);
    // The longest file name a save writes: the file system's limit (255 bytes) less the suffix of
    // the temporary file it writes first.
    static constexpr size_t kMaxFileNameBytes = 255 - 14;
    // `name` cut to `maxBytes` at a UTF-8 character boundary, its extension kept.
    static std::string FitFileName(const std::string& name, size_t maxBytes = kMaxFileNameBytes);
    // A temporary file of WriteAtomic ("<name>.tmp<digits>") left by a write that never finished.
    static bool IsTempName(std::string_view name);
    // Deletes such files directly inside `folder`; how many went.
    static int RemoveTempFiles(const std::filesystem::path& folder);

    // Re-bases a media or model path stored by a project onto the project folder `projectFolder`:
    // a path under a project's "Medias", "Models", "Sam2" or "Fonts" folder becomes the same
    // file under this project's folder of that name. Paths elsewhere (files the user keeps
    // outside the projects) and paths that would leave the folder come back unchanged.
    static std::string Rebase(const std::string& stored, const std::filesystem::path& projectFolder);

    // Copies a folder tree; false (with the reason) on the first failure.
    static bool CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);

    // The project file of a folder: the ".qv" named after the project when several exist, else the
    // newest one (the first by name among equally new); links are never one. Empty when there is none.
    static std::filesystem::path FindProjectFile(const std::filesystem::path& folder,
                                                 const std::string& preferredName = "");
};

} // namespace Quorvel::Project
