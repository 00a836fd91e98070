#include "project/BackupArchive.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"
#include "project/ProjectLibrary.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Quorvel::Project {

namespace {

fs::path Temp(const char* name) { return fs::path(Engine::Platform::TemporaryCachePath()) / name; }

// A staging folder of the program's own, emptied so that every run starts clean.
fs::path FreshTemp(const char* name) {
    const fs::path dir = Temp(name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir;
}

bool PackInto(const fs::path& folder, const fs::path& zip) {
    std::string error;
    if (ProjectArchive::Pack(folder.string(), zip.string(), &error)) return true;
    Engine::Log::Error("backup: can't pack " + folder.string() + ": " + error);
    return false;
}

// Archives from others: entries that would leave the folder, and links, are left out (and named
// in `unsafe`).
bool Unpack(const fs::path& zip, const fs::path& folder, std::vector<std::string>& unsafe) {
    std::string error;
    std::vector<std::string> skipped;
    const bool ok = ProjectArchive::Extract(zip.string(), folder.string(), &error, &skipped, true);
    for (const auto& e : skipped) Engine::Log::Warning("backup: unsafe archive entry refused, left out: " + e);
    unsafe.insert(unsafe.end(), skipped.begin(), skipped.end());
    if (!ok) Engine::Log::Error("backup: can't unpack " + zip.string() + ": " + error);
    return ok;
}

// The name the library shows for a project folder: its project file's.
std::string ProjectName(const fs::path& folder) { return ProjectFiles::FindProjectFile(folder).stem().string(); }

// Each returns false when its inner archive could not be read (nothing of it is copied then).
bool RestoreProjects(const fs::path& inner, BackupArchive::Report& report) {
    const fs::path staged = FreshTemp("temp_extracted_backup_proj");
    const bool read = Unpack(inner, staged, report.unsafe);
    if (read) {
        const fs::path projects = Env::ProjectBaseDir();
        std::error_code ec;
        fs::create_directories(projects, ec);
        std::vector<fs::path> folders; // listed first: they move away below
        for (const auto& f : fs::directory_iterator(staged, ec))
            if (!f.is_symlink(ec) && f.is_directory(ec) && !ProjectName(f.path()).empty()) folders.push_back(f.path());
        for (const fs::path& f : folders) {
            const fs::path target = projects / f.filename();
            // An existing project is never touched. A folder restored under a name that is not its
            // file's GUID takes that name as its GUID when it is read, so it saves only there.
            if (fs::exists(fs::symlink_status(target, ec))) {
                report.existing.push_back(ProjectName(f));
                continue;
            }
            report.restored.push_back(ProjectName(f));
            // Moved whole where the staging folder shares the disk, so no half project is left
            // behind by a full disk or a stop; copied file by file otherwise.
            std::error_code moved;
            fs::rename(f, target, moved);
            if (moved) BackupArchive::DirectoryCopy(f, target, true);
        }
    }
    std::error_code ec;
    fs::remove_all(staged, ec);
    return read;
}

bool RestoreFolder(const fs::path& inner, const char* stage, const fs::path& destination,
                   std::vector<std::string>& unsafe) {
    const fs::path staged = FreshTemp(stage);
    const bool read = Unpack(inner, staged, unsafe);
    if (read) {
        std::error_code ec;
        fs::create_directories(destination, ec);
        BackupArchive::DirectoryCopy(staged, destination, true);
    }
    std::error_code ec;
    fs::remove_all(staged, ec);
    return read;
}

} // namespace

std::string BackupArchive::Write(const std::string& folder) {
    const fs::path stage = FreshTemp("qvbackup");
    const fs::path archive = folder.empty() ? Temp(kFileName) : fs::path(folder) / kFileName;
    std::error_code ec;
    bool ok = true;
    if (fs::is_directory(Env::ProjectBaseDir(), ec)) ok = PackInto(Env::ProjectBaseDir(), stage / kProjects);
    if (ok && !ProjectLibrary::IsDirectoryEmpty(Env::CustomFontDir()))
        ok = PackInto(Env::CustomFontDir(), stage / kFonts);
    if (ok && !ProjectLibrary::IsDirectoryEmpty(Env::LutDir())) ok = PackInto(Env::LutDir(), stage / kLuts);
    if (ok) ok = PackInto(stage, archive);
    fs::remove_all(stage, ec);
    return ok ? archive.string() : "";
}

BackupArchive::ERestore BackupArchive::Restore(const std::string& zipPath, Report* report) {
    Report own;
    Report& r = report ? *report : own;
    r = {};
    const fs::path unpacked = FreshTemp("temp_extracted_backup");
    ERestore result = ERestore::Unreadable;
    if (Unpack(zipPath, unpacked, r.unsafe)) {
        std::error_code ec;
        const bool projects = fs::is_regular_file(unpacked / kProjects, ec);
        const bool fonts = fs::is_regular_file(unpacked / kFonts, ec);
        const bool luts = fs::is_regular_file(unpacked / kLuts, ec);
        bool whole = true;
        if (projects) whole = RestoreProjects(unpacked / kProjects, r) && whole;
        if (fonts)
            whole = RestoreFolder(unpacked / kFonts, "temp_extracted_backup_customfonts", Env::CustomFontDir(),
                                  r.unsafe) &&
                    whole;
        if (luts)
            whole = RestoreFolder(unpacked / kLuts, "temp_extracted_backup_customluts", Env::LutDir(), r.unsafe) &&
                    whole;
        result = !(projects || fonts || luts) ? ERestore::NotABackup : whole ? ERestore::Restored : ERestore::Damaged;
    }
    std::error_code ec;
    fs::remove_all(unpacked, ec);
    return result;
}

bool BackupArchive::DirectoryCopy(const fs::path& source, const fs::path& destination, bool copySubDirs) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        Engine::Log::Error("Source directory does not exist or could not be found: " + source.string());
        return false;
    }
    fs::create_directories(destination, ec);
    for (const auto& e : fs::directory_iterator(source, ec)) {
        std::error_code one;
        if (e.is_symlink(one)) continue;
        const fs::path target = destination / e.path().filename();
        if (e.is_regular_file(one)) {
            if (!fs::exists(fs::symlink_status(target, one)) && fs::copy_file(e.path(), target, one)) {
                const auto written = fs::last_write_time(e.path(), one);
                if (!one) fs::last_write_time(target, written, one); // dated as the original
            }
        } else if (copySubDirs && e.is_directory(one)) {
            DirectoryCopy(e.path(), target, true);
        }
    }
    return true;
}

} // namespace Quorvel::Project
