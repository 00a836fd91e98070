// quorvel [project] --shot FILE.png [--size WxH] [--frames N] [--data-dir DIR] [--panel NAME]
// [--exporting] [--tool NAME] [--mini [--media FILE] [--expose] | --player]: opens the project as the editor would
// (the home screen without a path; or in MINI mode, its main media answered by --media, with the
// expose panel over it; or in the template player), runs N frames (default 1) without a window and
// writes what the window would show then (the preview and the UI canvases) as a PNG. With --panel the
// share panel, the account panel, the tutorial catalogue or the second layer's feedback view is
// opened first; with --tool a canvas tool is switched on (app/ShotTool.h). With --exporting the
// export screen is opened and an export started, the picture is taken a third of the way through,
// and the export is then cancelled (no file is kept). Exits 0 once the file is written, 1 when it
// cannot be, 2 on bad arguments.
#include "app/CliCommands.h"
#include "app/InstallProgram.h"
#include "app/PreviewHost.h"
#include "app/ShotTool.h"
#include "app/App.h"
#include "engine/app/Application.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/PngFile.h"
#include "media/QVAssetVideo.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "media/export/Exporter.h"
#include "project/FileManager.h"
#include "ui/account/AccountScreens.h"
#include "ui/export/UIExportEditor.h"
#include "ui/home/HomeServices.h"
#include "ui/hooks/AppHooks.h"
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
    std::string panel; // an account screen opened over the editor before the picture
    std::string tool;  // a canvas tool switched on before the picture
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
            if (!v || (*v != "share" && *v != "account" && *v != "tutorials" && *v != "feedback"))
                return "--panel needs share, account, tutorials or feedback";
            a.panel = *v;
        } else if (s == "--tool") {
            const std::string* v = value();
            if (!v || v->empty() || v->rfind("--", 0) == 0) return "--tool needs a canvas tool's name";
            a.tool = *v;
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

// True once no loading cover is up and every video layer the frame shows has a decoded frame: a
// picture taken sooner shows the missing-picture pattern and the cover's last progress.
bool PictureSettled() {
    if (const auto& shown = Quorvel::UI::AppHooks::Get().LoadingShown; shown && shown()) return false;
    const auto& root = Quorvel::OpenProject::Current().Root;
    if (!root) return true;
    std::vector<std::shared_ptr<Quorvel::Logic::Node>> layers;
    root->GetAllChildren(layers, [](const Quorvel::Logic::Node& n) {
        return dynamic_cast<const Quorvel::Logic::NodeMediaVideo*>(&n) != nullptr;
    });
    const float now = root->LocalTime;
    for (const auto& n : layers) {
        const auto& video = static_cast<Quorvel::Logic::NodeMediaVideo&>(*n).AssetVideo;
        if (!video || n->HidedInHierarchy() || !n->TimeInRange(now, false)) continue;
        if (video->IsLoading() || video->FrameSerial() == 0) return false;
    }
    return true;
}

int Shot(const std::vector<std::string>& args) {
    ShotArgs a;
    const std::string error = parse(args, a);
    if (!error.empty()) {
        std::fprintf(stderr,
                     "quorvel: %s\nusage: quorvel [project] --shot FILE.png [--size WxH] [--frames N] [--panel "
                     "share|account|tutorials|feedback] [--tool NAME] [--exporting] [--mini [--media FILE] [--expose] "
                     "| --player]\n",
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
    // The same scene as the editor's window, stepped frame by frame, with the dialogs, loading
    // overlay, theme and panels the window's editor has.
    Quorvel::ProgramParts parts;
    parts.editor = parts.shell = parts.home = true;
    parts.preview = AppHost::PreviewOptions{false, a.project, -1};
    Quorvel::InstallProgram(parts);
    // The file picker answers with --media (the main layer's media of MINI mode).
    if (!a.media.empty())
        Quorvel::Native::QVUI::SetPicker(
            [media = a.media](const Quorvel::Native::QVUI::PickRequest&, Quorvel::Native::QVUI::Picked done) {
                if (done) done({media});
            });
    Quorvel::App::StartupScreen = a.screen;
    Quorvel::App::CreateMainScene(a.project);
    int frame = 0, panelFrame = -1, toolFrame = -1, shownFor = 0, settledAt = -1;
    std::string toolError;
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
                    else if (a.panel == "feedback") Quorvel::UI::OpenFeedbackView();
                    else Quorvel::UI::OpenTutorials();
                }
                if (frame < panelFrame + 40) return;
            }
            // The tool goes on once the editor shows; the picture waits for the panel and the tool to settle.
            if (!a.tool.empty()) {
                if (toolFrame < 0) {
                    toolFrame = frame;
                    toolError = App::ShotTool::Activate(a.tool);
                }
                if (toolError.empty() && frame == toolFrame + 3) App::ShotTool::OpenRow(a.tool);
                if (toolError.empty() && frame < toolFrame + 12) return;
                if (toolError.empty() && !App::ShotTool::On(a.tool))
                    toolError = "the tool " + a.tool + " did not switch on";
                if (!toolError.empty()) {
                    Engine::Application::Quit();
                    return;
                }
            }
            if (a.exporting && !exportReached(frame)) return;
            // The media the picture needs, then one frame drawn with it.
            if (!a.exporting) {
                // A clip that never decodes still gets its picture, before the backstop ends the run.
                const bool givenUp = frame > a.frames + 450;
                if (!PictureSettled() && !givenUp) {
                    settledAt = -1;
                    return;
                }
                if (givenUp && settledAt < 0) Engine::Log::Warning("shot: the media did not load; taking the picture");
                if (settledAt < 0) {
                    settledAt = frame;
                    if (const auto& root = Quorvel::OpenProject::Current().Root) root->Draw(-1.0f, true);
                }
                if (frame < settledAt + 3) return;
            }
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
    if (!toolError.empty()) {
        std::fprintf(stderr, "shot failed: %s\n", toolError.c_str());
        return 1;
    }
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
