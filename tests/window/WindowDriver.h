#pragma once
// What a person does with a window and sees in it, through the X server: the pointer and the
// keys as XTest input, and the window's picture read back with XGetImage. Positions are window
// pixels from the top-left corner.
#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace QvTest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // rows from the top

    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels of `area` (the whole picture when empty) for which `test` holds.
    int Count(const std::function<bool(Rgb)>& test, Area area = {}) const;
    // Pixels of `area` that differ from `other` by more than a small tolerance.
    int Differences(const Picture& other, Area area = {}) const;
    double MeanBrightness(Area area = {}) const;
    bool SavePng(const std::string& path) const;
};

class WindowDriver {
public:
    WindowDriver(Display* display, Window window) : display_(display), window_(window) {}

    Picture Capture() const;
    // Captures until `test` holds for a picture or `seconds` pass; the last picture.
    Picture WaitFor(const std::function<bool(const Picture&)>& test, double seconds, bool* met = nullptr) const;
    // Until two pictures a moment apart are alike (the window has settled).
    Picture WaitForStill(double seconds) const;

    void MoveTo(int x, int y) const;
    void Click(int x, int y, int button = 1) const;
    // A button held down at (x, y) and let go later, for a drag (1 left, 3 right).
    void Press(int x, int y, int button = 1) const;
    void Release(int button = 1) const;
    // A key (an X key symbol) pressed and released, with Control or Shift held around it.
    void Key(unsigned long keysym, bool ctrl = false, bool shift = false) const;
    // The chord sent at once, so it arrives between two frames of the editor.
    void QuickChord(unsigned long modifier, unsigned long keysym) const;
    void Type(const std::string& ascii) const;

    // Resizes the window the way a window manager does for a person dragging its border.
    void Resize(int width, int height) const;
    // The window's position on the screen (root coordinates of its top-left corner).
    void Origin(int* x, int* y) const;
    Window Id() const { return window_; }
    Display* X() const { return display_; }

private:
    void keyEvent(unsigned long keysym, bool down) const;

    Display* display_;
    Window window_;
};

void Pause(double seconds);

} // namespace QvTest
