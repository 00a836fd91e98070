// Start-up as a user meets it from the command line: the executable renders one frame of the saved
// ten-layer project (1280 x 720, three layers with blend modes) headless and exits
// (`quorvel FOLDER --headless --frames 1`), beside the floor of the same machine in the same run:
// the executable opening its headless GL context and exiting (`quorvel --gfx-probe`).
// - BM_OneFrameFirstStart: every run on a data folder of its own (nothing cached yet).
// - BM_OneFrameAgain: every run on the same data folder, after one run that filled it.
// - BM_WindowFirstPicture: the editor opening the project in a window on an X display (DISPLAY,
//   else a virtual one started here), timed until the screen first shows anything of the window
//   (counter first_picture_seconds, and baseline_first_picture_seconds with a baseline).
// Counters: seconds (wall time of one start, the median of the runs), cpu_seconds (its processor
// time, every thread: a loaded machine stretches it far less), floor_seconds, over_floor
// (seconds / floor_seconds), goal_ratio (seconds / 0.4 s) and load (the machine's one-minute load
// average when the benchmark started). With QV_BENCH_BASELINE_BIN naming another build's
// executable, each run also times that one on the same project (baseline_seconds,
// baseline_cpu_seconds, vs_baseline = seconds / baseline_seconds): before and after in one run.
#include "bench/BenchMain.h"
#include "bench/TenLayerProject.h"
#include "engine/gpu/GfxContext.h"
#include "project/FileManager.h"
#include "tests/engine/Spawn.h"
#include "tests/window/VirtualDisplay.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Status, True) would rename words of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoalSeconds = 0.4;

fs::path DataFolder() { return fs::path(std::getenv("QUORVEL_DATA_DIR")); }

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    in >> load;
    return load;
}

// The ten-layer project saved as a project folder (made once); empty when it cannot be made.
const std::string& SavedTenLayerProject() {
    static const std::string folder = [] {
        static std::unique_ptr<Engine::GfxContext> gl = Engine::GfxContext::CreateHeadless(false);
        if (!gl) return std::string();
        Bench::BuildTenLayerProject(10.0f, true, false);
        auto setting = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
        setting->ProjectName = "TenLayersStart";
        if (!Quorvel::Project::FileManager::Main().SaveProject(false, false)) return std::string();
        return setting->ProjectPath();
    }();
    return folder;
}

// One run of a program: its wall and processor seconds (every thread), negative when it failed
// (its output is then in the log).
struct Run {
    double wall = -1.0, cpu = -1.0;
};

Run TimeRun(const std::string& bin, const std::vector<std::string>& args, const fs::path& log) {
    const auto t0 = Clock::now();
    auto child = QvTest::Spawn(bin, args, {"DISPLAY", "WAYLAND_DISPLAY"}, log.string());
    if (child.pid < 0) return {};
    int status = 0;
    rusage use{};
    while (wait4(child.pid, &status, WNOHANG, &use) == 0) {
        if (Clock::now() - t0 > std::chrono::seconds(120)) {
            kill(child.pid, SIGKILL);
            wait4(child.pid, &status, 0, &use);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const auto sec = [](const timeval& v) {
        return static_cast<double>(v.tv_sec) + 1e-6 * static_cast<double>(v.tv_usec);
    };
    return {wall, sec(use.ru_utime) + sec(use.ru_stime)};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void OneFrame(benchmark::State& state, bool fresh) {
    const std::string& project = SavedTenLayerProject();
    if (project.empty()) {
        state.SkipWithError("the ten-layer project could not be made and saved");
        return;
    }
    const double load = LoadAverage();
    const char* baselineBin = std::getenv("QV_BENCH_BASELINE_BIN");
    const fs::path root = DataFolder() / (fresh ? "start-fresh" : "start-again");
    fs::create_directories(root);
    // The runs of one program: `tag` names its data folders and logs.
    auto oneFrame = [&](const std::string& bin, const std::string& tag, int n) {
        const fs::path data = root / (fresh ? tag + "-data-" + std::to_string(n) : tag + "-data");
        return TimeRun(bin, {project, "--headless", "--frames", "1", "--data-dir", data.string()},
                       root / (tag + "-" + std::to_string(n) + ".log"));
    };
    if (!fresh && (oneFrame(QV_QUORVEL_BIN, "run", -1).wall < 0 ||
                   (baselineBin && oneFrame(baselineBin, "baseline", -1).wall < 0))) {
        state.SkipWithError("the warming run failed");
        return;
    }
    std::vector<double> wall, cpu, floors, baseWall, baseCpu;
    for (auto _ : state) {
        const int n = static_cast<int>(wall.size());
        const Run r = oneFrame(QV_QUORVEL_BIN, "run", n);
        const Run f = TimeRun(QV_QUORVEL_BIN, {"--gfx-probe"}, root / ("floor-" + std::to_string(n) + ".log"));
        const Run b = baselineBin ? oneFrame(baselineBin, "baseline", n) : Run{0.0, 0.0};
        if (r.wall < 0 || f.wall < 0 || b.wall < 0) {
            state.SkipWithError(("a run failed; its log is in " + root.string()).c_str());
            return;
        }
        wall.push_back(r.wall);
        cpu.push_back(r.cpu);
        floors.push_back(f.wall);
        baseWall.push_back(b.wall);
        baseCpu.push_back(b.cpu);
        state.SetIterationTime(r.wall);
    }
    const double s = Median(wall), f = Median(floors);
    state.counters["seconds"] = s;
    state.counters["cpu_seconds"] = Median(cpu);
    state.counters["floor_seconds"] = f;
    state.counters["over_floor"] = f > 0 ? s / f : 0.0;
    state.counters["goal_ratio"] = s / kGoalSeconds;
    state.counters["load"] = load;
    if (baselineBin) {
        state.counters["baseline_seconds"] = Median(baseWall);
        state.counters["baseline_cpu_seconds"] = Median(baseCpu);
        state.counters["vs_baseline"] = Median(baseWall) > 0 ? s / Median(baseWall) : 0.0;
    }
}

// Seconds from the start of `bin` on `project` in a window on `display` until the screen first
// shows a lit pixel (the server's root is black), or a negative number when it never does.
double FirstPicture(const std::string& bin, const std::string& project, const std::string& display,
                    const fs::path& data, const fs::path& log) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x) return -1.0;
    const Window root = DefaultRootWindow(x);
    const int w = DisplayWidth(x, DefaultScreen(x)), h = DisplayHeight(x, DefaultScreen(x));
    const auto t0 = Clock::now();
    auto child = QvTest::Spawn(bin, {project, "--data-dir", data.string()},
                               {"DISPLAY=" + display, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"}, log.string());
    double seconds = -1.0;
    while (child.pid > 0 && seconds < 0 && Clock::now() - t0 < std::chrono::seconds(60) && kill(child.pid, 0) == 0) {
        XImage* shot = XGetImage(x, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        bool lit = false;
        for (int y = 0; shot && !lit && y < h; y += 4)
            for (int i = 0; !lit && i < w; i += 4) lit = (XGetPixel(shot, i, y) & 0xffffff) != 0;
        if (shot) XDestroyImage(shot);
        if (lit) seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        const int rc = child.Wait(std::chrono::seconds(60));
        if (rc < 0) seconds = -1.0;
        // The run's own words on what went wrong: its folder goes with the benchmark's.
        if (seconds < 0) std::fprintf(stderr, "%s (exit %d):\n%s\n", bin.c_str(), rc, child.Output().c_str());
    }
    // The next run starts on a black screen again.
    XClearWindow(x, root);
    XSync(x, False);
    XCloseDisplay(x);
    return seconds;
}

void BM_WindowFirstPicture(benchmark::State& state) {
    const std::string& project = SavedTenLayerProject();
    if (project.empty()) {
        state.SkipWithError("the ten-layer project could not be made and saved");
        return;
    }
    const double load = LoadAverage();
    QvTest::VirtualDisplay own;
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string error;
    if (display.empty() && own.Start(1280, 800, &error)) display = own.Name();
    if (display.empty()) {
        state.SkipWithError(("no X display and no virtual one could be started: " + error).c_str());
        return;
    }
    const char* baselineBin = std::getenv("QV_BENCH_BASELINE_BIN");
    const fs::path root = DataFolder() / "window";
    fs::create_directories(root);
    std::vector<double> runs, base;
    for (auto _ : state) {
        const std::string n = std::to_string(runs.size());
        const double s = FirstPicture(QV_QUORVEL_BIN, project, display, root / ("data-" + n),
                                      root / ("run-" + n + ".log"));
        const double b = baselineBin ? FirstPicture(baselineBin, project, display, root / ("baseline-data-" + n),
                                                    root / ("baseline-" + n + ".log"))
                                     : 0.0;
        if (s < 0 || b < 0) {
            state.SkipWithError((std::string(s < 0 ? "this" : "the baseline") +
                                 " build's window showed nothing or did not quit cleanly")
                                    .c_str());
            return;
        }
        runs.push_back(s);
        base.push_back(b);
        state.SetIterationTime(s);
    }
    state.counters["first_picture_seconds"] = Median(runs);
    state.counters["load"] = load;
    if (baselineBin) {
        state.counters["baseline_first_picture_seconds"] = Median(base);
        state.counters["vs_baseline"] = Median(base) > 0 ? Median(runs) / Median(base) : 0.0;
    }
}

void BM_OneFrameFirstStart(benchmark::State& state) { OneFrame(state, true); }
void BM_OneFrameAgain(benchmark::State& state) { OneFrame(state, false); }

} // namespace

BENCHMARK(BM_OneFrameFirstStart)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFrameAgain)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFirstPicture)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
QV_BENCHMARK_MAIN();
