// quorvel: the editor's entry point.
//   quorvel [project.qv | project folder] [--headless] [--frames N] [--data-dir DIR]
// Starts on the home screen and opens the project when one is given: in a window (Space plays,
// Left and Right step), or headless, where --frames N plays the project (a new one without a
// path) and stops after N played frames. Command-line verbs (app/CliCommands.h) take over when named.
#include "app/App.h"
#include "app/CliCommands.h"
#include "app/InstallProgram.h"
#include "app/PreviewHost.h"
#include "app/Registration.h"
#include "engine/app/Application.h"
#include "engine/gpu/GfxContext.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "project/FileManager.h"
#include "ui/home/UIReadPrivacy.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    bool headless = false;
    int frames = -1;
    std::string dataDir;
    std::string projectPath; // a project folder or its ".qv" file
    Quorvel::App::EStartupScreen screen = Quorvel::App::EStartupScreen::Editor;
};

bool parseCount(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

// Returns an error text, or "" when the arguments are fine.
std::string parse(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--mini") {
            o.screen = Quorvel::App::EStartupScreen::MINI;
        } else if (a == "--player") {
            o.screen = Quorvel::App::EStartupScreen::Player;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const std::string* v = value();
            if (!v || !parseCount(*v, o.frames)) return "--frames needs a whole number of frames (0 or more)";
        } else if (a == "--data-dir") {
            const std::string* v = value();
            if (!v || v->empty()) return "--data-dir needs a folder";
            o.dataDir = *v;
        } else if (a.rfind("--", 0) == 0) {
            return "unknown option " + a;
        } else if (o.projectPath.empty()) {
            o.projectPath = a;
        } else {
            return "more than one project given: " + o.projectPath + " and " + a;
        }
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Quorvel::RegisterAll();
    App::RegisterCliCommands();
    for (const auto& a : args) {
        auto it = App::CliCommands().find(a);
        if (it != App::CliCommands().end()) return it->second(args);
    }

    Options options;
    std::string error = parse(args, options);
    if (!error.empty()) {
        std::fprintf(stderr,
                     "quorvel: %s\nusage: quorvel [project.qv | project folder] [--mini | --player] [--headless] "
                     "[--frames N] [--data-dir DIR]\n",
                     error.c_str());
        return 2;
    }
    if (!options.dataDir.empty()) Engine::Platform::SetPersistentDataPath(options.dataDir);

    Engine::Log::Info("quorvel " QV_APP_VERSION);
    Engine::Log::Info("data folder: " + Engine::Platform::PersistentDataPath());
    if (!options.projectPath.empty()) Engine::Log::Info("project: " + options.projectPath);

    // The GL context: with a window the GPU layer opens both; headless it is EGL surfaceless.
    // Without a context the loop still runs (nothing draws yet), so a missing GPU is a warning.
    std::unique_ptr<Engine::GfxContext> gfx;
    Engine::AppOptions app;
    app.headless = options.headless;
    // With --frames the preview ends the run: it counts played frames (headless) or engine frames
    // (windowed), and gives up with an error when playback stalls. No engine-frame limit: opening
    // and decoding the first frame of a video can take any number of engine frames.
    app.maxFrames = -1;
    app.paceHeadless = options.frames < 0; // an open-ended headless run idles at the target rate
    app.createWindow = [&gfx, &app]() -> SDL_Window* {
        gfx = Engine::GfxContext::CreateWindowed(app.title, app.width, app.height);
        return gfx ? gfx->Window() : nullptr;
    };
    app.releaseGraphics = [&gfx] { gfx.reset(); };
    Engine::Application::Init(app);
    if (Engine::Application::IsHeadless() && !gfx) {
        gfx = Engine::GfxContext::CreateHeadless();
        if (!gfx) Engine::Log::Warning("no GL context: running without rendering");
    }
    // The main scene. The preview host (window picture, headless playing) comes first so that it
    // reports before the application object's quit tears the preview down. Without a GL context
    // nothing can be drawn or read back, so there is no preview. The application object starts,
    // steps and stops every subsystem and opens `options.projectPath` (else a new project).
    if (!gfx && options.frames >= 0) {
        std::fprintf(stderr, "quorvel: --frames needs a GL context to play the project, and none could be made\n");
        return 1;
    }
    // A headless run that plays the project in the editor has no one to see the editor's screens:
    // it draws the project alone (building and laying out the editor's UI was half its start).
    // Without a GL context only the shell's calls; the program starts on the home screen, which a
    // headless playing run has no one to use.
    const bool playingHeadless = Engine::Application::IsHeadless() && options.frames >= 0;
    const bool renderOnly = playingHeadless && options.screen == Quorvel::App::EStartupScreen::Editor;
    Quorvel::ProgramParts parts;
    parts.editor = gfx && !renderOnly;
    if (gfx)
        parts.preview = AppHost::PreviewOptions{Engine::Application::IsHeadless(), options.projectPath, options.frames};
    parts.shell = true;
    parts.home = gfx && !playingHeadless;
    Quorvel::InstallProgram(parts);
    Quorvel::App::StartupScreen = options.screen;
    // Nor anyone to hear it; and what it only plays it reads where it lies (a project outside the
    // library is not copied in) and never saves.
    Quorvel::App::SoundOutput = !playingHeadless;
    Quorvel::Project::FileManager::Main().SetPlayOnly(renderOnly);
    Quorvel::App::CreateMainScene(options.projectPath);
    // A person at the window answers the privacy agreement before anything else.
    if (gfx && !Engine::Application::IsHeadless()) Quorvel::UI::UIReadPrivacy::CheckAtStart();
    Engine::Application::SetPresentHook([&gfx] {
        if (gfx) gfx->SwapBuffers();
    });
    int rc = Engine::Application::Run();
    Engine::Log::Info("quorvel stopped");
    return rc;
}
