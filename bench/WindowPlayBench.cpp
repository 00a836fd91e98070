// The editor's window against its headless preview, on projects saved as project folders and
// played by the executable in the same run: first headless (as fast as frames get ready), then in
// the window on an X display (DISPLAY, else a virtual one started here), where Space is pressed
// through XTest as a user would. The projects: the ten-layer one (three layers with blend modes,
// ten seconds, preview 50 %) at 30 and at 60 fps, and an everyday five-layer one (a blurred
// photo, a mesh-warped clip with its sound, a text, a shape, music). Meanwhile the window's
// process is sampled while the editor sits idle, before and after playing. Counters:
// headless_fps, window_fps, project_fps, window_ratio (window / headless), reachable_ratio
// (window / the lesser of headless and the project's rate: the window plays in real time, never
// faster than the project), idle_cpu_open and idle_cpu_played (percent of one core, from
// /proc/PID/stat over five seconds).
#include "bench/BenchMain.h"
#include "bench/FiveLayerProject.h"
#include "bench/TenLayerProject.h"
#include "engine/gpu/GfxContext.h"
#include "project/FileManager.h"
#include "tests/engine/Spawn.h"
#include "tests/window/VirtualDisplay.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

// Last: Xlib's macros (None, Status, True) would rename words of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kSeconds = 10.0f;

// A saved project the benchmark plays: its folder, its rate and its number of frames.
struct SavedProject {
    std::string folder;
    int fps = 30;
    int Frames() const { return static_cast<int>(kSeconds) * fps; }
};

fs::path DataFolder() { return fs::path(std::getenv("QUORVEL_DATA_DIR")); }

// Saves the open project under `name` at `fps` into the benchmark's data folder.
SavedProject SaveOpenProject(const std::string& name, int fps) {
    auto setting = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    setting->ProjectName = name;
    std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(setting->GetParam("_fps"))
        ->Set(static_cast<float>(fps), false);
    Quorvel::ProjectConfig::Instance().FPSCahced = -1.0f;
    if (!Quorvel::Project::FileManager::Main().SaveProject(false, false)) return {};
    return {setting->ProjectPath(), fps};
}

bool HaveGraphics() {
    static std::unique_ptr<Engine::GfxContext> gl = Engine::GfxContext::CreateHeadless(false);
    return gl != nullptr;
}

SavedProject SaveTenLayerProject(int fps) {
    if (!HaveGraphics()) return {};
    Bench::BuildTenLayerProject(kSeconds, true, true);
    return SaveOpenProject("TenLayers" + std::to_string(fps), fps);
}

SavedProject SaveFiveLayerProject() {
    if (!HaveGraphics() || !Bench::BuildFiveLayerProject(DataFolder() / "media", kSeconds)) return {};
    return SaveOpenProject("FiveLayers", 30);
}

// The rate the run's log reports for its played frames ("..., N fps" at quit), else 0.
double PlayedRate(const std::string& log) {
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("frames played, frame cache \\d+ frames, \\d+ bytes, ([0-9.]+) fps")))
        return 0.0;
    return std::stod(m[1]);
}

bool WaitFor(const QvTest::Child& child, const std::string& text, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (child.Output().find(text) != std::string::npos) return true;
        if (kill(child.pid, 0) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Processor seconds (user and system, every thread) the process has used.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits until the files of `folder` stop growing for two seconds (the frame cache parks every
// played frame): playback has ended.
void WaitForQuiet(const fs::path& folder, std::chrono::seconds limit) {
    auto total = [&folder] {
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(folder, ec))
            if (e.is_regular_file(ec)) bytes += e.file_size(ec);
        return bytes;
    };
    const auto end = Clock::now() + limit;
    std::uintmax_t last = total();
    auto since = Clock::now();
    while (Clock::now() < end && Clock::now() - since < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const std::uintmax_t now = total();
        if (now != last) since = Clock::now();
        last = now;
    }
}

// Percent of one core the process uses over `seconds`.
double CpuPercent(pid_t pid, double seconds) {
    const double before = CpuSeconds(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return 100.0 * (CpuSeconds(pid) - before) / wall;
}

// An X display for the window: DISPLAY when set, else a virtual one of its own (the window
// tests' server), stopped at the end.
class XScreen {
public:
    XScreen() {
        if (const char* d = std::getenv("DISPLAY"); d && *d) {
            name_ = d;
            return;
        }
        std::string error;
        if (own_.Start(1920, 1080, &error)) name_ = own_.Name();
    }
    const std::string& Name() const { return name_; }

    // The pointer moves into the middle of the screen (the window's picture), then Space is
    // pressed and released there.
    bool PressSpace() const {
        ::Display* d = XOpenDisplay(name_.c_str());
        if (!d) return false;
        const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
        XTestFakeMotionEvent(d, -1, w / 2, h / 2, 0);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const KeyCode space = XKeysymToKeycode(d, XK_space);
        XTestFakeKeyEvent(d, space, True, 0);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        XTestFakeKeyEvent(d, space, False, 0);
        XFlush(d);
        XCloseDisplay(d);
        return true;
    }

private:
    QvTest::VirtualDisplay own_;
    std::string name_;
};

// Plays `project` headless, then in the window, and sets the counters.
void PlayHeadlessThenInTheWindow(benchmark::State& state, const SavedProject& project) {
    if (project.folder.empty()) {
        state.SkipWithError("the project could not be made and saved");
        return;
    }
    const std::string& folder = project.folder;
    const fs::path data = DataFolder() / fs::path(folder).filename();
    const std::string bin = QV_QUORVEL_BIN;
    XScreen display;
    if (display.Name().empty()) {
        state.SkipWithError("no X display and no virtual one could be started");
        return;
    }
    double headless = 0.0, window = 0.0, idleOpen = 0.0, idlePlayed = 0.0;
    for (auto _ : state) {
        // Each run gets a data folder of its own: the frame cache and the settings start empty.
        const fs::path runData = data / ("run-" + std::to_string(state.iterations()));
        fs::create_directories(runData);
        auto quiet = QvTest::Spawn(bin,
                                   {"--headless", "--data-dir", (runData / "headless").string(), "--frames",
                                    std::to_string(project.Frames()), folder},
                                   {"DISPLAY", "WAYLAND_DISPLAY"}, (runData / "headless.log").string());
        if (quiet.Wait(std::chrono::seconds(300)) != 0) {
            state.SkipWithError(("headless run failed: " + quiet.Output()).c_str());
            return;
        }
        headless = PlayedRate(quiet.Output());

        auto shown = QvTest::Spawn(bin, {"--data-dir", (runData / "window").string(), folder},
                                   {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"},
                                   (runData / "window.log").string());
        if (!WaitFor(shown, "frame loop: window", std::chrono::seconds(60)) ||
            !WaitFor(shown, "preview: " + std::to_string(project.Frames()) + " frames", std::chrono::seconds(120))) {
            kill(shown.pid, SIGKILL);
            state.SkipWithError(("the window did not open the project: " + shown.Output()).c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(3)); // the editor's opening fade
        idleOpen = CpuPercent(shown.pid, 5.0);
        display.PressSpace();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        WaitForQuiet(runData / "window", std::chrono::seconds(300));
        idlePlayed = CpuPercent(shown.pid, 5.0);
        kill(shown.pid, SIGTERM);
        if (shown.Wait(std::chrono::seconds(60)) != 0) {
            state.SkipWithError(("the window run did not end cleanly: " + shown.Output()).c_str());
            return;
        }
        window = PlayedRate(shown.Output());
        if (window <= 0.0) {
            state.SkipWithError(("the window did not play: " + shown.Output()).c_str());
            return;
        }
    }
    const double rate = project.fps;
    state.counters["headless_fps"] = headless;
    state.counters["window_fps"] = window;
    state.counters["project_fps"] = rate;
    state.counters["window_ratio"] = headless > 0.0 ? window / headless : 0.0;
    state.counters["reachable_ratio"] = window / std::min(headless > 0.0 ? headless : rate, rate);
    state.counters["idle_cpu_open"] = idleOpen;
    state.counters["idle_cpu_played"] = idlePlayed;
}

void BM_WindowPlayback10Layers(benchmark::State& state) { PlayHeadlessThenInTheWindow(state, SaveTenLayerProject(30)); }

void BM_WindowPlayback10Layers60fps(benchmark::State& state) {
    PlayHeadlessThenInTheWindow(state, SaveTenLayerProject(60));
}

void BM_WindowPlaybackFiveLayers(benchmark::State& state) {
    PlayHeadlessThenInTheWindow(state, SaveFiveLayerProject());
}

} // namespace

BENCHMARK(BM_WindowPlayback10Layers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_WindowPlayback10Layers60fps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_WindowPlaybackFiveLayers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
QV_BENCHMARK_MAIN();
