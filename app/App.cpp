#include "app/App.h"

#include "ui/hooks/AppHooks.h"
#include "core/AssetManager.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "core/Logger.h"
#include "core/ObjectPool.h"
#include "core/PlayerConfig.h"
#include "core/StringTable/StringTable.h"
#include "core/URLManager.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "media/audio/AudioSampler.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeTree.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "ops/DataUpdater.h"
#include "ops/OPManager.h"
#include "project/FileManager.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace Quorvel {
namespace {
// Atomic, so Instance can be read from other threads; it does not keep the object alive.
std::atomic<App*> gInstance{nullptr};
} // namespace

std::shared_ptr<Logic::Exporter> App::Exporter;

Logic::Exporter& App::MakeExporter() {
    if (!Exporter) Exporter = std::make_shared<Logic::Exporter>();
    Exporter->InstallNodeServices();
    return *Exporter;
}
std::shared_ptr<Logic::AudioSampler> App::AudioSampler;
int App::s_low_memory_showed_count = 1;

App::App() { gInstance.store(this); }

App::~App() {
    App* self = this;
    // Clears the pointer and the main dispatcher and pool only if this object is still the
    // registered one. Destroying an older App after a newer one has registered leaves the newer
    // one's services in place.
    if (gInstance.compare_exchange_strong(self, nullptr)) {
        Quorvel::Dispatcher::SetMain(nullptr);
        Quorvel::ObjectPool::SetMain(nullptr);
    }
}

App* App::Instance() { return gInstance.load(); }

void App::SetInstance(App* app) { gInstance.store(app); }

App* App::CreateMainScene(const std::string& projectPath) {
    Engine::SceneObject* obj = Engine::SceneObject::Create("App");
    // The start-up project is known before Awake runs the creation phase.
    Engine::Scene::SuspendActivation();
    // The constructor has already registered the instance here, but with activation suspended
    // Awake waits until the path is set.
    App* app = obj->AddComponent<App>();
    app->SetStartupProject(projectPath);
    Engine::Scene::ResumeActivation();
    return app;
}

// ---------------------------------------------------------------- accessors

Quorvel::Config& App::Config() { return Quorvel::Config::Instance(); }
Project::FileManager& App::FileManager() { return Project::FileManager::Main(); }
Ops::OPManager& App::OPMgr() { return Ops::OPManager::Main(); }
Ops::DataUpdater& App::DataUpdater() { return Ops::DataUpdater::Main(); }

// Null also when the application object exists but its handle does not refer to a live component
// yet.
Quorvel::Dispatcher* App::Dispatcher() {
    App* a = Instance();
    return a ? a->dispatcher_.Get() : nullptr;
}
Quorvel::ObjectPool* App::ObjectPool() {
    App* a = Instance();
    return a ? a->objectPool_.Get() : nullptr;
}
Quorvel::AssetManager* App::AssetManager() {
    App* a = Instance();
    return a ? a->assetManager_.Get() : nullptr;
}
URLManager* App::URL() {
    App* a = Instance();
    return a ? a->urlManager_.get() : nullptr;
}

int App::NodeColorIndex() {
    auto root = OpenProject::Current().Root;
    auto setting = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    return setting ? setting->NodeColorIndex : 0;
}

// Without a root or its project setting the index is dropped silently, and NodeColorIndex goes on
// returning 0.
void App::SetNodeColorIndex(int index) {
    auto root = OpenProject::Current().Root;
    if (auto setting = root ? root->GetProp<Data::DataProjectSetting>() : nullptr) setting->NodeColorIndex = index;
}

// ---------------------------------------------------------------- project

std::shared_ptr<Logic::NodeGroup> App::NewOutput() {
    auto output = Logic::Node::New<Logic::NodeGroup>(Logic::ENode::Normal);
    output->Color = UI::AppHooks::Get().Bkg(2);
    return output;
}

// The output group and the context are created once and then reused; a new project replaces just
// the root below them. Undo and redo are cleared first, since their entries belong to the tree
// about to be destroyed.
void App::NewProject() {
    Logger::Log("New Project");
    OPMgr().ClearRedoStack();
    OPMgr().ClearUndoStack();
    if (!OpenProject::Current().Output) OpenProject::Current().Output = NewOutput();
    if (!OpenProject::Current().Context) OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
    // Declared outside the locked block so that this reference to the old root is released on
    // return, not while the audio thread may be waiting for the lock.
    std::shared_ptr<Logic::NodeGroup> old;
    {
        // The audio thread pulls the mix through the output group under this lock: it sees
        // either the old tree or the new one, never a half-replaced one.
        std::lock_guard lock(Logic::NodeTree::Lock());
        old = OpenProject::Current().Root;
        if (old) old->Destroy();
        // Without this the reused output group would keep the destroyed root as a child next to
        // the new one.
        if (OpenProject::Current().Output->ChildList) OpenProject::Current().Output->ChildList->clear();
        OpenProject::Current().Root = Logic::NodeGroup::CreateProjectRoot(); // settings props, each reporting to Config
        OpenProject::Current().Output->AddChild(OpenProject::Current().Root);
    }
    if (AudioSampler) AudioSampler->ResetSpectrumContext();
    OpenProject::Current().Context->ForceHighResolution = false;
    OpenProject::Current().Output->ResetRTRecursive(false);
    // The output group outlives the projects under it, so its flag is put back for the new tree.
    OpenProject::Current().Output->Destroyed = false;
    OpenProject::Current().Context->Node = OpenProject::Current().Root;
    // New layers go into the open project, never into the tree just destroyed.
    OpenProject::Current().Context->AddForGroup = OpenProject::Current().Root;
    UI::AppHooks::Get().ActivateEditor(true);
}

// Writes the flag on each listed node in both directions, so changing from one solo to another
// needs no ClearSolo between. If G holds S, S holds C and C holds D, then solo on S leaves G, S
// and C shown and hides D, because D's parent is C.
void App::SoloNode(const std::shared_ptr<Logic::Node>& node) {
    if (!OpenProject::Current().Root || !node) return;
    std::vector<std::shared_ptr<Logic::Node>> all;
    OpenProject::Current().Root->GetAllChildren(all);
    for (const auto& n : all) {
        if (!n) continue;
        const bool ancestor = n->ContainsChild(node.get());
        const bool directChild = n->Parent == node.get();
        n->HideForSolo = !(ancestor || n == node || directChild);
    }
    RedrawAfterSolo();
}

void App::ClearSolo() {
    if (!OpenProject::Current().Root) return;
    std::vector<std::shared_ptr<Logic::Node>> all;
    OpenProject::Current().Root->GetAllChildren(all);
    // Remembers whether anything was hidden, so that clearing without an active solo neither drops
    // the frame cache nor redraws.
    bool anyHidden = false;
    for (const auto& n : all) {
        if (!n) continue;
        anyHidden = anyHidden || n->HideForSolo;
        n->HideForSolo = false;
    }
    if (anyHidden) RedrawAfterSolo();
}

// The cache goes first, even when there is nothing to draw, because cached frames still show the
// previous visibility.
void App::RedrawAfterSolo() {
    Logic::Playback::ClearFrameCache();
    if (!OpenProject::Current().Root || !OpenProject::Current().Context || !OpenProject::Current().Context->Node)
        return;
    // The root is drawn at the world time matching the context node's local time, so the picture
    // stays on the same moment even when that node is a nested group.
    OpenProject::Current().Root->Draw(
        OpenProject::Current().Context->Node->ToWorldTime(OpenProject::Current().Context->Node->LocalTime, true), true);
}

// ---------------------------------------------------------------- small operations

void App::LockDeviceRotation(bool) {
    // Desktop windows rotate with the user's screen; phones are not a target of this build.
}

EOrientation App::GetCurOrientation() {
    // Strictly wider counts as landscape, so a square 1080 by 1080 window is portrait.
    return Engine::Application::ScreenWidth() > Engine::Application::ScreenHeight() ? EOrientation::Landscape
                                                                                    : EOrientation::Portrait;
}

void App::RefreshNewVersionBtn() {
    UI::AppHooks::Get().SetNewVersionBadge(false);
    if (PlayerConfig::HasNewVersion()) UI::AppHooks::Get().SetNewVersionBadge(true);
}

// True also when the path cannot be opened, for example because it is missing or is a file. The
// result therefore does not prove that the directory exists.
bool App::IsDirectoryEmpty(const std::string& path) {
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    return ec || it == std::filesystem::directory_iterator();
}

void App::OnLowMemory() {
    Engine::Log::Info("low memory warning received!!");
    // The counter starts at 1, so it reads 2 after the first warning.
    ++s_low_memory_showed_count;
}

void App::OnFinishedPicking(const std::string&) {
    checkiOSPickingTime_ = true;
    // Restarts the elapsed time, so a second pick does not inherit the time counted for the first.
    checkiOSElapsedTime_ = 0.0f;
}

// Expects "kind|progress": "convert|0.42" shows the conversion text at 0.42. Without a bar the
// whole message is the kind and the progress is 0.
void App::OniOSVideoProgress(const std::string& msg) {
    const auto bar = msg.find('|');
    const std::string kind = msg.substr(0, bar);
    float progress = 0.0f;
    if (bar != std::string::npos) {
        try {
            size_t used = 0;
            const std::string rest = msg.substr(bar + 1);
            progress = std::stof(rest, &used);
            // std::stof accepts a leading number and ignores the rest, so "0.5x" uses 3 of 4
            // characters and is turned down here.
            if (used != rest.size()) progress = 0.0f;
        } catch (const std::exception&) {
            // Reached when the text does not start with a number or the number is out of a float's
            // range; the dialog then shows 0 instead of the exception leaving the handler.
            progress = 0.0f;
        }
    }
    const std::string text = Extension::LocString(kind == "convert" ? "_ios_hdr_info" : "_ios_import_video_info");
    // From 0.99 on the import counts as finished and the dialog closes, so the sender need not
    // reach exactly 1.
    if (progress < 0.99f) UI::AppHooks::Get().ShowVideoImporting(text, progress);
    else UI::AppHooks::Get().CloseVideoImporting();
}

void App::OnHDRVideoPicked(const std::string&) {}

} // namespace Quorvel
