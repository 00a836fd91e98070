// The two start-up phases of the application object: creation (Awake) and the start once every
// scene object exists (Start).
#include "ui/mini/UITP.h"
#include "app/App.h"

#include "ui/hooks/AppHooks.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "app/FontStandIns.h"
#include "core/AppServices.h"
#include "core/AssetManager.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/Logger.h"
#include "core/ObjectPool.h"
#include "core/PlayerConfig.h"
#include "core/StringTable/StringTable.h"
#include "core/URLManager.h"
#include "core/remote/AppSettings.h"
#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/gpu/GpuCaps.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "media/QVLog.h"
#include "media/audio/AudioSampler.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "core/DeviceId.h"
#include "model/nodes/draw/NodeView.h"
#include "model/nodes/media/MediaLayers.h"
#include "model/params/ParamServices.h"
#include "model/params/expr/QVIntrinsics.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "model/playback/PrefetchManager.h"
#include "project/ProjectLibrary.h"
#include "ops/DataUpdater.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "ops/OPNewProp.h"
#include "project/FileManager.h"
#include "project/ProjectHooks.h"
#include "props/effects/DataEffect.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "render/RenderManager.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Quorvel {
namespace {

// The eight MINI samples shipped for phones, each in its fixed project folder.
struct MiniSample {
    const char* file;
    const char* projID;
};
constexpr MiniSample kMiniSamples[] = {
    {"_particulate.qv", "4aef8d1c-b774-42c4-84db-489d270488ea"},
    {"_rainy.qv", "c1c69421-434b-46ff-ba73-26c4ab51cd46"},
    {"_glow.qv", "0bd5f0b1-cf5f-40cd-9e84-7b95c0a5e221"},
    {"_leg_stretch.qv", "841a8deb-1f98-4816-a6a1-36ddb0f5bc74"},
    {"_colorgrading.qv", "de8a2f3f-800b-4e12-aa95-3e1eba19b327"},
    {"_smooth_slowmo.qv", "c48e7e83-76e8-49dc-b392-4347838a41fb"},
    {"_motion_blur.qv", "9248fd51-32b8-4100-bd0e-74ce331e9140"},
    {"_filter.qv", "d96123ef-8cd1-4605-900a-9769d15e7664"},
};
constexpr const char* kEnglishFonts[] = {
    "Alata.ttf",   "Anton.ttf",  "FredokaOne.ttf",      "IMFellGreatPrimerSC.ttf", "Kalam.ttf",   "KaushanScript.ttf",
    "Lobster.ttf", "Roboto.ttf", "PermanentMarker.ttf", "SeymourOne.ttf",          "Sniglet.ttf",
};

// The component of type T anywhere in the scene, else a new object `name` under `parent` with one.
template <class T>
T* FindOrCreate(const char* name, Engine::SceneObject* parent) {
    for (Engine::SceneObject* root : Engine::Scene::Roots())
        if (T* found = root ? root->GetComponentInChildren<T>(true) : nullptr) return found;
    return Engine::SceneObject::Create(name, parent)->AddComponent<T>();
}

} // namespace

// ---------------------------------------------------------------- creation

void App::Awake() {
    SetInstance(this);
    Native::QVLog::Init(Native::ELevel::ERROR);
    Logger::Init();
    eventHook_ = Engine::Application::AddEventCallback([](const SDL_Event& e) {
        if (e.type == SDL_APP_LOWMEMORY)
            if (App* app = App::Instance()) app->OnLowMemory();
    });
    Engine::Application::SetCloseHandler([] {
        App* app = App::Instance();
        return !app || app->OnCloseRequest();
    });
    s_low_memory_showed_count = 1;
    // Keep the display awake while the editor is open; physics is not simulated here at all.
    if (Engine::Application::Window()) SDL_DisableScreenSaver();

    const int startCount = PlayerConfig::AppStartedCount() + 1;
    PlayerConfig::SetAppStartedCount(startCount);

    std::error_code ec;
    fs::create_directories(Env::ProjectBaseDir(), ec);
    if (ec) Engine::Log::Error("can't create projects folder:" + Env::ProjectBaseDir() + " " + ec.message());

    CreateManagers();
    CopyShippedFiles();
    CheckRatingPrompt(startCount);
}

void App::CreateManagers() {
    // Loads its texts for the interface language (which needs this object to exist).
    if (!StringTable::Instance()) stringTable_ = std::make_unique<StringTable>();
    (void)Project::FileManager::Main(); // registers its load states
    if (!OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr = std::make_shared<Logic::FetchManager>();
    Renderer::RenderManager::Start();
    MakeExporter();
    if (!AudioSampler) AudioSampler = std::make_shared<Logic::AudioSampler>();
    (void)Ops::DataUpdater::Main();
    urlManager_ = std::make_unique<URLManager>();

    Engine::SceneObject* parent = Owner();
    dispatcher_ = FindOrCreate<Quorvel::Dispatcher>("Dispatcher", parent);
    objectPool_ = FindOrCreate<Quorvel::ObjectPool>("ObjectPool", parent);
    Quorvel::Dispatcher::SetMain(dispatcher_.Get());
    Quorvel::ObjectPool::SetMain(objectPool_.Get());
    assetManager_ = FindOrCreate<Quorvel::AssetManager>("AssetManager", parent);
    // The spare vector view (dummyVectorGraph) of the main scene, kept for the run.
    (void)Shapes::ViewVectorGraphics::Shared();
    InstallServices();
}

void App::InstallServices() {
    AudioSampler->InstallParamService();
    InstallAudioPlayback();

    auto& ph = Project::ProjectHooks::Get();
    ph.OpenEditor = [] { UI::AppHooks::Get().ActivateEditor(true); };

    Ops::OPNewProp::SetEffectFactory([](const std::string& path, Logic::Node& node) -> std::shared_ptr<Data::NData> {
        return Data::DataEffect::Create(path, &node);
    });

    Data::ParamServices::Get().ManualUrl = [](const std::string& key) {
        URLManager* url = App::URL();
        return url ? url->Get(key) : std::string();
    };

    Logic::MediaLayers::Install();

    auto& app = AppServices::Get();
    app.RunInBackgroundHint = [this] { CheckRunInBackgroundHint(); };
    app.ErrorDialog = [](const std::string& titleKey, const std::string& textKey) {
        if (auto& info = UI::AppHooks::Get().Info) info(titleKey, textKey, "_ok");
    };

    // Layers that draw through a view (text, models) get it from the asset manager.
    Logic::ViewServices::Get().Instantiate = [](const std::string& name, std::function<void(Engine::SceneObject*)> cb) {
        if (auto* assets = App::AssetManager()) assets->Instantiate(name, std::move(cb));
        else if (cb) cb(nullptr);
    };
}

void App::CopyShippedFiles() {
    try {
        if (Env::IsAndroid()) CopyShippedFilesAndroid();
        else CopyShippedFilesDesktop();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("can't copy mini projects:") + e.what());
    }
}

void App::CopyShippedFilesAndroid() {
    if (Engine::Prefs::GetInt("oldFontFixed") == 0 && Engine::Prefs::GetInt("ChineseNotoSansSC.ttf") == 1)
        Engine::Prefs::SetInt("ChineseNotoSansSC.ttf", 0); // copy the Chinese font again
    Engine::Prefs::SetInt("oldFontFixed", 1);
    auto& fm = FileManager();
    for (const MiniSample& s : kMiniSamples) fm.CopyMINIFilesForAndroid(s.file, s.projID);
    for (const char* font : kEnglishFonts) fm.CopyFont("English", font);
    fm.CopyFont("Chinese", "NotoSansSC.ttf");
}

void App::CopyShippedFilesDesktop() {
    auto& fm = FileManager();
    const fs::path readOnly = Project::FileManager::ReadOnlyDataDir();
    const fs::path samples = readOnly / "MINIProj";
    // tools/setup makes the samples there (quorvel --make-mini-samples); a build without them
    // starts with an empty library.
    if (fs::is_directory(samples)) fm.CheckCopyFilesRecursively(samples.string(), Env::ProjectBaseDir());
    else Engine::Log::Info("no MINI sample projects ship in " + readOnly.string());

    SetUpFonts();
}

void App::CheckRatingPrompt(int startCount) {
    if (Env::Store() != EStore::Coolapk || !Env::IsAndroid()) return;
    if (startCount != 14 && startCount != 24 && startCount != 64) return;
    Engine::Prefs::SetInt("ReviewRequested", 1);
    UI::AppHooks::Get().Ask(false, "好评鼓励",
                            "如果您喜欢Quorvel，请在应用商店给我们一个好评吧！我们会努力优化App给大家带来更好的体验！",
                            "好的", "暂时不用", [] { QV_PENDING("the app store page of this app"); });
}

// ---------------------------------------------------------------- start

void App::Start() {
    LockDeviceRotation(PlayerConfig::LockScreenOrientation());
    Engine::Time::SetTargetFrameRate(60);
    Engine::Prefs::SetInt("CrashCheck", 0);
    Engine::Prefs::SetInt("PauseCheck", 0);
    RecoverExport();
    ReportStorageProblems();

    // The frame-cache file; tweens need no set-up.
    Logic::Playback::Start();

    if (OpenProject::Current().Output) OpenProject::Current().Output->Destroy();
    OpenProject::Current().Output = NewOutput();
    OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
    // The home screen shows itself before there is a context to say so: without the state, a later
    // change of the window's size would take home for the editor and open an empty one.
    if (UI::AppHooks::Get().HomeActive()) OpenProject::Current().Context->SetUIState(EUIState::Home);
    UI::AppHooks::Get().HideExportEditorAndTimeBar();
    urlManager_->Load();
    LogStarted();

    if (!UI::AppHooks::Get().HomeActive()) NewProject();

    Quorvel::Config::Instance().SetOrientation(GetCurOrientation());
    lastRes_ = glm::vec2(static_cast<float>(Engine::Application::ScreenWidth()),
                         static_cast<float>(Engine::Application::ScreenHeight()));
    Logic::PrefetchManager::CheckCleanUnusedCache();
    CheckRunInBackgroundHint();
    RefreshNewVersionBtn();

    // The other scene objects' start work.
    Data::QVIntrinsics::Register();
    // Fetches the remote settings asynchronously from its own start.
    FindOrCreate<AppSettings>("AppSettings", Owner());
    OpenStartupProject();
}

namespace {
void RemovePartialExport() {
    // Only the encoder's own temporary file: the stored path is outside input like any other.
    const fs::path part = Engine::Prefs::GetString("Export_PART");
    Engine::Prefs::SetString("Export_PART", "");
    std::error_code ec;
    if (part.empty() || part.extension() != ".part" || !fs::is_regular_file(fs::symlink_status(part, ec))) return;
    if (fs::remove(part, ec))
        Engine::Log::Warning("removed the partial video of the unfinished export: " + part.string());
}
} // namespace

void App::RecoverExport() {
    const int check = Engine::Prefs::GetInt("ExportCheck");
    if (check == 2) {
        Engine::Prefs::SetInt("ExportCheck", 0);
        RemovePartialExport();
        // A desktop user already has the desktop version: no download to suggest.
        if (Env::IsPC()) {
            UI::AppHooks::Get().Info("_info_export_check_title", "_info_export_check_pc", "_ok");
            return;
        }
        UI::AppHooks::Get().Ask(true, Extension::LocString("_info_export_check_title"),
                                Extension::LocString("_info_export_check"), Extension::LocString("_goto_download"),
                                Extension::LocString("_no_tanks"), [] {
                                    if (URLManager* url = App::URL()) url->Open("desktop_version");
                                });
    } else if (check == 1) {
        const std::string guid = Engine::Prefs::GetString("Export_PROJ_GUID");
        if (guid.empty()) return;
        const std::string dir = (fs::path(Env::ProjectBaseDir()) / guid).string();
        Engine::Log::Warning("an export did not finish last time, exporting it again: " + dir);
        // The killed run's partial video goes; the retry writes its own. Its export raises the
        // counter to 2, so a retry that dies too ends in the question above, not in a loop.
        RemovePartialExport();
        auto retry = [dir] { UI::AppHooks::Get().BatchExporterActivate(dir, true); };
        // Behind the loading overlay, which the batch exporter takes away once the project shows.
        UI::UIOverlay* overlay = UI::UIOverlay::Existing();
        if (overlay && overlay->Loading) overlay->Loading->Load(retry, 0.8f, false, UI::ELoadAnim::Circle, 0.25f);
        else retry();
    }
}

void App::ReportStorageProblems() {
    // Each is in the log already; here the user hears of it, with the file the message is about.
    auto& info = UI::AppHooks::Get().Info;
    const Engine::Prefs::Problem prefs = Engine::Prefs::TakeProblem();
    const std::string folder = Engine::Platform::DataFolderProblem();
    std::string text;
    if (!folder.empty()) {
        Engine::Log::Error(folder);
        text = Extension::LocString("_info_data_folder_unwritable") + "\n" + Engine::Platform::PersistentDataPath();
    } else if (prefs.kind == Engine::Prefs::Problem::Kind::Replaced) {
        text = Extension::LocString("_info_prefs_replaced") + "\n" + prefs.movedTo;
    } else if (prefs.kind == Engine::Prefs::Problem::Kind::Unusable) {
        text = Extension::LocString("_info_prefs_unusable") + "\n" + prefs.file;
    }
    if (!text.empty() && info) info("_info_storage_title", text, "_ok");
}

void App::LogStarted() {
    std::string device;
    try {
        device = DeviceId::Get();
    } catch (const std::exception&) {}
    Logger::Log("App Started:App Version:" + Env::AppVersion.ToString() +
                "|DeviceModel:" + Engine::Platform::DeviceModel() + "|OS:" + Engine::Platform::OperatingSystem() +
                "|GraphicsDevice:" + Engine::GpuCaps::Get().renderer + "|DeviceStr:" + device);
    if (Env::IsAndroid()) Logger::Log(Env::Store() == EStore::Coolapk ? "Coolapk" : "Universal");
}

void App::CheckRunInBackgroundHint() {
    if (!Env::IsAndroid() || Engine::Prefs::GetInt("PickingMedia") != 1) return;
    const int shown = Engine::Prefs::GetInt("allowRunInBkgShowed");
    if (shown > 3) return;
    UI::AppHooks::Get().Info("_require_run_in_background_title", "_require_run_in_background", "_ok");
    Engine::Prefs::SetInt("PickingMedia", 0);
    Engine::Prefs::SetInt("allowRunInBkgShowed", shown + 1);
}

void App::OpenStartupProject() {
    if (startupProject_.empty()) return;
    const fs::path given(startupProject_);
    std::error_code ec;
    fs::path dir;
    std::string file; // the project file named, when one is
    if (fs::is_directory(given, ec)) dir = given;
    else if (fs::is_regular_file(given, ec) && given.extension() == ".qv") {
        // The file named, where a link leads: that is the project the person asked for.
        const fs::path real = fs::canonical(given, ec);
        dir = real.parent_path();
        file = real.filename().string();
    } else if (fs::is_directory(Project::FileManager::ResolveProjectDir(startupProject_), ec))
        dir = Project::FileManager::ResolveProjectDir(startupProject_); // a folder in the projects folder
    bool opened = false;
    if (!dir.empty()) {
        dir = fs::absolute(dir, ec);
        // The player reads a folder as it stands; a project from outside the library is taken in
        // first, as the editor's open does, so that its save stays in the data folder.
        if (StartupScreen == EStartupScreen::Player && !Project::ProjectLibrary::IsProjectFolder(dir.string())) {
            dir = FileManager().TakeIntoLibrary(dir.string(), file);
            file.clear();
        }
        if (StartupScreen == EStartupScreen::MINI)
            opened = FileManager().LoadProjectByDir(dir.string(), Project::ELoadMode::CreateMini, file);
        else if (StartupScreen == EStartupScreen::Player) opened = !dir.empty() && UI::UITP::OpenProject(dir.string());
        else opened = FileManager().LoadProjectByDir(dir.string(), Project::ELoadMode::LoadProject, file);
    }
    if (opened) {
        Engine::Log::Info("project opened: " + dir.string());
        return;
    }
    Engine::Log::Error("cannot open project: " + startupProject_ + " (a new project is started instead)");
}

} // namespace Quorvel
