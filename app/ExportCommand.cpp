// quorvel --export FOLDER|ID [--out FILE] [--data-dir DIR]: exports a saved project folder, or the
// library's project of that id, without a window. Prints the progress, and exits 0 once the video
// is finished; on any failure it exits 1 with the reason (no file is left under the final name:
// the encoder writes a temporary file and renames it only at the end).
#include "app/App.h"
#include "project/BatchExporter.h"
#include "app/CliCommands.h"
#include "app/FontStandIns.h"
#include "app/InstallProgram.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/gpu/GfxContext.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Templates.h"
#include "media/QVLog.h"
#include "media/audio/AudioSampler.h"
#include "media/export/Exporter.h"
#include "core/Env.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeView.h"
#include "project/FileManager.h"
#include "project/ProjectLibrary.h"
#include "project/ProjectFiles.h"
#include "render/RenderManager.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Quorvel::App;

// An output that would overwrite the project: its file or backup, or anything inside the folders
// of its media, models, masks and fonts. Empty when the output is fine.
std::string OverwritesProject(const fs::path& folder, const fs::path& out) {
    using Quorvel::Env;
    using Quorvel::Project::ProjectFiles;
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(out, ec);
    // By name as well: a backup not written yet is written over the video at the next save.
    if (target.parent_path() == fs::weakly_canonical(folder, ec) &&
        (target.extension() == ".qv" || target.filename() == Env::BackupFileName))
        return "it is the project's " + target.filename().string();
    for (const char* sub :
         {Env::LocalMediaFolderName, Env::LocalModelFolderName, Env::LocalSam2FolderName, Env::LocalFontFolderName})
        if (ProjectFiles::IsInside(folder / sub, out))
            return std::string("it is inside the project's ") + sub + " folder";
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && (e.path().extension() == ".qv" || e.path().filename() == Env::BackupFileName) &&
            fs::weakly_canonical(e.path(), ec) == target)
            return "it is the project file " + e.path().filename().string();
    return "";
}

// The library's folder of the project `id` (a plain folder name, no path), or "".
std::string LibraryFolder(const std::string& id) {
    if (id.empty() || id == "." || id == ".." || id.find_first_of("/\\") != std::string::npos) return "";
    const std::string folder = (fs::path(Quorvel::Env::ProjectBaseDir()) / id).string();
    return Quorvel::Project::ProjectLibrary::IsProjectFolder(folder) ? folder : "";
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "export failed: %s\n", why.c_str());
    return 1;
}

struct Args {
    std::string folder, out, dataDir;
};

// An error text, or "" when the arguments are fine.
std::string Parse(const std::vector<std::string>& args, Args& a) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (s == "--export") {
            const std::string* v = value();
            if (!v || v->empty() || v->rfind("--", 0) == 0) return "--export needs a project folder or id";
            a.folder = *v;
        } else if (s == "--out") {
            const std::string* v = value();
            if (!v || v->empty()) return "--out needs a file";
            a.out = *v;
        } else if (s == "--data-dir") {
            const std::string* v = value();
            if (!v || v->empty()) return "--data-dir needs a folder";
            a.dataDir = *v;
        } else if (s != "--headless") {
            return "unknown argument " + s;
        }
    }
    return "";
}

int Export(const std::vector<std::string>& argv) {
    Args args;
    if (std::string e = Parse(argv, args); !e.empty()) {
        std::fprintf(stderr, "quorvel: %s\nusage: quorvel --export FOLDER|ID [--out FILE] [--data-dir DIR]\n",
                     e.c_str());
        return 2;
    }
    if (!args.dataDir.empty()) Engine::Platform::SetPersistentDataPath(args.dataDir);
    std::error_code ec;
    if (!fs::is_directory(args.folder, ec)) {
        // A bare project id, as the library names the project's folder.
        const std::string inLibrary = LibraryFolder(args.folder);
        if (inLibrary.empty())
            return Fail("no project folder at " + args.folder + ", nor a project of that id in " +
                        Quorvel::Env::ProjectBaseDir());
        args.folder = inLibrary;
    }
    if (!args.out.empty()) {
        const fs::path out = fs::absolute(args.out, ec);
        if (!out.has_filename() || fs::is_directory(out, ec)) return Fail("--out must name a file: " + args.out);
        if (!fs::is_directory(out.parent_path(), ec))
            return Fail("no folder for the video: " + out.parent_path().string());
        if (std::string why = OverwritesProject(fs::absolute(args.folder, ec), out); !why.empty())
            return Fail("--out would overwrite the project: " + why);
        args.out = out.string();
    }

    // The errors the program logged give the cause of a failure: the first one that says more
    // than the failure itself (a generic "can't init encoder" follows the encoder's own reason).
    std::vector<std::string> errors;
    Engine::Log::AddListener([&errors](Engine::LogType type, std::string_view message, std::string_view) {
        if (type == Engine::LogType::Error || type == Engine::LogType::Exception) errors.emplace_back(message);
    });
    auto causeOf = [&errors](const std::string& failure) {
        for (const auto& e : errors)
            if (e != failure && failure.find(e) == std::string::npos) return e;
        return std::string();
    };
    Quorvel::Native::QVLog::Init(Quorvel::Native::ELevel::ERROR);
    // Text layers open the data folder's fonts, which a folder the editor never used lacks.
    try {
        Quorvel::SetUpFonts();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("can't set up the fonts: ") + e.what());
    }

    auto gfx = Engine::GfxContext::CreateHeadless(false);
    if (!gfx) return Fail("no OpenGL context could be created");
    static Quorvel::StringTable strings(Quorvel::ELanguage::English);
    Quorvel::InstallProgram({});
    Quorvel::Renderer::RenderManager::Start();
    // Text and model layers draw through views made from their templates, as the editor's asset
    // manager makes them (here at once: nothing else runs meanwhile).
    Quorvel::Logic::ViewServices::Get().Instantiate = [](const std::string& name, auto cb) {
        if (cb) cb(Engine::Templates::Has(name) ? Engine::Templates::Instantiate(name) : nullptr);
    };
    Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();

    // As the export screen does: export state (export resolution); the batch exporter reads the
    // folder, loads its media, sizes the targets and drives the exporter.
    Quorvel::OpenProject::Current().Context->SetUIState(Quorvel::EUIState::Export);
    Quorvel::OpenProject::Current().Context->ForceHighResolution = true;
    App::MakeExporter();
    // Audio bands and spectrum effects read the project's sound as in the editor.
    if (!App::AudioSampler) App::AudioSampler = std::make_shared<Quorvel::Logic::AudioSampler>();
    App::AudioSampler->InstallParamService();
    auto& files = Quorvel::Project::FileManager::Main();
    Quorvel::BatchExporter batch;
    batch.Start();
    batch.SetOutputPath(args.out);
    batch.ExportByDir(fs::absolute(args.folder).string());
    int shown = -1;
    bool announced = false;
    while (batch.State() != Quorvel::BatchExporter::kNone && batch.State() != Quorvel::BatchExporter::kError) {
        files.Update();
        batch.Update();
        App::FollowOpenProjectAudio();
        if (batch.State() != Quorvel::BatchExporter::kExporting || App::Exporter->Stopped()) continue;
        if (!announced) {
            announced = true;
            for (const auto& f : files.FailedFiles()) std::fprintf(stderr, "warning: media not found: %s\n", f.c_str());
            std::printf("exporting %s -> %s\nprogress: 0%% (frame 0)\n", args.folder.c_str(),
                        App::Exporter->OutputPath().c_str());
            std::fflush(stdout);
            shown = 0;
        }
        App::Exporter->Update();
        const int percent = static_cast<int>(App::Exporter->Process() * 100.0f);
        if (percent / 10 != shown / 10) {
            shown = percent;
            std::printf("progress: %d%% (frame %lld)\n", percent,
                        static_cast<long long>(App::Exporter->CurrentFrame()));
            std::fflush(stdout);
        }
    }
    if (batch.State() == Quorvel::BatchExporter::kError) {
        std::string why = batch.ErrorMsg();
        if (std::string cause = causeOf(why); !cause.empty()) why += " (" + cause + ")";
        App::Exporter.reset();
        Quorvel::Renderer::RenderManager::Stop();
        return Fail(why);
    }
    const bool ok = App::Exporter->Succeeded();
    const std::string output = App::Exporter->OutputPath();
    App::Exporter.reset();
    Quorvel::OpenProject::Current().Output.reset();
    Quorvel::Renderer::RenderManager::Stop();
    if (!ok) {
        const std::string cause = causeOf("");
        return Fail(cause.empty() ? "the video could not be finished" : cause);
    }
    std::printf("exported: %s\n", output.c_str());
    return 0;
}

} // namespace

// The verb's namespace, spelt out: `App` alone also names the application class here.
namespace App {
int ExportCommand(const std::vector<std::string>& args) { return Export(args); }
} // namespace App
