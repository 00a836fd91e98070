#include "project/ProjectLibrary.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/platform/BoundedFile.h"
#include "engine/platform/Platform.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "project/FileManager.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace Quorvel::Project {

namespace {

// `p` made absolute with "." and ".." folded, links left as they are (a link is never a project
// folder).
fs::path Normal(const fs::path& p) {
    std::error_code ec;
    return fs::absolute(p, ec).lexically_normal();
}

std::int64_t SizeOfFilesIn(const fs::path& folder) {
    std::int64_t total = 0;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) total += static_cast<std::int64_t>(e.file_size(ec));
    return total;
}

// The order a reader expects of names: letters without regard to case, then the raw text.
bool NameBefore(const std::string& a, const std::string& b) {
    auto lower = [](unsigned char c) { return std::tolower(c); };
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [&](unsigned char x, unsigned char y) {
                                                       return lower(x) < lower(y);
                                                   });
    const bool more = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                   [&](unsigned char x, unsigned char y) {
                                                       return lower(x) < lower(y);
                                                   });
    return less || (!more && a < b);
}

// The characters that set the direction of the text around them (embeddings, overrides,
// isolates, marks) left out: U+200E/F, U+202A..E, U+2066..9 and U+061C.
std::string WithoutDirectionMarks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        if (i + 2 < text.size() && b(i) == 0xE2 && b(i + 1) == 0x80 &&
            (b(i + 2) == 0x8E || b(i + 2) == 0x8F || (b(i + 2) >= 0xAA && b(i + 2) <= 0xAE))) {
            i += 2;
            continue;
        }
        if (i + 2 < text.size() && b(i) == 0xE2 && b(i + 1) == 0x81 && b(i + 2) >= 0xA6 && b(i + 2) <= 0xA9) {
            i += 2;
            continue;
        }
        if (i + 1 < text.size() && b(i) == 0xD8 && b(i + 1) == 0x9C) {
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

} // namespace

std::string ProjetFileInfo::GUID() const { return Dir.size() <= 36 ? Dir : Dir.substr(Dir.size() - 36); }

std::vector<std::string> ProjectLibrary::ListProjectFiles() { return ListProjectFiles(Env::ProjectBaseDir()); }

std::vector<std::string> ProjectLibrary::ListProjectFiles(const std::string& base) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(base, ec)) {
        if (folder.is_symlink(ec) || !folder.is_directory(ec)) continue;
        // A folder with several project files is one project: the tile shows, and deletes, the
        // file the folder opens with.
        const fs::path file = ProjectFiles::FindProjectFile(folder.path());
        if (!file.empty()) files.push_back(file.string());
    }
    return files;
}

ProjetFileInfo ProjectLibrary::GetProjectInfo(const std::string& dir) {
    ProjetFileInfo info;
    info.Dir = dir;
    std::error_code ec;
    info.MINI = fs::exists(fs::path(dir) / Env::MINICheckFile, ec) && !ec;
    try {
        const fs::path file = ProjectFiles::FindProjectFile(dir);
        if (file.empty()) return info;
        info.QVPath = file.string();
        info.Name = file.stem().string();
        info.LastModifiedTime = fs::last_write_time(file);
        info.Size = static_cast<std::int64_t>(fs::file_size(file)) +
                    SizeOfFilesIn(fs::path(dir) / Env::LocalMediaFolderName) +
                    SizeOfFilesIn(fs::path(dir) / Env::LocalModelFolderName);
    } catch (const std::exception& ex) {
        Engine::Log::Error(std::string("Invalid project file:") + ex.what());
    }
    return info;
}

ProjectLibrary::TagList ProjectLibrary::GetTagedFiles(const std::vector<std::string>& files) {
    TagList tags;
    try {
        for (const std::string& file : files) {
            const fs::path folder = fs::path(file).parent_path();
            const std::string tag = MyTag(folder.string());
            if (tag.empty()) continue;
            auto it = std::find_if(tags.begin(), tags.end(), [&](const auto& t) { return t.first == tag; });
            if (it == tags.end()) it = tags.insert(tags.end(), {tag, {}});
            it->second.push_back(folder.string());
        }
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("load taged files failed:") + e.what());
        return {};
    }
    return tags;
}

void ProjectLibrary::Sort(std::vector<ProjetFileInfo>& infos, ESortType type, ESortMethod method) {
    const bool ascending = method == ESortMethod::Ascending;
    auto before = [&](const ProjetFileInfo& a, const ProjetFileInfo& b) {
        switch (type) {
        case ESortType::Time:
            return ascending ? a.LastModifiedTime < b.LastModifiedTime : b.LastModifiedTime < a.LastModifiedTime;
        case ESortType::Size: return ascending ? a.Size < b.Size : b.Size < a.Size;
        default: return ascending ? NameBefore(a.Name, b.Name) : NameBefore(b.Name, a.Name);
        }
    };
    std::stable_sort(infos.begin(), infos.end(), before);
}

bool ProjectLibrary::IsProjectFolder(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    fs::path folder = Normal(dir);
    if (!folder.has_filename()) folder = folder.parent_path(); // "a/b/" and "a/b/.." end in a separator
    if (fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) return false;
    const fs::path base = fs::canonical(Env::ProjectBaseDir(), ec);
    if (ec) return false;
    const fs::path real = fs::canonical(folder, ec);
    return !ec && real != base && real.parent_path() == base;
}

bool ProjectLibrary::IsProjectName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find("..") != std::string::npos || WithoutDirectionMarks(name) != name) return false;
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    return ProjectFiles::IsFileName(name + ".qv");
}

std::string ProjectLibrary::FileNameOf(const std::string& projectName) {
    // A carried name may turn the text around (a right-to-left override): a file name shown in
    // a file manager would then read otherwise than it is.
    std::string s = WithoutDirectionMarks(projectName);
    for (char& c : s)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    // A leading dot would hide the file, and blanks at either end are easily lost.
    const size_t first = s.find_first_not_of(". ");
    s = first == std::string::npos ? std::string() : s.substr(first);
    while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
    if (s.empty()) s = "_";
    std::string name = ProjectFiles::FitFileName(s + ".qv");
    name.resize(name.size() - 3);
    return name;
}

std::string ProjectLibrary::FreeName(const std::string& name, const std::string& exceptDir) {
    std::set<std::string> taken;
    for (const std::string& file : ListProjectFiles()) {
        const fs::path p(file);
        if (!exceptDir.empty() && Normal(p.parent_path()) == Normal(exceptDir)) continue;
        taken.insert(p.stem().string());
    }
    if (!taken.count(FileNameOf(name))) return name;
    // "Trial One (2)" copied again is "Trial One (3)", not "Trial One (2) (2)".
    std::string base = name;
    int n = 2;
    if (const size_t open = base.rfind(" (");
        open != std::string::npos && base.size() > open + 3 && base.back() == ')') {
        const std::string digits = base.substr(open + 2, base.size() - open - 3);
        if (digits.size() <= 6 && digits.find_first_not_of("0123456789") == std::string::npos) {
            n = std::max(2, std::stoi(digits) + 1);
            base.resize(open);
        }
    }
    for (;; ++n) {
        const std::string candidate = base + " (" + std::to_string(n) + ")";
        if (!taken.count(FileNameOf(candidate))) return candidate;
    }
}

bool ProjectLibrary::Rename(ProjetFileInfo& info, const std::string& name) {
    if (name.empty()) return false;
    if (!IsProjectName(name) || info.QVPath.empty()) {
        Engine::Log::Error("invalid renaming:" + name);
        return false;
    }
    const fs::path target = fs::path(info.Dir) / (name + ".qv");
    std::error_code ec;
    if (fs::exists(target, ec)) return false;
    // The project's own name moves with its file, or the next save would write the old file
    // again beside the renamed one.
    std::string error, text;
    if (auto root = FileManager::ReadProjectFile(info.QVPath, &error)) {
        root->OnFixRef(&error);
        if (auto setting = root->GetProp<Data::DataProjectSetting>()) {
            setting->ProjectName = name;
            try {
                text = Engine::Serial::Serialize(*root);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        root->Destroy();
    }
    const bool written = !text.empty() ? ProjectFiles::WriteAtomic(target, text, &error)
                                       : (fs::copy_file(info.QVPath, target, ec), !ec);
    if (written) fs::remove(info.QVPath, ec);
    if (!written || ec) {
        Engine::Log::Error("invalid renaming:" + name + " " + (ec ? ec.message() : error));
        return false;
    }
    info.QVPath = target.string();
    return true;
}

bool ProjectLibrary::Delete(const ProjetFileInfo& info) {
    if (!IsProjectFolder(info.Dir)) {
        Engine::Log::Error("deleting failed:" + info.QVPath + "\nnot a project folder: " + info.Dir);
        return false;
    }
    std::error_code ec;
    // The tile is one of the folder's project files: the others, and what they share, stay.
    bool others = false;
    for (const auto& e : fs::directory_iterator(info.Dir, ec))
        others = others || (e.path().extension() == ".qv" && e.path() != fs::path(info.QVPath) &&
                            fs::is_regular_file(fs::symlink_status(e.path(), ec)));
    if (others && !info.QVPath.empty() && fs::path(info.QVPath).parent_path() == fs::path(info.Dir)) {
        if (fs::remove(info.QVPath, ec) && !ec) return true;
        Engine::Log::Error("deleting failed:" + info.QVPath + "\n" + ec.message());
        return false;
    }
    fs::remove_all(info.Dir, ec);
    if (ec) {
        Engine::Log::Error("deleting failed:" + info.QVPath + "\n" + ec.message());
        return false;
    }
    return true;
}

bool ProjectLibrary::SetTag(const std::string& dir, const std::string& tag) {
    std::string error;
    if (IsProjectFolder(dir) && ProjectFiles::WriteAtomic(fs::path(dir) / Env::TagFileName, tag, &error)) return true;
    Engine::Log::Error("set tag failed:" + tag + " " + (error.empty() ? "not a project folder" : error));
    return false;
}

std::string ProjectLibrary::MyTag(const std::string& dir) {
    const fs::path file = fs::path(dir) / Env::TagFileName;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return "";
    // The folder is read as it is: a link, a pipe or a huge file there is no tag.
    std::string text, why;
    if (fs::is_symlink(fs::symlink_status(file, ec)) ||
        !Engine::BoundedFile::ReadAll(file.string(), kMaxTagBytes, text, &why)) {
        Engine::Log::Error("can't read tag file:" + file.string() + " " + (why.empty() ? "is a link" : why));
        return "";
    }
    return text;
}

bool ProjectLibrary::IsDirectoryEmpty(const fs::path& path) {
    std::error_code ec;
    return !fs::is_directory(path, ec) || fs::directory_iterator(path, ec) == fs::directory_iterator();
}

std::string ProjectLibrary::ExportArchive(const ProjetFileInfo& info) {
    if (!IsProjectFolder(info.Dir)) {
        Engine::Log::Error("can't export project archive: not a project folder: " + info.Dir);
        return "";
    }
    std::error_code ec;
    const fs::path medias = fs::path(info.Dir) / Env::LocalMediaFolderName;
    if (fs::is_directory(medias, ec) && IsDirectoryEmpty(medias)) fs::remove(medias, ec);
    const fs::path out = fs::path(Engine::Platform::TemporaryCachePath()) / "QV_Exported_Projects";
    fs::create_directories(out, ec);
    const std::string name = IsProjectName(info.Name) ? info.Name : FileNameOf(info.Name);
    const fs::path zip = out / (name + ".zip");
    std::string error;
    // The desktop export's videos stay with the project: they are left out, never deleted.
    if (!ProjectArchive::Pack(info.Dir, zip.string(), &error, {"Output"})) {
        Engine::Log::Error("can't export project archive:" + error);
        return "";
    }
    return zip.string();
}

std::string ProjectLibrary::ImportArchive(const std::string& zipPath, bool* mini) {
    const std::string folder = FileManager::Main().ImportArchive(zipPath);
    std::error_code ec;
    if (mini) *mini = !folder.empty() && fs::exists(fs::path(folder) / Env::MINICheckFile, ec);
    if (folder.empty()) Engine::Log::Error("load project failed:" + zipPath);
    return folder;
}

} // namespace Quorvel::Project
