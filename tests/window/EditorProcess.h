#pragma once
// The editor executable started on a virtual display as a user starts it: its own data folder
// and home folder under the test's scratch folder, output kept in a log file there.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace QvTest {

class VirtualDisplay;

class EditorProcess {
public:
    EditorProcess(const VirtualDisplay& display, std::filesystem::path scratch);
    ~EditorProcess() { Kill(); }
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    bool Start(const std::vector<std::string>& args = {});
    // The process's mapped top-level window, or None when it shows none within `seconds`.
    Window WaitForWindow(double seconds);
    // Asks the window to close as the window manager's close button does; the exit code, or -1
    // when the process did not end within `seconds`.
    int Close(double seconds);
    void Kill(); // ends the process (politely first)
    bool Running();
    // How many times Start ran: the first start is the install's first (a fresh data folder).
    int Starts() const { return starts_; }

    std::filesystem::path DataDir() const { return scratch_ / "data"; }
    std::filesystem::path HomeDir() const { return scratch_ / "home"; }
    std::string Log() const;

private:
    const VirtualDisplay& display_;
    std::filesystem::path scratch_;
    pid_t pid_ = -1;
    Window window_ = None;
    int starts_ = 0;
};

} // namespace QvTest
