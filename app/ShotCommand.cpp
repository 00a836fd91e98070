// quorvel [project] --shot FILE.png [--size WxH] [--frames N] [--data-dir DIR] [--panel NAME]
// [--exporting] [--mini [--media FILE] [--expose] | --player]: opens the project as the editor would
// (the home screen without a path; or in MINI mode, its main media answered by --media, with the
// expose panel over it; or in the template player), runs N frames (default 1) without a window and
// writes what the window would show then (the preview and the UI canvases) as a PNG. With --panel the
// share panel, the account panel or the tutorial catalogue is opened first. With --exporting the
// export screen is opened and an export started, the picture is taken a third of the way through,
// and the export is then cancelled (no file is kept). With --select the first layer of that name is
// selected once the editor shows, so the canvas tool of its open prop row is in the picture.
// Exits 0 once the file is written, 1 when it cannot be, 2 on bad arguments.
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
#include "media/QVUI.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "ops/OPSelectNode.h"
#include "project/FileManager.h"
#include "ui/account/AccountScreens.h"
#include "ui/export/UIExportEditor.h"
#include "ui/home/HomeServices.h"
#include "ui/mini/UIMINICanvas.h"
#include "ui/mini/UIMINIExposeEditor.h"
#include "ui/mini/UITP.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/editor/canvas/EditorShell.h"
#include "ui/editor/canvas/UICanvasApp.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ShotArgs {
    std::string out, project, dataDir, media;
    std::string panel;  // an account screen opened over the editor before the picture
    std::string select; // the name of the layer selected before the picture
    Quorvel::App::EStartupScreen screen = Quorvel::App::EStartupScreen::Editor;
    bool expose = false;
    int width = 1280, height = 720;
    int frames = 1;
    bool exporting = false;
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
        } else if (s == "--panel") {
            const std::string* v = value();
            if (!v || (*v != "share" && *v != "account" && *v != "tutorials"))
                return "--panel needs share, account or tutorials";
            a.panel = *v;
        } else if (s == "--select") {
            const std::string* v = value();
            if (!v || v->empty()) return "--select needs a layer name";
            a.select = *v;
        } else if (s == "--exporting") {
            a.exporting = true;
        } else if (s == "--mini") {
            a.screen = Quorvel::App::EStartupScreen::MINI;
        } else if (s == "--player") {
            a.screen = Quorvel::App::EStartupScreen::Player;
        } else if (s == "--expose") {
            a.expose = true;
        } else if (s == "--media") {
            const std::string* v = value();
            if (!v || v->empty()) return "--media needs a file";
            a.media = *v;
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

// The first layer named `name` below `group`, depth first.
std::shared_ptr<Quorvel::Logic::Node> FindLayer(const Quorvel::Logic::Node& group, const std::string& name) {
    for (const auto& c : group.Children()) {
        if (!c) continue;
        if (c->Name == name) return c;
        if (auto found = FindLayer(*c, name)) return found;
    }
    return nullptr;
}

int Shot(const std::vector<std::string>& args) {
    ShotArgs a;
    const std::string error = parse(args, a);
    if (!error.empty()) {
        std::fprintf(stderr,
                     "quorvel: %s\nusage: quorvel [project] --shot FILE.png [--size WxH] [--frames N] [--panel "
                     "share|account|tutorials] [--select LAYER] [--exporting] [--mini [--media FILE] [--expose] | "
                     "--player]\n",
                     error.c_str());
        return 2;
    }
    if (!a.dataDir.empty()) Engine::Platform::SetPersistentDataPath(a.dataDir);
    Engine::AppOptions app;
    app.headless = true;
    app.width = a.width;
    app.height = a.height;
    app.maxFrames = a.frames + 600; // a backstop; the shot ends the run
    if (a.exporting) app.maxFrames += 3000;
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
    Quorvel::UI::HomeServices::Install();
    // The file picker answers with --media (the main layer's media of MINI mode).
    if (!a.media.empty())
        Quorvel::Native::QVUI::SetPicker(
            [media = a.media](const Quorvel::Native::QVUI::PickRequest&, Quorvel::Native::QVUI::Picked done) {
                if (done) done({media});
            });
    Quorvel::App::StartupScreen = a.screen;
    Quorvel::App::CreateMainScene(a.project);
    int frame = 0, panelFrame = -1, selectFrame = -1, shownFor = 0;
    bool exposed = false;
    bool written = false;
    // The export screen opens, then the export starts (into the project's own folder, asking
    // nothing); true once it is a third done, or over.
    int opened = -1;
    auto exportReached = [&opened](int frame) {
        Quorvel::UI::UIExportEditor* screen = Quorvel::UI::UIExportEditor::Instance();
        if (!screen) return true;
        if (opened < 0) {
            // Once the editor has settled in its layout (a portrait start lays it out twice).
            if (frame < 30) return false;
            // As the tool bar's export button opens it, with the status bar's export form.
            if (auto* editor = Quorvel::UI::UICanvasApp::Instance(); editor && editor->ToolBar)
                editor->ToolBar->OnExport();
            else screen->Activate();
            opened = frame;
            return false;
        }
        if (frame == opened + 20) screen->_OnExport();
        if (frame <= opened + 20) return false;
        return !Quorvel::App::Exporter || !Quorvel::App::Exporter->Exporting() ||
               Quorvel::App::Exporter->Process() >= 0.33f;
    };
    Engine::Application::SetRenderHook([&] {
        // The editor opens behind its cover once the project has loaded: wait for it to show.
        ++frame;
        if (a.screen != Quorvel::App::EStartupScreen::Editor) {
            // The MINI screen or the player, once shown and settled.
            auto* mini = Quorvel::UI::UIMINICanvas::Existing();
            auto* player = Quorvel::UI::UITP::Existing();
            const bool shown = (mini && mini->IsShown()) || (player && player->IsShown());
            if (!shown || Quorvel::Project::FileManager::Main().IsLoading()) return;
            if (a.expose && !exposed && mini && !mini->ExposedParams().empty()) {
                Quorvel::UI::UIMINIExposeEditor::Instance()->Activate(mini->ExposedParams().front());
                exposed = true;
            }
            if (++shownFor < std::max(a.frames, 30)) return;
        } else {
            // Without a project the program shows the home screen once it is laid out.
            const bool waiting = a.project.empty() ? !Quorvel::UI::HomeServices::Ready()
                                                   : Quorvel::UI::EditorShell::Opening();
            if (frame < a.frames || waiting) return;
            // The panel opens once the editor shows, and the picture waits for its answers.
            if (!a.panel.empty()) {
                if (panelFrame < 0) {
                    panelFrame = frame;
                    if (a.panel == "share") Quorvel::UI::ShareOpenProject();
                    else if (a.panel == "account") Quorvel::UI::OpenAccount();
                    else Quorvel::UI::OpenTutorials();
                }
                if (frame < panelFrame + 40) return;
            }
            // The layer is selected as a tap on it does; its open row switches its tool on.
            if (!a.select.empty()) {
                if (selectFrame < 0) {
                    selectFrame = frame;
                    const auto& root = Quorvel::OpenProject::Current().Root;
                    if (auto layer = root ? FindLayer(*root, a.select) : nullptr)
                        Quorvel::Ops::OPSelectNode(layer).Update();
                    else Engine::Log::Warning("--select: no layer named " + a.select);
                }
                if (frame < selectFrame + 20) return;
            }
            if (a.exporting && !exportReached(frame)) return;
        }
        auto rt = Engine::RenderTexture::Create(a.width, a.height);
        if (rt) {
            AppHost::PreviewHost::Compose(rt, a.width, a.height);
            written = Engine::UI::WritePngFile(a.out, a.width, a.height, rt->ReadRGBA8());
        }
        if (a.exporting && Quorvel::App::Exporter) Quorvel::App::Exporter->Stop(false);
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
