#pragma once
// The application object: one scene object for the whole run. app/ reaches the managers through
// its static members, the folders below through core/AppServices, and the open project through
// OpenProject::Current(). Its hooks run the start-up
// in two phases (Awake: creation; Start: once every scene object exists), the per-frame
// shortcuts and manager steps, the late orientation check, pause and quit.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <glm/vec2.hpp>

#include <memory>
#include <cstdint>
#include <optional>
#include <string>

namespace Engine::UI {
class EventSystem;
}

namespace Quorvel::Logic {
class Node;
class NodeGroup;
class FetchManager;
class Exporter;
class AudioSampler;
} // namespace Quorvel::Logic
namespace Quorvel::Project {
class FileManager;
}
namespace Quorvel::Ops {
class OPManager;
class DataUpdater;
} // namespace Quorvel::Ops

namespace Quorvel {

class Context;
class Config;
class Dispatcher;
class ObjectPool;
class AssetManager;
class URLManager;
class StringTable;
enum class EOrientation : int;

enum class EBuildMode : int { Release = 0, Recording = 1 };

class App : public Engine::Behaviour {
public:
    // Records itself as the instance; the start-up work runs in Awake and Start.
    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Null before the application object is created.
    static App* Instance();

    // Builds the main scene: the application object, which creates the managers it does not
    // find. `projectPath` (a project file or folder, may be empty) is opened at start-up.
    static App* CreateMainScene(const std::string& projectPath = "");

    // ---- process-wide services ----
    // The open project (tree, context, fetch manager) is OpenProject::Current() (model/).
    // The video export driver and the project audio player; made at the first creation and
    // kept for the process (the node tree and the parameter model call into them).
    static std::shared_ptr<Logic::Exporter> Exporter;
    static std::shared_ptr<Logic::AudioSampler> AudioSampler;
    // The one maker of the exporter (the editor's start-up, the command-line export): made when
    // missing; the node services then ask it whether an export runs.
    static Logic::Exporter& MakeExporter();

    // ---- managers ----
    static Quorvel::Config& Config();
    static Project::FileManager& FileManager();
    static Ops::OPManager& OPMgr();
    static Ops::DataUpdater& DataUpdater();
    // Scene components of the main scene; null without an application object.
    static Quorvel::Dispatcher* Dispatcher();
    static Quorvel::ObjectPool* ObjectPool();
    static Quorvel::AssetManager* AssetManager();
    static URLManager* URL();

    // The index of the next label colour handed to a new layer (the root's project setting);
    // 0 without a project.
    static int NodeColorIndex();
    static void SetNodeColorIndex(int index);

    // Counter of low-memory notifications (1 from creation on).
    static int s_low_memory_showed_count;

    EBuildMode BuildMode = EBuildMode::Release;

    // ---- operations ----
    // An empty project: history cleared, the previous tree destroyed, a root with its project
    // and 3D settings installed under the output group.
    void NewProject();
    // Shows only `node`, its ancestors and its direct children.
    void SoloNode(const std::shared_ptr<Logic::Node>& node);
    void ClearSolo();
    // Phones only; on desktop the window's orientation is the user's.
    void LockDeviceRotation(bool flag);
    static EOrientation GetCurOrientation();
    void RefreshNewVersionBtn();
    static bool IsDirectoryEmpty(const std::string& path);
    void OnLowMemory();
    // Messages of the iOS media picker.
    void OnFinishedPicking(const std::string& path);
    void OniOSVideoProgress(const std::string& msg);
    void OnHDRVideoPicked(const std::string& path);

    // ---- engine hooks ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    // The window's close: an edited project is saved first, at the end of the frame (after every
    // input of the frame has landed); when it cannot be, the person is asked whether to close
    // without it or keep the window open. True: quit now (nothing to save).
    bool OnCloseRequest();

    // The project opened once start-up has built the new project.
    void SetStartupProject(const std::string& path) { startupProject_ = path; }
    // Where the start-up project opens: the editor, MINI mode (quorvel --mini) or the template
    // player (quorvel --player).
    enum class EStartupScreen { Editor, MINI, Player };
    static inline EStartupScreen StartupScreen = EStartupScreen::Editor;
    // Whether playing the preview sounds through the audio device. A headless playing run has no
    // one to hear it and leaves the device closed (opening it is a good part of such a run's start).
    static inline bool SoundOutput = true;

    // Points the audio sampler at the open root's mix, its length and frame rate, with its
    // analysis ready: audio bands and spectrum effects read the project's sound whether or not
    // the preview has played (a project just opened, an export). Main thread, every frame.
    static void FollowOpenProjectAudio();

private:
    static void SetInstance(App* app);
    void CreateManagers();
    void InstallServices();
    static void InstallAudioPlayback();
    void CopyShippedFiles();
    void CopyShippedFilesAndroid();
    void CopyShippedFilesDesktop();
    void CheckRatingPrompt(int startCount);
    void RecoverExport();
    // Says so when nothing can be kept: a data folder that cannot be written, a settings database
    // that was damaged (and replaced) or cannot be written.
    void ReportStorageProblems();
    void LogStarted();
    void OpenStartupProject();
    void CheckRunInBackgroundHint();
    void HandleBackKey();
    void HandleShortcuts();
    void StepManagers();
    void CheckOrientation();
    void CheckPickingWatchdog();
    void RedrawAfterSolo();
    static std::shared_ptr<Logic::NodeGroup> NewOutput();
    bool SaveAllowed() const;

    Engine::Handle<Quorvel::Dispatcher> dispatcher_;
    Engine::Handle<Quorvel::ObjectPool> objectPool_;
    Engine::Handle<Quorvel::AssetManager> assetManager_;
    std::unique_ptr<URLManager> urlManager_;
    std::unique_ptr<StringTable> stringTable_;
    int eventHook_ = 0;
    Engine::Handle<Engine::UI::EventSystem> shortcuts_; // the event system the shortcuts are on
    bool quitDone_ = false;
    bool closeAsked_ = false;   // the question of a close without saving is showing
    bool closeUnsaved_ = false; // the person chose to close without saving
    bool closePending_ = false; // the window's close waits for the end of the frame
    // The operation manager's count of recorded changes when the window's close saved the
    // project: the quit that follows need not check it again.
    std::optional<std::uint64_t> closeSavedAt_;
    void FinishClose();
    std::string startupProject_;

    glm::vec2 lastRes_{0.0f};
    bool checkiOSPickingTime_ = false;
    float checkiOSElapsedTime_ = 0.0f;
    bool checkInfoShowed_ = false;
};

} // namespace Quorvel
