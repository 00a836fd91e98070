/*
 * Runs the editor as a child process and tracks it through two pieces of shared state, the child's
 * pid and its top-level window. Start forks and redirects the child's output to a numbered log,
 * WaitForWindow finds the window by matching its pid property, and Close or Kill ends the child
 * and clears both fields. A pid of -1 means there is no child to wait for or signal. WaitForWindow
 * has to run before Close, which otherwise has no window to send the close request to and just
 * waits.
 */
#include "EditorProcess.h"

#include "VirtualDisplay.h"
#include "support/BuildPaths.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace QvTest {
namespace fs = std::filesystem;

namespace {

// Gives -1 when the property is missing or malformed, which never matches a running child's pid.
// Xlib hands back format 32 data as an array of long, even where long is 64 bits, hence the cast.
long windowPid(Display* d, Window w) {
    // Atoms belong to one server: each test's display has its own.
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        data && items == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

} // namespace

EditorProcess::EditorProcess(const VirtualDisplay& display, fs::path scratch)
    : display_(display), scratch_(std::move(scratch)) {
    // Also creates the scratch folder as their parent, which the log file needs.
    fs::create_directories(DataDir());
    fs::create_directories(HomeDir());
}

bool EditorProcess::Start(const std::vector<std::string>& args) {
    Kill();
    // Kill returns early when the child was already reaped by Running, so the old window would
    // otherwise survive into the new run.
    window_ = None;
    const std::string log = (scratch_ / ("editor-" + std::to_string(++starts_) + ".log")).string();
    std::vector<std::string> argv = {QuorvelBin()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--data-dir", DataDir().string()});
    // True only means that the fork worked; a failed exec shows up later as exit code 127.
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ > 0) return true;
    prctl(PR_SET_PDEATHSIG, SIGKILL); // ends with the test process, even when that is killed
    // The child: a fresh home, the test's display, nothing inherited that points elsewhere.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    setenv("DISPLAY", display_.Name().c_str(), 1);
    setenv("HOME", HomeDir().c_str(), 1);
    for (const char* v : {"QUORVEL_DATA_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "QUORVEL_LOG_QUIET",
                          "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        unsetenv(v);
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    execv(cargs[0], cargs.data());
    // Ends the child without running the exit handlers or flushing the stdio buffers copied from
    // the test process.
    _exit(127);
}

bool EditorProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // Returns 0 while the child runs; a match also reaps it, so the pid must be forgotten.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

Window EditorProcess::WaitForWindow(double seconds) {
    Display* d = display_.X();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Stops early if the editor dies. A window found by an earlier call is returned again without
    // a new search.
    while (std::chrono::steady_clock::now() < deadline && Running()) {
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && window_ == None; ++i) {
                XWindowAttributes a{};
                if (windowPid(d, children[i]) == pid_ && XGetWindowAttributes(d, children[i], &a) &&
                    a.map_state == IsViewable)
                    window_ = children[i];
            }
            if (children) XFree(children);
        }
        if (window_ != None) return window_;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return None;
}

int EditorProcess::Close(double seconds) {
    if (pid_ <= 0) return -1;
    Display* d = display_.X();
    if (window_ != None) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window_;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, window_, False, NoEventMask, &e);
        // Nothing later in this method uses the connection, so the request could otherwise stay in
        // Xlib's buffer.
        XFlush(d);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            window_ = None;
            // A death by signal maps above 128: SIGKILL, 9, gives 137. After a timeout the pid is
            // kept, so Kill can still end the child.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

void EditorProcess::Kill() {
    if (pid_ <= 0) return;
    // A terminate signal first: the editor quits cleanly on it and its log reaches the file.
    kill(pid_, SIGTERM);
    int status = 0;
    // 200 polls of 50 ms allow about 10 seconds, ending sooner once the child is reaped.
    for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (kill(pid_, 0) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    window_ = None;
}

std::string EditorProcess::Log() const {
    std::ostringstream all;
    for (int i = 1; i <= starts_; ++i) {
        std::ifstream in(scratch_ / ("editor-" + std::to_string(i) + ".log"));
        all << "--- run " << i << "\n" << in.rdbuf();
    }
    return all.str();
}

} // namespace QvTest
