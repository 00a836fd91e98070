#include "engine/app/Application.h"

#include "engine/app/Redraw.h"
#include "engine/app/Time.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <map>
#include <thread>
#include <utility>

namespace Engine {
namespace {

std::atomic<bool> g_signalQuit{false};

// The first interrupt asks for a clean quit; a second one, should shutting down hang, kills.
extern "C" void onTerminateSignal(int sig) {
    g_signalQuit.store(true);
    signal(sig, SIG_DFL);
}

struct State {
    AppOptions options;
    bool initialised = false;
    bool sdlVideo = false;
    bool headless = true;
    bool paused = false;
    bool quitRequested = false;
    bool shutDown = false;
    int exitCode = 0;
    int framesRun = 0;
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    int width = 1280, height = 720;
    int nextHookId = 1;
    std::map<int, std::function<void()>> quitCallbacks;
    std::map<int, std::function<void(bool)>> pauseCallbacks;
    std::map<int, std::function<void(const SDL_Event&)>> eventCallbacks;
    std::function<void()> render, present;
    std::function<bool()> closeHandler;
    double nextFrameDue = -1.0;       // RealtimeSinceStartup the next paced frame starts (< 0: none yet)
    std::function<void(double)> wait; // the frame loop's wait; empty: the thread sleeps
    unsigned drawnGeneration = 0;     // the redraw generation the last drawn frame showed
    bool hurry = false;               // the next frame starts without waiting
    double wakeAt = -1.0;             // RealtimeSinceStartup by which the next frame starts (< 0: none)
    bool holdDrawing = false;         // this frame draws nothing
};

State& st() {
    static State s;
    return s;
}

bool displayReachable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

template <typename Fn>
void guarded(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in ") + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("exception in ") + what);
    }
}

void installSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onTerminateSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void refreshWindowSize() {
    State& s = st();
    if (!s.window) return;
    SDL_GetWindowSize(s.window, &s.width, &s.height);
    Input::SetWindowHeight(s.height);
}

void handleEvent(const SDL_Event& e) {
    State& s = st();
    Redraw::Request(); // input, exposure, resizing: what the window shows may change
    Input::HandleEvent(e);
    switch (e.type) {
    case SDL_QUIT: Application::RequestClose(); break;
    case SDL_APP_WILLENTERBACKGROUND: Application::SetPaused(true); break;
    case SDL_APP_DIDENTERFOREGROUND: Application::SetPaused(false); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Application::RequestClose(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: refreshWindowSize(); break;
        case SDL_WINDOWEVENT_MINIMIZED: Application::SetPaused(true); break;
        case SDL_WINDOWEVENT_RESTORED: Application::SetPaused(false); break;
        default: break;
        }
        break;
    default: break;
    }
    std::map<int, std::function<void(const SDL_Event&)>> callbacks = s.eventCallbacks;
    for (auto& entry : callbacks) guarded("event callback", [&] { entry.second(e); });
}

void pace() {
    State& s = st();
    const bool hurry = std::exchange(s.hurry, false);
    const double wakeAt = std::exchange(s.wakeAt, -1.0);
    int fps = Time::TargetFrameRate();
    if (fps <= 0 || (s.headless && !s.options.paceHeadless)) return;
    // Work waiting for the next frame (a preview frame being made) starts it at once, and the
    // paced frames keep their times: the frame that shows the result is not pushed a slot later.
    if (hurry) return;
    const double now = Time::RealtimeSinceStartup();
    const double period = 1.0 / fps;
    // The frame after this one is due a period after this one was; a frame that ran long is
    // followed at once, and one more than a period late starts the count over.
    s.nextFrameDue = s.nextFrameDue < 0.0 || now - s.nextFrameDue > period ? now : s.nextFrameDue + period;
    // Work due before that (a played frame) starts the next frame at its time, and the count
    // goes on from there.
    if (wakeAt >= 0.0 && wakeAt < s.nextFrameDue) s.nextFrameDue = std::max(wakeAt, now);
    const double wait = s.nextFrameDue - now;
    if (wait <= 0.0) return;
    if (s.wait) s.wait(wait);
    else std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

} // namespace

bool Application::Init(const AppOptions& options) {
    State& s = st();
    s.options = options;
    s.width = options.width;
    s.height = options.height;
    s.quitRequested = false;
    s.shutDown = false;
    s.framesRun = 0;
    s.headless = options.headless || !displayReachable();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // ours turn SIGINT into a clean quit in both modes
    g_signalQuit.store(false);
    installSignalHandlers();

    if (!s.headless) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Warning(std::string("no display (") + SDL_GetError() + "), running headless");
            s.headless = true;
        } else {
            s.sdlVideo = true;
            if (options.createWindow) {
                guarded("window creation", [&] { s.window = options.createWindow(); });
                s.ownWindow = false;
            } else {
                int width = options.width, height = options.height;
                Platform::FitToDisplay(width, height);
                s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
                s.ownWindow = true;
            }
            if (!s.window) {
                Log::Warning(std::string("cannot open a window (") + SDL_GetError() + "), running headless");
                SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
                s.sdlVideo = false;
                s.headless = true;
            } else {
                refreshWindowSize();
                SDL_StartTextInput();
            }
        }
    }
    if (s.headless) {
        Time::SetFixedStep(options.headlessStep);
        Input::SetWindowHeight(s.height);
    } else {
        Time::SetFixedStep(0.0f);
    }
    s.initialised = true;
    Log::Info(s.headless ? "frame loop: headless" : "frame loop: window");
    return true;
}

void Application::Step() {
    State& s = st();
    Time::BeginFrame();
    Input::BeginFrame();
    if (g_signalQuit.load()) Quit();
    if (s.sdlVideo) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handleEvent(e);
    }
    Scene::Update();
    // A running tween moves or fades something in every frame, also in the one it ends.
    if (Tweens::ActiveCount() > 0) Redraw::Request();
    guarded("tweens", [] { Tweens::Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); });
    Scene::TickRoutines();
    Scene::LateUpdate();
    Scene::EndOfFrame();
    const bool onChange = !s.headless || s.options.drawOnChangeHeadless;
    const bool hold = std::exchange(s.holdDrawing, false);
    if (!hold && (!onChange || Redraw::Generation() != s.drawnGeneration)) {
        if (s.render) guarded("render hook", s.render);
        if (s.present) guarded("present hook", s.present);
        // Requests made while drawing (layout, the targets the drawing itself fills) are shown.
        s.drawnGeneration = Redraw::Generation();
        Redraw::CountDrawn();
    }
    Time::EndFrame();
    ++s.framesRun;
}

int Application::Run() {
    State& s = st();
    if (!s.initialised) Init(s.options);
    while (!s.quitRequested) {
        if (s.options.maxFrames >= 0 && s.framesRun >= s.options.maxFrames) break;
        Step();
        if (g_signalQuit.load()) Quit();
        if (!s.quitRequested) pace();
    }
    Shutdown();
    return s.exitCode;
}

void Application::Shutdown() {
    State& s = st();
    if (s.shutDown) return;
    s.shutDown = true;
    Scene::SendApplicationQuit();
    std::map<int, std::function<void()>> callbacks = s.quitCallbacks;
    for (auto& [id, cb] : callbacks) guarded("quit callback", cb);
    Tweens::KillAll(false);
    Scene::Clear();
    if (s.window) {
        SDL_StopTextInput();
        if (s.ownWindow) SDL_DestroyWindow(s.window);
        s.window = nullptr;
    }
    if (s.options.releaseGraphics) guarded("graphics release", s.options.releaseGraphics);
    if (s.sdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        s.sdlVideo = false;
    }
    s.initialised = false;
}

void Application::Quit() { st().quitRequested = true; }

void Application::SetCloseHandler(std::function<bool()> handler) { st().closeHandler = std::move(handler); }

// The window's close comes twice in one frame (its own event, then SDL's quit): once decided, the
// second is no new request.
void Application::RequestClose() {
    State& s = st();
    if (s.quitRequested) return;
    bool quit = true;
    if (s.closeHandler) {
        std::function<bool()> handler = s.closeHandler;
        guarded("close handler", [&] { quit = handler(); });
    }
    if (quit) Quit();
}
void Application::HurryNextFrame() { st().hurry = true; }
void Application::WakeAt(double realtime) {
    State& s = st();
    if (s.wakeAt < 0.0 || realtime < s.wakeAt) s.wakeAt = realtime;
}
void Application::HoldDrawing() { st().holdDrawing = true; }
void Application::SetWaitHook(std::function<void(double seconds)> wait) { st().wait = std::move(wait); }
// A signal counts at once: long work within a frame checks this to stop early.
bool Application::QuitRequested() { return st().quitRequested || g_signalQuit.load(); }
void Application::SetExitCode(int code) { st().exitCode = code; }
bool Application::IsHeadless() { return st().headless; }
bool Application::IsPaused() { return st().paused; }

void Application::SetPaused(bool paused) {
    State& s = st();
    if (s.paused == paused) return;
    s.paused = paused;
    Scene::SendApplicationPause(paused);
    std::map<int, std::function<void(bool)>> callbacks = s.pauseCallbacks;
    for (auto& entry : callbacks) guarded("pause callback", [&] { entry.second(paused); });
}

SDL_Window* Application::Window() { return st().window; }
int Application::ScreenWidth() { return st().width; }
int Application::ScreenHeight() { return st().height; }
void Application::SetScreenSize(int width, int height) {
    State& s = st();
    if (s.window) {
        SDL_SetWindowSize(s.window, width, height);
        refreshWindowSize();
        return;
    }
    s.width = width;
    s.height = height;
    Input::SetWindowHeight(height);
}

int Application::AddQuitCallback(std::function<void()> callback) {
    int id = st().nextHookId++;
    st().quitCallbacks[id] = std::move(callback);
    return id;
}

int Application::AddPauseCallback(std::function<void(bool)> callback) {
    int id = st().nextHookId++;
    st().pauseCallbacks[id] = std::move(callback);
    return id;
}

int Application::AddEventCallback(std::function<void(const SDL_Event&)> callback) {
    int id = st().nextHookId++;
    st().eventCallbacks[id] = std::move(callback);
    return id;
}

void Application::RemoveHook(int id) {
    st().quitCallbacks.erase(id);
    st().pauseCallbacks.erase(id);
    st().eventCallbacks.erase(id);
}

void Application::SetRenderHook(std::function<void()> render) { st().render = std::move(render); }
void Application::SetPresentHook(std::function<void()> present) { st().present = std::move(present); }

void Application::ResetForTests() {
    Shutdown();
    Tweens::KillAll(false);
    Scene::Clear();
    State& s = st();
    s = State();
    g_signalQuit.store(false);
    Time::Reset();
    Input::Reset();
    Redraw::Reset();
}

} // namespace Engine
