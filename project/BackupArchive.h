#pragma once
// The backup of the whole library: "qvbackup.zip" holding "qv_projects.zip" (the projects
// folder's contents), "custom_fonts.zip" and "custom_luts.zip" (the custom-font and look-up-table
// folders, when they hold anything). Restoring adds what is missing and never touches what is
// there: an existing project folder of the same GUID, or an existing font or table file, wins.
#include <filesystem>
#include <string>
#include <vector>

namespace Quorvel::Project {

class BackupArchive {
public:
    static constexpr const char* kFileName = "qvbackup.zip";
    static constexpr const char* kProjects = "qv_projects.zip";
    static constexpr const char* kFonts = "custom_fonts.zip";
    static constexpr const char* kLuts = "custom_luts.zip";

    // Damaged: an inner archive could not be read; the parts that could were restored.
    enum class ERestore { Restored, NotABackup, Unreadable, Damaged };

    // What a restore did, for the person to read: the projects added, those left out because the
    // library has a folder of that name already, and the archive entries refused as unsafe.
    struct Report {
        std::vector<std::string> restored, existing, unsafe;
    };

    // Writes "qvbackup.zip" into `folder` (the temporary cache when empty; staged in
    // <temporary cache>/"qvbackup", removed afterwards); its path, or "" on failure.
    static std::string Write(const std::string& folder = "");
    // Restores from the picked archive; the staging folders under the temporary cache are
    // emptied first and removed afterwards. `report` (when given) says what it did.
    static ERestore Restore(const std::string& zipPath, Report* report = nullptr);

    // Copies the tree of `source` into `destination`, creating folders; a file that exists in the
    // destination keeps its content, and a file that cannot be copied is skipped. Links are not
    // followed. False when `source` is missing ("Source directory does not exist or could not be
    // found: " logged).
    static bool DirectoryCopy(const std::filesystem::path& source, const std::filesystem::path& destination,
                              bool copySubDirs);
};

} // namespace Quorvel::Project
