#pragma once
// An X server of the test's own (Xvfb) on a display number no other server uses, started and
// stopped with the fixture, and the test's connection to it.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

namespace QvTest {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay() { Stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server on the first free display number; false with `error` when none starts.
    bool Start(int width, int height, std::string* error);
    void Stop();

    Display* X() const { return display_; }
    const std::string& Name() const { return name_; } // ":N"

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

} // namespace QvTest
