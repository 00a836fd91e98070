#include "project/FileManager.h"

#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/Logger.h"
#include "engine/app/Time.h"
#include "engine/log/Log.h"
#include "engine/platform/BoundedFile.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/serial/Serializer.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "model/nodes/LoadLimits.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeTree.h"
#include "model/nodes/media/NodeMedia.h"
#include "model/params/PKeyFrame.h"
#include "model/playback/Playback.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "project/ModelLoader.h"
#include "project/ProjectArchive.h"
#include "project/ProjectCleaner.h"
#include "project/ProjectFiles.h"
#include "project/ProjectFingerprint.h"
#include "project/ProjectHooks.h"
#include "project/ProjectLibrary.h"
#include "project/VersionPatcher.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace Quorvel::Project {

using Data::DataProjectSetting;
using Logic::Node;
using Logic::NodeGroup;

namespace {

constexpr const char* kLoadMedias = "_LoadMedias";
constexpr const char* kWaitPick = "_WaitPick";

// A copy of `file` in `folder`'s media folder under a new name; "" (logged) when it fails.
std::string CopyIntoMedias(const fs::path& folder, const std::string& file) {
    std::error_code ec;
    const fs::path medias = folder / Env::LocalMediaFolderName;
    fs::create_directories(medias, ec);
    const fs::path target = medias / (Logic::NewGuid() + fs::path(file).extension().string());
    fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        Engine::Log::Error("copy file failed:" + file + "\n" + target.string() + "\n" + ec.message());
        return "";
    }
    return target.string();
}
constexpr const char* kEnd = "_End";

std::string& ReadOnlyDir() {
    static std::string dir;
    return dir;
}

const char* PlatformName() {
    switch (Env::Platform()) {
    case EPlatform::Windows: return "Windows";
    case EPlatform::Mac: return "Mac";
    case EPlatform::Android: return "Android";
    case EPlatform::Iphone: return "Iphone";
    case EPlatform::Linux: break;
    }
    return "Linux";
}

// A project file that was written to its end: a JSON object from its first byte to its last.
// Looked at only at both ends, so the backup decision never reads a whole project.
bool LooksWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    auto firstNonBlank = [&](bool fromEnd) -> int {
        char buf[256];
        std::error_code ec;
        const auto size = static_cast<std::streamoff>(fs::file_size(file, ec));
        if (ec || size == 0) return -1;
        const std::streamoff n = std::min<std::streamoff>(size, sizeof buf);
        in.seekg(fromEnd ? size - n : 0);
        in.read(buf, n);
        if (!in) return -1;
        for (std::streamoff i = 0; i < n; ++i) {
            const char c = buf[fromEnd ? n - 1 - i : i];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return static_cast<unsigned char>(c);
        }
        return -1;
    };
    return firstNonBlank(false) == '{' && firstNonBlank(true) == '}';
}

// The existing project file becomes the backup: a second name for the same file where the file
// system allows (nothing copied; the save then puts the new file in place), else a copy.
void KeepAsBackup(const fs::path& existing, const fs::path& backup) {
    std::error_code ec;
    // Already the backup (a save that kept it and then could not write): a rename onto a second
    // name of the same file does nothing and would leave the temporary name behind.
    if (fs::equivalent(existing, backup, ec) && !ec) return;
    ec.clear();
    std::random_device rd;
    const fs::path tmp = backup.parent_path() / (backup.filename().string() + ".tmp" + std::to_string(rd()));
    fs::create_hard_link(existing, tmp, ec);
    if (ec) {
        ec.clear();
        fs::copy_file(existing, tmp, fs::copy_options::overwrite_existing, ec);
    }
    if (!ec) fs::rename(tmp, backup, ec);
    if (ec) fs::remove(tmp, ec); // a failed backup does not stop the save
}

// Selects a layer of the open project (a load that outlived its project selects nothing).
void SelectNow(const std::shared_ptr<Node>& node) {
    if (!node || !OpenProject::Current().Root ||
        (node != OpenProject::Current().Root && !OpenProject::Current().Root->ContainsChild(node.get())))
        return;
    Ops::OPSelectNode select(node);
    select.Update();
}

} // namespace

Logic::EMedia FileManager::MediaKindOf(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (auto kind : {Logic::EMedia::Video, Logic::EMedia::Image, Logic::EMedia::Audio}) {
        const auto& list = Native::QVUI::Extensions(kind);
        if (std::find(list.begin(), list.end(), ext) != list.end()) return kind;
    }
    return Logic::EMedia::Unknow;
}

FileManager& FileManager::Main() {
    static FileManager manager;
    return manager;
}

FileManager::FileManager() : state_(true) {
    state_.RegisterState(kFinished, [](StateProcess&) { return std::string(kFinished); });
    state_.RegisterState(kWaitPick,
                         [this](StateProcess&) { return std::string(waitingPick_ ? kWaitPick : kLoadMedias); });
    state_.RegisterState(kLoadMedias, [this](StateProcess&) { return StepLoad(); });
    state_.RegisterState(kEnd, [this](StateProcess&) { return StepEnd(); });
    state_.Reset(kFinished);
}

void FileManager::Update() { state_.Update(); }

bool FileManager::IsLoading() const { return state_.CurrentState() != kFinished; }

void FileManager::SetReadOnlyDataDir(const std::string& dir) { ReadOnlyDir() = dir; }
std::string FileManager::ReadOnlyDataDir() {
    return ReadOnlyDir().empty() ? Engine::Platform::StreamingAssetsPath() : ReadOnlyDir();
}

fs::path FileManager::ResolveProjectDir(const std::string& dir) {
    const fs::path p(dir);
    if (p.is_absolute()) return p;
    return fs::path(Env::ProjectBaseDir()) / p;
}

// ------------------------------------------------------------------------------------ saving

bool FileManager::SaveProject(bool copy, bool inAppPause) {
    if ((OpenProject::Current().Context && OpenProject::Current().Context->IsMINI()) || !OpenProject::Current().Root)
        return false;
    if (playOnly_) {
        Engine::Log::Warning("project not saved: this run only plays it");
        return false;
    }
    auto root = OpenProject::Current().Root;
    auto setting = root->GetProp<DataProjectSetting>();
    if (!setting) {
        Engine::Log::Error("can't save project: the root has no project setting");
        return false;
    }
    const fs::path target = fs::path(setting->ProjectPath()) /
                            (ProjectLibrary::FileNameOf(setting->ProjectName) + ".qv");
    if (UnchangedSinceClean(root, target)) {
        Logger::Log("project not edited since it was opened or saved, not saved again:" + setting->ProjectName);
        // The file is as saved, but the picture may not be: a save made before the media had
        // loaded (a template saved from the player) left the library an older one.
        if (!inAppPause) WriteThumbnail(*root, setting->ProjectPath());
        return true;
    }
    if (IsCleanRoot(root) && clean_.newerVersion && !clean_.warned) {
        // Saving rewrites it in this version's form: whatever the newer one added and this
        // build does not know is kept only where the file carried it through.
        clean_.warned = true;
        Engine::Log::Warning("saving over a project written by a newer version:" + setting->ProjectName);
        ProjectHooks::Get().ShowInfo("", "_info_version_not_compatible");
    }
    // Counted from the open or the previous save, so repeated saves do not count a span twice.
    const float now = Engine::Time::UnscaledTime();
    setting->TotalTimeUsed += std::max(0.0f, now - setting->OpenTime);
    setting->OpenTime = now;
    if (setting->ProjectGUID.empty()) setting->ProjectGUID = Logic::NewGuid();
    if (setting->ProjectName.empty()) setting->ProjectName = Extension::LocString("_Untitled");
    setting->Platform = PlatformName();
    Logger::Log("start saving project:" + setting->ProjectName);
    const auto start = std::chrono::steady_clock::now();

    std::string text;
    try {
        text = Engine::Serial::Serialize(*root);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("serialize project error:") + e.what());
        return false;
    }
    const fs::path folder = setting->ProjectPath();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / (ProjectLibrary::FileNameOf(setting->ProjectName) + ".qv");
    if (copy) {
        // Only a readable project file replaces the backup: a damaged one would overwrite the
        // last good copy.
        const fs::path existing = ProjectFiles::FindProjectFile(folder,
                                                                ProjectLibrary::FileNameOf(setting->ProjectName));
        if (!existing.empty() && (KnownReadable(existing) || LooksWhole(existing)))
            KeepAsBackup(existing, folder / Env::BackupFileName);
    }
    std::string error;
    bool written = ProjectFiles::WriteAtomic(file, text, &error);
    if (!written && Logic::Playback::FreeCacheRoom()) {
        // The preview's frame cache grows with every frame played and may have taken the room
        // the project needs; the preview can make its pictures again, the edits could not.
        Engine::Log::Warning("save project: the frame cache was emptied to make room, saving again");
        written = ProjectFiles::WriteAtomic(file, text, &error);
    }
    if (!written) {
        Engine::Log::Error("save project error:" + error);
        return false;
    }
    RememberReadable(file);
    RememberClean(root, false);
    RememberFingerprint(TextFingerprint(text));
    // A write after the new project's first is of an edit: someone's work from then on.
    madeFolder_.reset();
    if (!inAppPause) WriteThumbnail(*root, folder);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char cost[32];
    std::snprintf(cost, sizeof cost, "%.2f", secs);
    Logger::Log(std::string("finished saving project, time cost:") + cost + "\n" + folder.string());
    return true;
}

void FileManager::WriteThumbnail(const Logic::Node& root, const fs::path& folder) {
    const auto& make = ProjectHooks::Get().ThumbnailPNG;
    const std::string png = make ? make(root) : std::string();
    if (!png.empty()) ProjectFiles::WriteAtomic(folder / Env::ThumbFileName, png);
}

void FileManager::RememberReadable(const fs::path& file) {
    std::error_code ec;
    lastWritten_.file = file;
    lastWritten_.size = fs::file_size(file, ec);
    lastWritten_.time = fs::last_write_time(file, ec);
}

void FileManager::RememberClean(const GroupPtr& root, bool newerVersion) {
    const bool sameProject = IsCleanRoot(root);
    clean_.root = root;
    if (!sameProject) clean_.fingerprint.reset();
    // Once saved by this build the project is in this version's form.
    clean_.newerVersion = newerVersion;
    if (!sameProject || newerVersion) clean_.warned = false;
}


void FileManager::RememberFingerprint(std::uint64_t fingerprint) {
    clean_.fingerprint = fingerprint;
    clean_.recordedChanges = Ops::OPManager::Main().RecordedChanges();
}

bool FileManager::UnchangedSinceClean(const GroupPtr& root, const fs::path& file) const {
    if (!IsCleanRoot(root) || !clean_.fingerprint) return false;
    // A recorded edit since: no need to serialise twice to find out.
    if (Ops::OPManager::Main().RecordedChanges() != clean_.recordedChanges) return false;
    // Only while the file on the disk is the one read or written last: a file removed or
    // changed since is written again.
    if (!KnownReadable(file)) return false;
    try {
        return ProjectFingerprint(*root) == *clean_.fingerprint;
    } catch (const std::exception&) {
        return false;
    }
}

bool FileManager::LeftUntouched(const GroupPtr& root) const {
    // An empty project only: a template written by the player has its layers from the start.
    if (!root || madeFolder_.lock() != root || !root->Children().empty()) return false;
    const auto setting = root->GetProp<DataProjectSetting>();
    if (!setting) return false;
    const fs::path folder = setting->ProjectPath();
    const fs::path file = folder / (ProjectLibrary::FileNameOf(setting->ProjectName) + ".qv");
    if (!UnchangedSinceClean(root, file)) return false;
    // Nothing but what the first save wrote: anything else there is someone's.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (e.path() != file && name != Env::ThumbFileName && name != Env::CrashCheckFileName &&
            name != Env::LogFileName)
            return false;
    }
    return !ec;
}

bool FileManager::KnownReadable(const fs::path& file) const {
    std::error_code ec;
    return !lastWritten_.file.empty() && file == lastWritten_.file && fs::file_size(file, ec) == lastWritten_.size &&
           !ec && fs::last_write_time(file, ec) == lastWritten_.time && !ec;
}

bool FileManager::SaveNewProject() {
    if (!SaveProject(false, false)) return false;
    madeFolder_ = OpenProject::Current().Root;
    return true;
}

bool FileManager::CloseProject(bool save) {
    auto root = OpenProject::Current().Root;
    if (!root) return true;
    if (save && !(OpenProject::Current().Context && OpenProject::Current().Context->IsMINI())) {
        if (LeftUntouched(root)) {
            // Made by the new-project button and never edited: no empty "Untitled" tile stays.
            const auto setting = root->GetProp<DataProjectSetting>();
            Logger::Log("new project left without an edit, not kept:" + setting->ProjectPath());
            ProjectLibrary::Delete(ProjectLibrary::GetProjectInfo(setting->ProjectPath()));
        } else {
            if (!SaveProject(true, false)) return false;
            ProjectCleaner::Clean(*root);
        }
    }
    madeFolder_.reset();
    {
        std::lock_guard lock(Logic::NodeTree::Lock());
        if (OpenProject::Current().Output && OpenProject::Current().Output->ChildList)
            std::erase(*OpenProject::Current().Output->ChildList, root);
        OpenProject::Current().Root.reset();
    }
    Ops::OPManager::Main().Reset();
    // Loads still running belong to the closed project.
    jobs_.clear();
    targets_.clear();
    importGroup_.reset();
    importParent_.reset();
    waitingPick_ = false;
    state_.Reset(kFinished);
    root->Destroy();
    if (OpenProject::Current().Context) {
        OpenProject::Current().Context->Node.reset();
        OpenProject::Current().Context->AddForGroup.reset();
    }
    return true;
}

// ------------------------------------------------------------------------------------ reading

FileManager::GroupPtr FileManager::ReadProjectFile(const fs::path& file, std::string* error,
                                                   Logic::LoadLimits::Held* held) {
    std::string text;
    if (!ProjectFiles::ReadAll(file, text)) {
        if (error) *error = "can't read the file";
        return nullptr;
    }
    auto root = Engine::Serial::Deserialize<NodeGroup>(text, error);
    if (!root) return nullptr;
    VersionPatcher::PatchPaths(*root);
    // The folder of the project is named by its GUID: only one plain path component is one.
    if (auto setting = root->GetProp<DataProjectSetting>();
        setting && !setting->ProjectGUID.empty() && !ProjectFiles::IsFileName(setting->ProjectGUID)) {
        Engine::Log::Warning("project GUID is not a folder name, the project gets a new one:" + file.string());
        setting->ProjectGUID = Logic::NewGuid();
    }
    const Logic::LoadLimits::Held h = Logic::LoadLimits::Apply(*root);
    if (held) *held = h;
    return root;
}

FileManager::GroupPtr FileManager::ReadFolder(const fs::path& folder, bool allowBackup, fs::path* used,
                                              const std::string& named) {
    held_ = {};
    Logic::LoadLimits::TakeHeldStrokes(); // a count left from an earlier read or copy
    std::error_code ec;
    claimed_ = {};
    // A link is never read: it would bring in a file from outside the folder.
    const fs::path file = ProjectFiles::IsFileName(named) && fs::is_regular_file(fs::symlink_status(folder / named, ec))
                              ? folder / named
                              : ProjectFiles::FindProjectFile(folder);
    std::string error;
    if (!file.empty()) {
        if (auto root = ReadProjectFile(file, &error, &held_)) {
            if (used) *used = file;
            RememberReadable(file);
            claimed_ = ClaimFolder(*root, folder, file);
            return root;
        }
        Engine::Log::Error("deserialize project error:" + file.string() + " " + error);
    }
    const fs::path backup = folder / Env::BackupFileName;
    if (allowBackup && fs::is_regular_file(fs::symlink_status(backup, ec))) {
        if (auto root = ReadProjectFile(backup, &error, &held_)) {
            Engine::Log::Warning("project file unreadable, opened its backup:" + backup.string());
            if (used) *used = backup;
            claimed_ = ClaimFolder(*root, folder, backup);
            return root;
        }
        Engine::Log::Error("deserialize project error:" + backup.string() + " " + error);
        return nullptr;
    }
    if (file.empty()) Engine::Log::Error("can't found proj file in dir" + std::string(" ") + folder.string());
    return nullptr;
}

FileManager::Claim FileManager::ClaimFolder(NodeGroup& root, const fs::path& folder, const fs::path& file) {
    Claim claim;
    auto setting = root.GetProp<DataProjectSetting>();
    if (!setting || !ProjectLibrary::IsProjectFolder(folder.string())) return claim;
    const std::string name = fs::path(folder).lexically_normal().filename().string();
    if (!name.empty() && setting->ProjectGUID != name) {
        Engine::Log::Warning("project folder " + folder.string() + " holds the file of project " +
                             setting->ProjectGUID + ": the project takes the folder's name as its GUID");
        setting->ProjectGUID = name;
        claim.guid = true;
    }
    // The save writes the file named after the project: a file named otherwise would be left
    // beside it, and a second project of that name in the folder written over.
    if (file.extension() == ".qv" && ProjectLibrary::FileNameOf(setting->ProjectName) != file.stem().string()) {
        setting->ProjectName = file.stem().string();
        claim.name = true;
    }
    return claim;
}

FileManager::GroupPtr FileManager::LoadRootByDir(const std::string& dir) {
    return ReadFolder(ResolveProjectDir(dir), false, nullptr);
}

bool FileManager::FixRefs(NodeGroup& root, const fs::path& file) {
    std::string error;
    bool ok = false;
    try {
        ok = root.OnFixRef(&error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!ok) {
        const bool backup = file.filename() == Env::BackupFileName;
        if (!backup && fixFailures_.insert(file.string()).second) {
            Engine::Log::Error("project onfix error:" + file.string() + " " + error);
            return false;
        }
        // A later attempt goes on: the broken layers go, and the rest is fixed again.
        Engine::Log::Warning("project onfix error:" + file.string() + " " + error +
                             " (opened without the broken layers)");
    }
    root.RemoveCorruptNode(&root);
    if (!ok) {
        try {
            root.OnFixRef(&error);
        } catch (const std::exception&) {}
    }
    return true;
}

void FileManager::InstallRoot(const GroupPtr& root) {
    GroupPtr old;
    {
        std::lock_guard lock(Logic::NodeTree::Lock());
        if (!OpenProject::Current().Output) OpenProject::Current().Output = Node::New<NodeGroup>(Logic::ENode::Normal);
        old = OpenProject::Current().Root;
        if (OpenProject::Current().Output->ChildList) OpenProject::Current().Output->ChildList->clear();
        OpenProject::Current().Output->AddChild(root);
        OpenProject::Current().Root = root;
        if (old && old != root) old->Destroy();
    }
    Ops::OPManager::Main().Reset();
    Logic::Playback::ClearFrameCache();
    if (OpenProject::Current().Context) {
        OpenProject::Current().Context->Node = root;
        OpenProject::Current().Context->AddForGroup = root;
    }
    ProjectConfig::WatchProjectSettings(*root);
    if (auto setting = root->GetProp<DataProjectSetting>()) setting->OpenTime = Engine::Time::UnscaledTime();
}

void FileManager::RebaseInto(std::vector<MediaRef>& jobs, const fs::path& folder) {
    for (auto& j : jobs) {
        if (!j.getPath || !j.setPath) continue;
        const std::string old = j.getPath();
        const std::string rebased = ProjectFiles::Rebase(old, folder);
        if (rebased != old) j.setPath(rebased);
    }
}

void FileManager::StartLoad(ELoadMode mode, std::vector<MediaRef> jobs, const fs::path& folder) {
    mode_ = mode;
    jobs_ = std::move(jobs);
    next_ = 0;
    failed_.clear();
    sayMissing_ = true;
    folder_ = folder;
    ProjectHooks::Get().ShowLoading();
    state_.Reset(waitingPick_ ? kWaitPick : kLoadMedias);
}

bool FileManager::LoadProjectByDir(const std::string& dir, ELoadMode mode, const std::string& named) {
    fs::path folder = ResolveProjectDir(dir);
    std::string file = named;
    if (!playOnly_ && !ProjectLibrary::IsProjectFolder(folder.string())) {
        // Saving where the project came from would write outside the data folder (or through a
        // link), and saving into <projects>/<GUID> over whatever project has that GUID.
        // MINI mode saves nothing, so its copy needs no word; the picked media go into it.
        const std::string copy = TakeIntoLibrary(folder.string(), file, mode != ELoadMode::CreateMini);
        if (copy.empty()) return false;
        folder = copy;
        file.clear();
    }
    // Saves cut short (a crash, a kill) leave their temporary files; nothing else writes them.
    if (const int stray = playOnly_ ? 0 : ProjectFiles::RemoveTempFiles(folder))
        Engine::Log::Info("removed " + std::to_string(stray) + " unfinished temporary files in " + folder.string());
    fs::path used;
    auto root = ReadFolder(folder, true, &used, file);
    if (!root) return false;
    const Claim claimed = claimed_;
    if (claimed.guid && mode != ELoadMode::CreateMini)
        ProjectHooks::Get().ShowInfo("_info_project_own_folder_title", "_info_project_own_folder");
    const auto stored = root->GetProp<DataProjectSetting>();
    const bool newer = stored && (stored->AppVersion > Env::AppVersion || stored->DataVersion > Env::DataVersion);
    if (!VersionPatcher::Patch(*root)) {
        ProjectHooks::Get().ShowInfo("_patach_failed", "_info_patach_failed");
        return false;
    }
    if (!FixRefs(*root, used)) return false;
    // The person should know the last edits before the backup are not in what opens.
    if (used.filename() == Env::BackupFileName)
        ProjectHooks::Get().ShowInfo("_info_backup_opened_title", "_info_backup_opened");
    // The paint props held their stored strokes while their references were fixed.
    held_.strokes += Logic::LoadLimits::TakeHeldStrokes();

    std::error_code ec;
    const fs::path crash = folder / Env::CrashCheckFileName;
    // The editor's mark of an open that did not finish is the editor's: a run that only plays
    // neither heeds nor leaves one.
    if (!playOnly_ && fs::exists(crash, ec)) {
        // The last open did not finish: open lighter this time.
        if (auto setting = root->GetProp<DataProjectSetting>())
            if (auto p = setting->GetParam("_preview_resolution")) p->Value = std::min(p->Value + 1.0f, 3.0f);
    }
    if (mode != ELoadMode::CreateMini && !playOnly_) ProjectFiles::WriteAtomic(crash, "");
    // Read where it lies, its fonts, masks and models are found there, not in the library.
    if (auto setting = root->GetProp<DataProjectSetting>(); setting && playOnly_)
        setting->ReadFolder = fs::absolute(folder, ec).string();
    InstallRoot(root);
    RememberClean(root, newer);
    RememberReadable(used);
    // The tree differs from its file now: the next save writes it, edited or not.
    openedClaimed_ = claimed.Any();

    auto jobs = MediaRegistry::GetAllMedias(*root);
    RebaseInto(jobs, folder);
    waitingPick_ = false;
    if (mode == ELoadMode::CreateMini) {
        if (auto main = root->GetMainMININode()) {
            MediaRef mainRef;
            bool found = false;
            for (const auto& j : jobs)
                if (j.node == main && j.kind != MediaRef::Kind::Model && j.kind != MediaRef::Kind::Font &&
                    j.kind != MediaRef::Kind::Mask) {
                    mainRef = j;
                    found = true;
                    break;
                }
            if (found) {
                const auto kind = mainRef.kind == MediaRef::Kind::Video   ? Logic::EMedia::Video
                                  : mainRef.kind == MediaRef::Kind::Image ? Logic::EMedia::Image
                                                                          : Logic::EMedia::Audio;
                const std::string oldPath = mainRef.getPath ? mainRef.getPath() : "";
                waitingPick_ = true;
                StartLoad(mode, std::move(jobs), folder);
                Native::QVUI::PickMedia(
                    kind,
                    [this, oldPath, root, folder](std::vector<std::string> picked) {
                        // A pick that comes back after another project was opened is stale.
                        if (OpenProject::Current().Root != root || !waitingPick_) return;
                        waitingPick_ = false;
                        // The layer shows a copy in the project's media folder: leaving MINI mode
                        // deletes that copy, never the person's own file.
                        if (!picked.empty()) {
                            const std::string copy = CopyIntoMedias(folder, picked.front());
                            picked.clear();
                            if (!copy.empty()) picked.push_back(copy);
                        }
                        if (picked.empty()) {
                            ProjectHooks::Get().HideLoading(0.25f);
                            {
                                std::lock_guard lock(Logic::NodeTree::Lock());
                                if (OpenProject::Current().Output && OpenProject::Current().Output->ChildList)
                                    std::erase(*OpenProject::Current().Output->ChildList, root);
                                if (OpenProject::Current().Root == root) OpenProject::Current().Root.reset();
                            }
                            root->Destroy();
                            ProjectHooks::Get().ShowHome(true);
                            jobs_.clear();
                            state_.Reset(kFinished);
                            return;
                        }
                        for (auto& j : jobs_)
                            if (j.getPath && j.setPath && j.getPath() == oldPath) {
                                if (j.dispose) j.dispose();
                                j.setPath(picked.front());
                            }
                        targets_.clear();
                        for (auto& j : jobs_)
                            if (j.getPath && j.getPath() == picked.front()) targets_.push_back(j.node);
                    },
                    true, false);
                return true;
            }
        }
    }
    StartLoad(mode, std::move(jobs), folder);
    return true;
}

void FileManager::LoadMedias(const GroupPtr& root, const fs::path& folder) {
    if (!root) return;
    auto jobs = MediaRegistry::GetAllMedias(*root);
    RebaseInto(jobs, folder);
    waitingPick_ = false;
    StartLoad(ELoadMode::None, std::move(jobs), folder);
}

void FileManager::NewProjectByTemplate(GroupPtr root) {
    if (!root) return;
    InstallRoot(root);
    auto setting = root->GetProp<DataProjectSetting>();
    const fs::path folder = setting ? fs::path(setting->ProjectPath()) : fs::path();
    StartLoad(ELoadMode::LoadProject, MediaRegistry::GetAllMedias(*root), folder);
}

void FileManager::ImportTemplate(GroupPtr root) {
    if (!root || !OpenProject::Current().Root) return;
    auto setting = root->GetProp<DataProjectSetting>();
    root->Type = Logic::ENode::Normal;
    if (setting && !setting->ProjectName.empty()) root->Name = setting->ProjectName;
    root->RemoveProp<DataProjectSetting>();
    importGroup_ = root;
    importParent_ = OpenProject::Current().Context && OpenProject::Current().Context->AddForGroup
                        ? OpenProject::Current().Context->AddForGroup
                        : OpenProject::Current().Root;
    StartLoad(ELoadMode::ImportProject, MediaRegistry::GetAllMedias(*root), {});
}

void FileManager::LoadProjectForTemplate(GroupPtr root, bool sayMissing) {
    if (!root) return;
    StartLoad(ELoadMode::Template, MediaRegistry::GetAllMedias(*root), {});
    sayMissing_ = sayMissing;
}

bool FileManager::ImportProjectByDir(const std::string& dir) {
    if (!OpenProject::Current().Root) return false;
    auto current = OpenProject::Current().Root->GetProp<DataProjectSetting>();
    if (!current) return false;
    const fs::path from = ResolveProjectDir(dir);
    const fs::path to = current->ProjectPath();
    std::error_code ec;
    // Media first (with models, masks and fonts), so the imported layers find their copies under
    // this project; files of the same name already here are kept.
    for (const char* sub :
         {Env::LocalMediaFolderName, Env::LocalModelFolderName, Env::LocalSam2FolderName, Env::LocalFontFolderName}) {
        const fs::path dir = from / sub;
        if (!fs::is_directory(dir, ec) || fs::is_symlink(dir, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_symlink() || !it->is_regular_file()) continue;
            const fs::path dst = to / sub / fs::relative(it->path(), dir, ec);
            if (ec || fs::exists(dst, ec)) continue;
            fs::create_directories(dst.parent_path(), ec);
            fs::copy_file(it->path(), dst, ec);
        }
        ec.clear();
    }
    fs::path used;
    auto root = ReadFolder(from, true, &used);
    if (!root) return false;
    if (!VersionPatcher::Patch(*root) || !FixRefs(*root, used)) return false;
    auto jobs = MediaRegistry::GetAllMedias(*root, false);
    RebaseInto(jobs, to);
    std::vector<NodePtr> layers = root->Children();
    {
        std::lock_guard lock(Logic::NodeTree::Lock());
        if (root->ChildList) root->ChildList->clear();
    }
    auto parent = OpenProject::Current().Context && OpenProject::Current().Context->AddForGroup
                      ? OpenProject::Current().Context->AddForGroup
                      : OpenProject::Current().Root;
    for (const auto& layer : layers) {
        layer->Parent = nullptr;
        Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPNewNode>(layer, parent));
    }
    root->Destroy();
    StartLoad(ELoadMode::ImportProject, std::move(jobs), to);
    return true;
}

// ------------------------------------------------------------------------------------ media

void FileManager::Replace(const std::vector<NodePtr>& nodes, const std::string& newPath) {
    std::vector<MediaRef> jobs;
    for (const auto& node : nodes) {
        if (!node) continue;
        for (auto& ref : MediaRegistry::GetAllMedias(*node)) {
            if (ref.node != node) continue;
            if (ref.dispose) ref.dispose();
            if (ref.setPath) ref.setPath(newPath);
            jobs.push_back(std::move(ref));
        }
    }
    targets_ = nodes;
    StartLoad(ELoadMode::Replace, std::move(jobs), folder_);
}

void FileManager::Replace(const NodePtr& node, const std::string& newPath) {
    Replace(std::vector<NodePtr>{node}, newPath);
}

std::vector<FileManager::NodePtr> FileManager::NewMedias(const std::vector<std::string>& files, const NodePtr& parent,
                                                         float timePos) {
    std::vector<NodePtr> made;
    std::vector<MediaRef> jobs;
    std::string skipped;
    for (const auto& f : files) {
        const auto kind = MediaKindOf(f);
        if (kind == Logic::EMedia::Unknow) {
            Engine::Log::Warning("not a media file:" + f);
            skipped += (skipped.empty() ? "" : "\n") + f;
            continue;
        }
        auto node = MediaRegistry::MakeMediaNode(kind, f);
        if (!node) continue;
        node->SetTimeLinePos(timePos);
        if (parent) parent->AddChild(node);
        for (auto& ref : MediaRegistry::GetAllMedias(*node)) jobs.push_back(std::move(ref));
        made.push_back(node);
    }
    targets_ = made;
    // A dropped or picked file of another kind is left out, and the user reads which.
    if (!skipped.empty()) ProjectHooks::Get().ShowInfo("_info_not_media", skipped);
    if (!made.empty()) StartLoad(ELoadMode::NewMedias, std::move(jobs), folder_);
    return made;
}

std::vector<FileManager::NodePtr> FileManager::NewModels(const std::vector<std::string>& files, const NodePtr& parent,
                                                         float timePos) {
    std::vector<NodePtr> made;
    std::vector<MediaRef> jobs;
    for (const auto& f : files) {
        if (!ModelLoader::IsModelFile(f)) {
            Engine::Log::Warning("not a model file:" + f);
            continue;
        }
        auto node = MediaRegistry::MakeModelNode(f);
        if (!node) continue;
        node->SetTimeLinePos(timePos);
        if (parent) parent->AddChild(node);
        node->ResetRTRecursive(false);
        for (auto& ref : MediaRegistry::GetAllMedias(*node)) jobs.push_back(std::move(ref));
        made.push_back(node);
    }
    targets_ = made;
    if (!made.empty()) StartLoad(ELoadMode::NewModels, std::move(jobs), folder_);
    return made;
}

std::string FileManager::StepLoad() {
    if (next_ < jobs_.size()) {
        MediaRef& job = jobs_[next_++];
        const std::string path = job.getPath ? job.getPath() : "";
        bool ok = false;
        try {
            ok = job.load ? job.load() : true;
        } catch (const std::exception& e) {
            Engine::Log::Error("load media error:" + path + " " + e.what());
        }
        if (!ok) failed_.push_back(path);
        ProjectHooks::Get().LoadingProgress(static_cast<float>(next_) / static_cast<float>(jobs_.size()), path);
        return kLoadMedias;
    }
    return kEnd;
}

void FileManager::EndCreateMini() {
    // The picked media replace the template's: each layer using them spans the new media from the
    // instant it used to become visible, and its keys keep their times.
    for (const auto& n : targets_) {
        auto media = std::dynamic_pointer_cast<Logic::NodeMedia>(n);
        if (!media || !media->TimeLine) continue;
        auto& line = *media->TimeLine;
        const Data::TimeSpan before{line.Start, line.Duration, line.Stretch};
        const float pos = line.Pos + line.Start;
        auto keys = media->GetAllKeyFrames(false, true);
        std::vector<std::shared_ptr<Data::PKeyFrame>> copies;
        for (const auto& k : keys) copies.push_back(k ? k->Clone() : nullptr);
        media->ResetTimeLineData();
        line.Pos = pos;
        const Data::TimeSpan after{line.Start, line.Duration, line.Stretch};
        for (const auto& k : keys)
            if (k) k->KeepTime(before, after);
        Data::PKeyFrame::KeepCPs(keys, copies);
    }
    targets_.clear();
    ProjectHooks::Get().ShowHome(false);
    ProjectHooks::Get().ActivateMINI(OpenProject::Current().Root);
}

std::string FileManager::StepEnd() {
    auto& hooks = ProjectHooks::Get();
    hooks.HideLoading(0.25f);
    if (!failed_.empty()) {
        // A file that is there but cannot be read (damaged, or of a kind nothing here decodes)
        // is not said to be missing: relinking would not help it.
        std::string missing, unreadable;
        for (const auto& f : failed_) {
            std::error_code ec;
            std::string& list = fs::is_regular_file(f, ec) ? unreadable : missing;
            list += (list.empty() ? "" : "\n") + f;
        }
        if (!missing.empty()) Engine::Log::Warning("media not found:" + missing);
        if (!unreadable.empty()) Engine::Log::Warning("media can't be read:" + unreadable);
        if (!sayMissing_) missing.clear();
        // One notice: the missing files under its title, the unreadable ones after their own words.
        if (missing.empty()) {
            if (!unreadable.empty()) hooks.ShowInfo("_info_media_unreadable", unreadable);
        } else if (unreadable.empty()) hooks.ShowInfo("_info_media_missing", missing);
        else
            hooks.ShowInfo("_info_media_missing",
                           missing + "\n\n" + Extension::LocString("_info_media_unreadable") + "\n" + unreadable);
    }
    const bool held = held_.Any();
    if (held) {
        // Values a damaged or hand-made file stored beyond what the editor allows were held on
        // reading: the project opens, and its owner learns it differs from the file.
        std::string text;
        if (held_.values > 0) text = Extension::LocString("_info_values_held");
        if (held_.cutLength) text += (text.empty() ? "" : "\n") + Extension::LocString("_info_length_cut");
        if (held_.strokes > 0) text += (text.empty() ? "" : "\n") + Extension::LocString("_info_strokes_held");
        hooks.ShowInfo("_values_held", text);
        held_ = {};
    }
    std::error_code ec;
    switch (mode_) {
    case ELoadMode::LoadProject:
        if (!folder_.empty() && !playOnly_) fs::remove(folder_ / Env::CrashCheckFileName, ec);
        // As read, once its media are in: what a save compares against to see an edit (none in a
        // run that only plays). Held values differ from the file, so the next save writes them
        // and the notice is not repeated.
        if (const auto root = OpenProject::Current().Root;
            root && !playOnly_ && IsCleanRoot(root) && !held && !openedClaimed_) {
            try {
                RememberFingerprint(ProjectFingerprint(*root));
            } catch (const std::exception& e) {
                Engine::Log::Warning(std::string("serialize project error:") + e.what());
            }
        }
        hooks.OpenEditor();
        SelectNow(OpenProject::Current().Root);
        break;
    case ELoadMode::CreateMini: EndCreateMini(); break;
    case ELoadMode::ImportProject:
        if (importGroup_) {
            Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPNewNode>(importGroup_, importParent_));
            importGroup_.reset();
            importParent_.reset();
        }
        break;
    case ELoadMode::Replace:
    case ELoadMode::NewMedias:
    case ELoadMode::NewModels:
        if (!(OpenProject::Current().Context && OpenProject::Current().Context->IsTP()) && !targets_.empty())
            SelectNow(targets_.back());
        break;
    default: break;
    }
    openedClaimed_ = false;
    jobs_.clear();
    targets_.clear();
    return kFinished;
}

// ------------------------------------------------------------------------------------ copies

FileManager::NodePtr FileManager::CopyNode(const Node& node, bool newUID) {
    std::string error;
    auto obj = Engine::Serial::CloneObject(node, Node::StaticType(), &error);
    auto copy = std::static_pointer_cast<Node>(obj);
    if (!copy) {
        Engine::Log::Error("serialize project error:" + error);
        return nullptr;
    }
    copy->OnFixRef(&error);
    if (newUID) copy->ResetUID();
    return copy;
}

namespace {
// What belongs to a project in a folder that holds more than it (one outside the library): its
// file and what the project keeps beside it.
bool CopyProjectEntries(const fs::path& src, const fs::path& file, const fs::path& dst, std::string* error) {
    std::error_code ec;
    fs::create_directories(dst, ec);
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    std::error_code absent; // a missing entry is no failure
    for (const char* name : {Env::ThumbFileName, Env::TagFileName, Env::MINICheckFile, Env::BackupFileName}) {
        if (std::string(name) == Env::BackupFileName && !file.empty()) continue; // the file chosen is read
        if (fs::is_regular_file(fs::symlink_status(src / name, absent)))
            fs::copy_file(src / name, dst / name, fs::copy_options::overwrite_existing, ec);
        if (ec) break;
    }
    if (!ec && !file.empty()) fs::copy_file(file, dst / file.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    for (const char* sub :
         {Env::LocalMediaFolderName, Env::LocalModelFolderName, Env::LocalSam2FolderName, Env::LocalFontFolderName})
        if (fs::is_directory(fs::symlink_status(src / sub, absent)) &&
            !ProjectFiles::CopyFolder(src / sub, dst / sub, error))
            return false;
    return true;
}

// The project file a copy of `src` takes: the one named (never a link), else the folder's own.
fs::path ChosenProjectFile(const fs::path& src, const std::string& named) {
    std::error_code ec;
    return ProjectFiles::IsFileName(named) && fs::is_regular_file(fs::symlink_status(src / named, ec))
               ? src / named
               : ProjectFiles::FindProjectFile(src);
}

// Kept in a project taken into the library from outside: the file it was copied from, with that
// file's size and time then. Opening the same file again, unchanged, opens this copy (with the
// person's changes in it) rather than adding another.
constexpr const char* kTakenFromFile = "taken_from";

std::string TakenFromStamp(const fs::path& projectFile) {
    std::error_code ec;
    const fs::path real = fs::canonical(projectFile, ec);
    if (ec) return "";
    const auto size = fs::file_size(real, ec);
    if (ec) return "";
    const auto time = fs::last_write_time(real, ec);
    if (ec) return "";
    return real.string() + "\n" + std::to_string(size) + "\n" + std::to_string(time.time_since_epoch().count()) + "\n";
}

// The library folder of the copy taken from the file of `stamp`, if it is still there.
fs::path TakenCopyOf(const std::string& stamp) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Env::ProjectBaseDir(), ec)) {
        std::error_code entry;
        if (e.is_symlink(entry) || !e.is_directory(entry)) continue;
        std::string text;
        if (!Engine::BoundedFile::ReadAll((e.path() / kTakenFromFile).string(), 8192, text) || text != stamp) continue;
        if (!ProjectFiles::FindProjectFile(e.path()).empty()) return e.path();
    }
    return {};
}
} // namespace

std::string FileManager::DuplicateProject(const std::string& dir, const std::string& named) {
    const fs::path src = ResolveProjectDir(dir);
    std::error_code ec;
    if (!fs::is_directory(src, ec)) {
        Engine::Log::Error("can't copy project:" + src.string());
        return "";
    }
    const fs::path chosen = ChosenProjectFile(src, named);
    const std::string guid = Logic::NewGuid();
    const fs::path dst = fs::path(Env::ProjectBaseDir()) / guid;
    std::string error;
    const bool inLibrary = ProjectLibrary::IsProjectFolder(src.string());
    if (!(inLibrary ? ProjectFiles::CopyFolder(src, dst, &error) : CopyProjectEntries(src, chosen, dst, &error))) {
        fs::remove_all(dst, ec);
        Engine::Log::Error("can't copy project:" + error);
        return "";
    }
    fs::remove(dst / Env::ProjQRFile, ec);
    fs::remove(dst / kTakenFromFile, ec); // a duplicate is a project of its own
    fs::path file = chosen.empty() ? fs::path() : dst / chosen.filename();
    GroupPtr root = file.empty() ? nullptr : ReadProjectFile(file, &error);
    if (!root) {
        const fs::path backup = dst / Env::BackupFileName;
        if (fs::is_regular_file(backup, ec)) root = ReadProjectFile(backup, &error);
    }
    auto setting = root ? root->GetProp<DataProjectSetting>() : nullptr;
    if (!setting) {
        fs::remove_all(dst, ec);
        Engine::Log::Error("serialize project error:" + (root ? std::string("no project setting") : error));
        return "";
    }
    root->OnFixRef(&error);
    if (setting->AppVersion > Env::AppVersion) ProjectHooks::Get().ShowInfo("", "_info_version_not_compatible");
    setting->ProjectGUID = guid;
    // The copy is told apart from the project it copies by its name, as a file manager does.
    const std::string shown = file.extension() == ".qv" &&
                                      ProjectLibrary::FileNameOf(setting->ProjectName) != file.stem().string()
                                  ? file.stem().string()
                                  : setting->ProjectName;
    setting->ProjectName = ProjectLibrary::FreeName(shown, dst.string());
    auto refs = MediaRegistry::GetAllMedias(*root);
    RebaseInto(refs, dst);
    std::string text;
    try {
        text = Engine::Serial::Serialize(*root);
    } catch (const std::exception& e) {
        error = e.what();
    }
    const fs::path out = dst / (ProjectLibrary::FileNameOf(setting->ProjectName) + ".qv");
    root->Destroy();
    if (text.empty() || !ProjectFiles::WriteAtomic(out, text, &error)) {
        fs::remove_all(dst, ec);
        Engine::Log::Error("serialize project error:" + error);
        return "";
    }
    if (!file.empty() && file != out && file.extension() == ".qv") fs::remove(file, ec);
    return dst.string();
}

std::string FileManager::TakeIntoLibrary(const std::string& dir, const std::string& file, bool tell) {
    const fs::path from = ChosenProjectFile(ResolveProjectDir(dir), file);
    const std::string stamp = from.empty() ? "" : TakenFromStamp(from);
    if (const fs::path earlier = stamp.empty() ? fs::path() : TakenCopyOf(stamp); !earlier.empty()) {
        Engine::Log::Info("project folder outside the library opened as its copy taken in before: " + dir + " -> " +
                          earlier.string());
        if (tell) ProjectHooks::Get().ShowInfo("_info_project_copy_reused_title", "_info_project_copy_reused");
        return earlier.string();
    }
    const std::string copy = DuplicateProject(dir, file);
    if (copy.empty()) return "";
    if (!stamp.empty()) ProjectFiles::WriteAtomic(fs::path(copy) / kTakenFromFile, stamp);
    Engine::Log::Warning("project folder outside the library opened as a copy in it: " + dir + " -> " + copy);
    if (tell) ProjectHooks::Get().ShowInfo("_info_project_copied_in_title", "_info_project_copied_in");
    return copy;
}

void FileManager::FixMediaPaths(const Node& root, const fs::path& folder) {
    auto refs = MediaRegistry::GetAllMedias(root);
    RebaseInto(refs, folder);
}

// ------------------------------------------------------------------------------------ archives

bool FileManager::ExportArchive(const std::string& dir, const std::string& zipPath) {
    std::string error;
    if (ProjectArchive::Pack(ResolveProjectDir(dir).string(), zipPath, &error)) return true;
    Engine::Log::Error("can't export project archive:" + error);
    return false;
}

std::string FileManager::ImportArchive(const std::string& zipPath) {
    std::error_code ec;
    std::random_device rd;
    const fs::path temp = fs::path(Engine::Platform::TemporaryCachePath()) / ("import-" + std::to_string(rd()));
    std::string error, result;
    std::vector<std::string> skipped;
    const bool unpacked = ProjectArchive::Extract(zipPath, temp.string(), &error, &skipped);
    for (const std::string& entry : skipped) Engine::Log::Warning("unsafe archive entry refused, left out: " + entry);
    if (!unpacked) {
        Engine::Log::Error("can't import project archive:" + error);
    } else {
        // The archive holds the project folder's files, or that folder itself.
        fs::path folder = temp;
        if (ProjectFiles::FindProjectFile(temp).empty() && !fs::exists(temp / Env::BackupFileName, ec)) {
            std::vector<fs::path> candidates;
            for (const auto& e : fs::directory_iterator(temp, ec))
                if (e.is_directory() && !e.is_symlink() &&
                    (!ProjectFiles::FindProjectFile(e.path()).empty() ||
                     fs::exists(e.path() / Env::BackupFileName, ec)))
                    candidates.push_back(e.path());
            if (candidates.size() == 1) folder = candidates.front();
        }
        result = DuplicateProject(folder.string());
    }
    fs::remove_all(temp, ec);
    return result;
}

// ------------------------------------------------------------------------------------ temporary files

void FileManager::AddTempFiles(const std::string& path) {
    if (path.empty() || std::find(tempFiles_.begin(), tempFiles_.end(), path) != tempFiles_.end()) return;
    tempFiles_.push_back(path);
}

void FileManager::CleanTempFiles() {
    // Only phones copy picked files into temporary ones; on desktop the list names the user's
    // own files, which are never deleted.
    if (Env::IsMobile())
        for (const auto& f : tempFiles_) Native::QVUI::CheckDeleteTempFile(f);
    tempFiles_.clear();
}

// ------------------------------------------------------------------------------------ shipped files

bool FileManager::CopyMINIFilesForAndroid(const std::string& name, const std::string& projID) {
    if (!ProjectFiles::IsFileName(projID) || !ProjectFiles::IsFileName(name)) {
        Engine::Log::Error("can't copy sample project: bad name " + projID + "/" + name);
        return false;
    }
    if (Engine::Prefs::GetInt(projID) == 1) return false;
    Engine::Prefs::SetInt(projID, 1);
    Engine::Prefs::Save();
    const fs::path src = fs::path(ReadOnlyDataDir()) / "MINIProj" / projID;
    const fs::path dst = fs::path(Env::ProjectBaseDir()) / projID;
    std::error_code ec;
    fs::create_directories(dst, ec);
    bool all = true;
    for (const std::string& f :
         {name, std::string(Env::MINICheckFile), std::string("official_mini"), std::string(Env::ThumbFileName)}) {
        fs::copy_file(src / f, dst / f, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            Engine::Log::Error("can't copy sample file:" + (src / f).string() + " " + ec.message());
            all = false;
        }
    }
    return all;
}

bool FileManager::CopyFont(const std::string& language, const std::string& name) {
    if (!ProjectFiles::IsFileName(language) || !ProjectFiles::IsFileName(name)) {
        Engine::Log::Error("can't copy font: bad name " + language + "/" + name);
        return false;
    }
    const std::string key = language + name;
    if (Engine::Prefs::GetInt(key) == 1) return false;
    Engine::Prefs::SetInt(key, 1);
    Engine::Prefs::Save();
    const fs::path dst = fs::path(Env::FontDir()) / language;
    std::error_code ec;
    fs::create_directories(dst, ec);
    fs::copy_file(fs::path(ReadOnlyDataDir()) / "Fonts" / language / name, dst / name,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
        Engine::Log::Error("can't copy font:" + name + " " + ec.message());
        return false;
    }
    return true;
}

void FileManager::CheckCopyFilesRecursively(const std::string& source, const std::string& target) {
    fs::create_directories(target);
    for (const auto& e : fs::directory_iterator(source)) {
        if (!e.is_directory() || e.is_symlink()) continue;
        const std::string key = e.path().filename().string();
        if (Engine::Prefs::GetInt(key) == 1) continue;
        fs::copy(e.path(), fs::path(target) / key, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        Engine::Prefs::SetInt(key, 1);
    }
    for (const auto& e : fs::directory_iterator(source)) {
        if (!e.is_regular_file() || e.is_symlink()) continue;
        const std::string name = e.path().filename().string();
        if (name.find(".meta") != std::string::npos || name.find(".DS_Store") != std::string::npos) continue;
        fs::copy_file(e.path(), fs::path(target) / name); // an existing file raises
    }
}

bool FileManager::ByteArrayToFile(const std::string& fileName, const std::string& bytes) {
    std::string error;
    if (ProjectFiles::WriteAtomic(fileName, bytes, &error)) return true;
    Engine::Log::Error("can't write file:" + error);
    return false;
}

void FileManager::OpenInFileBrowser(const std::string& path) {
    if (!ProjectHooks::Get().OpenFolder(path)) Engine::Log::Warning("can't open folder:" + path);
}

} // namespace Quorvel::Project
