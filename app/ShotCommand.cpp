// quorvel [project] --shot FILE.png [--size WxH] [--frames N] [--data-dir DIR]: opens the project
// (a new one without a path) as the editor would, runs N frames (default 1) without a window and
// writes what the window would show then (the preview and the UI canvases) as a PNG. Exits 0 once
// the file is written, 1 when it cannot be, 2 on bad arguments.
#include "app/CliCommands.h"
#include "app/PreviewHost.h"
#include "app/ShellServices.h"
#include "app/App.h"
#include "engine/app/Application.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/PngFile.h"
#include "ui/editor/canvas/EditorShell.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ShotArgs {
    std::string out, project, dataDir;
    int width = 1280, height = 720;
    int frames = 1;
};

bool parseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string parse(const std::vector<std::string>& args, ShotArgs& a) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (s == "--shot") {
            const std::string* v = value();
            if (!v || v->empty() || v->rfind("--", 0) == 0) return "--shot needs a PNG file";
            a.out = *v;
        } else if (s == "--size") {
            const std::string* v = value();
            const size_t x = v ? v->find('x') : std::string::npos;
            if (x == std::string::npos || !parseInt(v->substr(0, x), a.width) ||
                !parseInt(v->substr(x + 1), a.height) || a.width < 16 || a.height < 16 || a.width > 8192 ||
                a.height > 8192)
                return "--size needs WIDTHxHEIGHT, each 16 to 8192 pixels";
        } else if (s == "--frames") {
            const std::string* v = value();
            if (!v || !parseInt(*v, a.frames) || a.frames < 1)
                return "--frames needs a whole number of frames (1 or more)";
        } else if (s == "--data-dir") {
            const std::string* v = value();
            if (!v || v->empty()) return "--data-dir needs a folder";
            a.dataDir = *v;
        } else if (s == "--headless") {
            // always headless
        } else if (s.rfind("--", 0) == 0) {
            return "unknown option " + s;
        } else if (a.project.empty()) {
            a.project = s;
        } else {
            return "more than one project given: " + a.project + " and " + s;
        }
    }
    return "";
}

int Shot(const std::vector<std::string>& args) {
    ShotArgs a;
    const std::string error = parse(args, a);
    if (!error.empty()) {
        std::fprintf(stderr, "quorvel: %s\nusage: quorvel [project] --shot FILE.png [--size WxH] [--frames N]\n",
                     error.c_str());
        return 2;
    }
    if (!a.dataDir.empty()) Engine::Platform::SetPersistentDataPath(a.dataDir);
    Engine::AppOptions app;
    app.headless = true;
    app.width = a.width;
    app.height = a.height;
    app.maxFrames = a.frames + 600; // a backstop; the shot ends the run
    Engine::Application::Init(app);
    Engine::Application::SetScreenSize(a.width, a.height);
    std::unique_ptr<Engine::GfxContext> gfx = Engine::GfxContext::CreateHeadless();
    if (!gfx) {
        std::fprintf(stderr, "shot failed: no OpenGL context could be created\n");
        return 1;
    }
    // The same scene as the editor's window, stepped frame by frame.
    Quorvel::UI::EditorShell::Install();
    AppHost::PreviewHost::Install({false, a.project, -1});
    // The dialogs, loading overlay, theme and panels the window's editor has.
    Quorvel::UI::ShellServices::Install();
    Quorvel::App::CreateMainScene(a.project);
    int frame = 0;
    bool written = false;
    Engine::Application::SetRenderHook([&] {
        // The editor opens behind its cover once the project has loaded: wait for it to show.
        if (++frame < a.frames || Quorvel::UI::EditorShell::Opening()) return;
        auto rt = Engine::RenderTexture::Create(a.width, a.height);
        if (rt) {
            AppHost::PreviewHost::Compose(rt, a.width, a.height);
            written = Engine::UI::WritePngFile(a.out, a.width, a.height, rt->ReadRGBA8());
        }
        Engine::Application::Quit();
    });
    Engine::Application::Run();
    gfx.reset();
    if (!written) {
        std::fprintf(stderr, "shot failed: cannot write %s\n", a.out.c_str());
        return 1;
    }
    std::printf("shot: %s (%dx%d after %d frames)\n", a.out.c_str(), a.width, a.height, a.frames);
    return 0;
}

} // namespace

namespace App {
int ShotCommand(const std::vector<std::string>& args) { return Shot(args); }
} // namespace App
