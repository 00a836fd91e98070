#include "VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace QvTest {
namespace {

// The X server's own lock and socket, not files of the test.
bool numberTaken(int n) {
    std::error_code ec;
    return std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock", ec) || // fixed-path-ok
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n), ec);    // fixed-path-ok
}

// Xlib's own handler ends the process on any protocol error; a window that went away between
// listing and asking (the editor's own windows come and go) is only logged.
int logXError(Display* d, XErrorEvent* e) {
    char text[256] = {};
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error (ignored): %s, request %d\n", text, e->request_code);
    return 0;
}

pid_t spawnServer(const std::string& name, int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL); // ends with the test process, even when that is killed
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
}

} // namespace

bool VirtualDisplay::Start(int width, int height, std::string* error) {
    // Parallel test processes start from different numbers, and a number another server took
    // between the check and the start makes this one exit: the next number is tried then.
    const int first = 200 + static_cast<int>(getpid() % 600);
    for (int n = first; n < first + 100; ++n) {
        if (numberTaken(n)) continue;
        const std::string name = ":" + std::to_string(n);
        const pid_t pid = spawnServer(name, width, height);
        if (pid < 0) break;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break; // it did not start on this number
            if (Display* d = XOpenDisplay(name.c_str())) {
                XSetErrorHandler(logXError);
                pid_ = pid;
                name_ = name;
                display_ = d;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    if (error) *error = "no Xvfb server could be started (is the xvfb package installed?)";
    return false;
}

void VirtualDisplay::Stop() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    pid_ = -1;
}

} // namespace QvTest
