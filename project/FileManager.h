#pragma once
// Project files: saving (through a temporary file, with the previous file kept as "backup"),
// loading a project folder (falling back to "backup"), the load state machine that opens
// media and models one per frame, duplicating and importing projects, copies of layers by
// round trip, temporary files, and the copies of shipped samples and fonts.
#include "model/nodes/LoadLimits.h"
#include "core/StateProcess.h"
#include "media/EMedia.h"
#include "project/MediaRegistry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
class NodeGroup;
} // namespace Quorvel::Logic

namespace Quorvel::Project {

enum class ELoadMode : int {
    None = 0,
    LoadProject = 1,
    ImportProject = 2,
    NewMedias = 3,
    NewModels = 4,
    Replace = 5,
    CreateMini = 6,
    Template = 7,
};

class FileManager {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;
    using GroupPtr = std::shared_ptr<Logic::NodeGroup>;

    static constexpr const char* kFinished = "_Finished";

    // The editor's file manager (App.FileManager).
    static FileManager& Main();
    FileManager();

    // One step of the load state machine; called once per frame.
    void Update();
    bool IsLoading() const;
    ELoadMode Mode() const { return mode_; }
    // Files of the last load that could not be opened.
    const std::vector<std::string>& FailedFiles() const { return failed_; }

    // A run that only plays what it opens (a headless render) reads a project where it lies and
    // writes nothing into any project folder: no copy into the library, no mark of an unfinished
    // open, no save. The editor's manager writes as usual (off).
    void SetPlayOnly(bool playOnly) { playOnly_ = playOnly; }
    bool PlayOnly() const { return playOnly_; }

    // ---- saving ----
    // Nothing in MINI mode or without a root. Returns false when the project file could not be
    // written (the previous file and its backup are then untouched).
    bool SaveProject(bool copy, bool inAppPause);
    // The new-project button's save, which gives the empty project its folder at once; going
    // home from it with no layer and nothing edited leaves no folder behind.
    bool SaveNewProject();
    // Going home: saves, and only after a successful save removes files no layer uses; then the
    // tree is destroyed and the history cleared. False when the save failed (nothing deleted).
    bool CloseProject(bool save = true);

    // ---- loading ----
    // The tree of the folder's project file; none when there is none or it does not parse.
    GroupPtr LoadRootByDir(const std::string& dir);
    // Opens a project folder (a name under the projects folder or a full path) as the project,
    // falling back to "backup"; false when nothing could be read or it was refused. `file` names
    // the project file of the folder to read (else the folder's own, the newest ".qv"). A folder
    // that is not a real folder of the projects folder (one elsewhere, a link) is taken into the
    // library first (`TakeIntoLibrary`) and the copy opens; a project saves only where it was read.
    bool LoadProjectByDir(const std::string& dir, ELoadMode mode = ELoadMode::LoadProject,
                          const std::string& file = "");
    // Opens the media and models of a tree read from `folder` through the load state machine,
    // one per frame, without making it the open project (the batch exporter's tree).
    void LoadMedias(const GroupPtr& root, const std::filesystem::path& folder);
    void NewProjectByTemplate(GroupPtr root);
    void ImportTemplate(GroupPtr root);
    // `sayMissing` false: the media are known to be absent (a template read from a video brings
    // only its project), so their absence is logged, not shown.
    void LoadProjectForTemplate(GroupPtr root, bool sayMissing = true);
    // Adds the layers of another saved project (folder under the projects folder or full path).
    bool ImportProjectByDir(const std::string& dir);

    // ---- media and models ----
    void Replace(const std::vector<NodePtr>& nodes, const std::string& newPath);
    void Replace(const NodePtr& node, const std::string& newPath);
    // Layers for picked files under `parent` starting at world time `timePos`; they load through
    // the state machine. Returns the new layers.
    std::vector<NodePtr> NewMedias(const std::vector<std::string>& files, const NodePtr& parent, float timePos);
    std::vector<NodePtr> NewModels(const std::vector<std::string>& files, const NodePtr& parent, float timePos);
    // Video, Image or Audio by the file's extension; Unknow for any other file.
    static Logic::EMedia MediaKindOf(const std::string& path);

    // ---- copies ----
    // A copy of a layer by round trip through the project serializer, references fixed; with
    // `newUID` the copy and its descendants get new UIDs.
    static NodePtr CopyNode(const Logic::Node& node, bool newUID);
    // Copies a project folder into a new GUID folder; the new full path, or "" on failure. `file`
    // names the project file to take (else the folder's own). A folder outside the projects folder
    // gives only what belongs to the project (that file, its media, models, masks and fonts, its
    // picture, tag and MINI marker), never the rest of what lies beside it. A name another project
    // of the library has is numbered ("Trial One (2)").
    std::string DuplicateProject(const std::string& dir, const std::string& file = "");
    // A project folder from outside the library (or a link in it) as a copy in the library, said
    // to the person with `tell` ("_info_project_copied_in"): the copy's folder, or "" on failure.
    // The same project file opened again, unchanged since, gives the copy made then, with what
    // was changed in it ("_info_project_copy_reused").
    std::string TakeIntoLibrary(const std::string& dir, const std::string& file = "", bool tell = true);

    // ---- archives ----
    // Zips a project folder for sharing or backup.
    bool ExportArchive(const std::string& dir, const std::string& zipPath);
    // Unpacks a project archive (entries that would leave the target, and links, are left out)
    // and adds it as a new project; the new project folder, or "" on failure.
    std::string ImportArchive(const std::string& zipPath);

    // Re-bases the file paths of a tree onto its project folder (the project's files moved there).
    static void FixMediaPaths(const Logic::Node& root, const std::filesystem::path& folder);

    // ---- temporary files ----
    void AddTempFiles(const std::string& path);
    const std::vector<std::string>& TempFiles() const { return tempFiles_; }
    void CleanTempFiles();

    // ---- shipped samples, fonts and plain files ----
    bool CopyMINIFilesForAndroid(const std::string& name, const std::string& projID);
    bool CopyFont(const std::string& language, const std::string& name);
    // Throws std::filesystem::filesystem_error when a file already exists in `target`.
    void CheckCopyFilesRecursively(const std::string& source, const std::string& target);
    bool ByteArrayToFile(const std::string& fileName, const std::string& bytes);
    void OpenInFileBrowser(const std::string& path);

    // The folder a directory argument names: a full path as it is, else under the projects folder.
    static std::filesystem::path ResolveProjectDir(const std::string& dir);
    // Reads a project file: parse, path migration, tree; none (error filled) on failure.
    // `held` (when given) says what the file held beyond the load limits.
    static GroupPtr ReadProjectFile(const std::filesystem::path& file, std::string* error,
                                    Logic::LoadLimits::Held* held = nullptr);

    // The read-only data folder the shipped samples and fonts come from (tests move it).
    static void SetReadOnlyDataDir(const std::string& dir);
    static std::string ReadOnlyDataDir();

private:
    GroupPtr ReadFolder(const std::filesystem::path& folder, bool allowBackup, std::filesystem::path* used,
                        const std::string& file = "");
    // The project read from a folder of the projects folder saves to that folder, which is
    // <projects>/<GUID>: a folder whose name is not the file's GUID (copied by hand, restored under
    // another name) makes its name the project's GUID, so no save reaches the project whose GUID
    // the file carries; a file named otherwise than the project gives the project its name.
    struct Claim {
        bool guid = false, name = false;
        bool Any() const { return guid || name; }
    };
    static Claim ClaimFolder(Logic::NodeGroup& root, const std::filesystem::path& folder,
                             const std::filesystem::path& file);
    bool FixRefs(Logic::NodeGroup& root, const std::filesystem::path& file);
    void InstallRoot(const GroupPtr& root);
    void StartLoad(ELoadMode mode, std::vector<MediaRef> jobs, const std::filesystem::path& folder);
    static void RebaseInto(std::vector<MediaRef>& jobs, const std::filesystem::path& folder);
    std::string StepLoad();
    std::string StepEnd();
    void EndCreateMini();
    // The library's picture of the project from its last drawn frame (none while the app pauses).
    static void WriteThumbnail(const Logic::Node& root, const std::filesystem::path& folder);

    StateProcess state_;
    bool playOnly_ = false;
    ELoadMode mode_ = ELoadMode::None;
    std::vector<MediaRef> jobs_;
    size_t next_ = 0;
    std::vector<std::string> failed_;
    bool sayMissing_ = true;
    Logic::LoadLimits::Held held_; // of the project being opened, told at the load's end
    Claim claimed_;                // what the folder last read gave its project (ClaimFolder)
    bool openedClaimed_ = false;   // so did the one being opened: its first save writes, edited or not
    std::filesystem::path folder_;
    std::set<std::string> fixFailures_;
    std::vector<std::string> tempFiles_;
    GroupPtr importGroup_;
    NodePtr importParent_;
    std::vector<NodePtr> targets_;
    bool waitingPick_ = false;
    // The project file this manager last wrote or read, as it stood then: such a file is known
    // to be readable, so it becomes the backup without being parsed again.
    struct Written {
        std::filesystem::path file;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
    } lastWritten_;
    bool KnownReadable(const std::filesystem::path& file) const;
    // The project SaveNewProject wrote, until a later write of an edit.
    std::weak_ptr<Logic::NodeGroup> madeFolder_;
    bool LeftUntouched(const GroupPtr& root) const;
    void RememberReadable(const std::filesystem::path& file);
    // The open project as last read or saved: which root, whether a newer version wrote it
    // (warned about once before it is saved over), and a hash of how it serialised then, so a
    // save with nothing edited writes nothing (no re-stamped version, no backup turned over).
    struct Clean {
        std::weak_ptr<Logic::NodeGroup> root;
        bool newerVersion = false;
        bool warned = false;
        std::optional<std::uint64_t> fingerprint;
        std::uint64_t recordedChanges = 0; // the operation manager's count at that time
    } clean_;
    void RememberClean(const GroupPtr& root, bool newerVersion);
    void RememberFingerprint(std::uint64_t fingerprint);
    bool UnchangedSinceClean(const GroupPtr& root, const std::filesystem::path& file) const;
    bool IsCleanRoot(const GroupPtr& root) const { return root && clean_.root.lock() == root; }
};

} // namespace Quorvel::Project
