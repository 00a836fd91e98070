/*
 * Acts on one X window as a person would and reads its picture back, so that a test can do
 * something and then judge the result. A capture turns the window into plain RGB pixels, the
 * counting and brightness functions reduce these to a number, and the waiting functions capture
 * again until the caller's test accepts a picture. Input is queued through Xlib, flushed to the
 * server and followed by a pause, so the next step meets a program that has had time to react.
 */
#include "WindowDriver.h"

#include "engine/ui/PngFile.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace QvTest {
namespace {

// An area without width or height stands for the whole picture. Any other area is used unclipped,
// so it must lie inside the picture.
Area whole(const Picture& p, Area a) { return a.width > 0 && a.height > 0 ? a : Area{0, 0, p.width, p.height}; }

// Shifts the masked bits down and scales them to 0..255. With mask 0xF800 the shift is 11 and the
// largest value 31, so a stored 16 becomes 16 * 255 / 31 = 131.
int channel(unsigned long pixel, unsigned long mask) {
    // An empty mask has no set bit for the loop below to stop at.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long bits = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / bits);
}

// A person's click lasts a moment; the editor reads the pointer's buttons once per frame, and a
// loaded machine draws the editor slowly.
constexpr double kStep = 0.3;

} // namespace

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

int Picture::Count(const std::function<bool(Rgb)>& test, Area area) const {
    const Area a = whole(*this, area);
    int n = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
}

int Picture::Differences(const Picture& other, Area area) const {
    // Pictures of different sizes have no matching pixels, so this one's full pixel count is
    // returned, whatever the area.
    if (other.width != width || other.height != height) return width * height;
    const Area a = whole(*this, area);
    int n = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) {
            const Rgb p = At(x, y), q = other.At(x, y);
            // The three channel differences are added up: 8 in each makes 24 and still passes as
            // alike, 25 in a single channel counts.
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24 ? 1 : 0;
        }
    return n;
}

double Picture::MeanBrightness(Area area) const {
    const Area a = whole(*this, area);
    double sum = 0.0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) {
            const Rgb p = At(x, y);
            // The channels weigh the same, so pure red (255, 0, 0) has a brightness of 85.
            sum += (p.r + p.g + p.b) / 3.0;
        }
    return a.width * a.height > 0 ? sum / (a.width * a.height) : 0.0;
}

bool Picture::SavePng(const std::string& path) const {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb p = At(x, y);
            // The buffer is filled from its last row upwards: picture row 0 lands in buffer row
            // height - 1.
            unsigned char* o = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            o[0] = static_cast<unsigned char>(p.r);
            o[1] = static_cast<unsigned char>(p.g);
            o[2] = static_cast<unsigned char>(p.b);
            o[3] = 255;
        }
    return Engine::UI::WritePngFile(path, width, height, rgba);
}

Picture WindowDriver::Capture() const {
    Picture p;
    XWindowAttributes a{};
    // A window that can't be read gives a picture of 0 by 0 without pixels.
    if (!XGetWindowAttributes(display_, window_, &a)) return p;
    XImage* image = XGetImage(display_, window_, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = a.width;
    p.height = a.height;
    p.pixels.resize(static_cast<size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long px = XGetPixel(image, x, y);
            p.pixels[static_cast<size_t>(y) * a.width + x] = {channel(px, image->red_mask),
                                                              channel(px, image->green_mask),
                                                              channel(px, image->blue_mask)};
        }
    XDestroyImage(image);
    return p;
}

Picture WindowDriver::WaitFor(const std::function<bool(const Picture&)>& test, double seconds, bool* met) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Picture p = Capture();
    // The test comes before the look at the clock, so one picture is tested even with zero
    // seconds, and a picture that passes late still counts. A slow test is not cut short and can
    // overrun the deadline.
    while (!test(p)) {
        if (std::chrono::steady_clock::now() > deadline) {
            if (met) *met = false;
            return p;
        }
        Pause(0.1);
        p = Capture();
    }
    if (met) *met = true;
    return p;
}

Picture WindowDriver::WaitForStill(double seconds) const {
    // Alike over a whole second: a busy machine may draw the editor's animations slowly.
    return WaitFor(
        [this](const Picture& p) {
            // Both later captures are compared with the same first picture, so a slow drift adds
            // up and shows. A difference makes WaitFor begin again with a fresh picture; when time
            // runs out, the caller gets no sign that the window never settled.
            for (int i = 0; i < 2; ++i) {
                Pause(0.5);
                if (Capture().Differences(p) != 0) return false;
            }
            return true;
        },
        seconds);
}

void WindowDriver::Origin(int* x, int* y) const {
    Window child = None;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, x, y, &child);
}

void WindowDriver::Resize(int width, int height) const {
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display_);
    Pause(kStep);
}

void WindowDriver::MoveTo(int x, int y) const {
    // XTest takes screen positions, so the origin is asked for at each move, as the window may
    // have moved. With its corner at (100, 50), the point (10, 20) becomes (110, 70).
    int ox = 0, oy = 0;
    Origin(&ox, &oy);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), ox + x, oy + y, CurrentTime);
    XFlush(display_);
    Pause(kStep);
}

void WindowDriver::Click(int x, int y, int button) const {
    // The pause that ends Press is what keeps the button down for kStep.
    Press(x, y, button);
    Release(button);
}

void WindowDriver::Press(int x, int y, int button) const {
    MoveTo(x, y);
    XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), True, CurrentTime);
    XFlush(display_);
    Pause(kStep);
}

void WindowDriver::Release(int button) const {
    XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), False, CurrentTime);
    XFlush(display_);
    Pause(kStep);
}

void WindowDriver::keyEvent(unsigned long keysym, bool down) const {
    // A code of 0 means that no key of this keyboard gives the symbol, and nothing is sent.
    // Flushing is left to the caller.
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code) XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
}

void WindowDriver::Key(unsigned long keysym, bool ctrl, bool shift) const {
    // Modifiers go down before the key and come up after it, so they cover the whole key press.
    if (ctrl) keyEvent(XK_Control_L, true);
    if (shift) keyEvent(XK_Shift_L, true);
    keyEvent(keysym, true);
    XFlush(display_);
    Pause(kStep / 2);
    keyEvent(keysym, false);
    if (shift) keyEvent(XK_Shift_L, false);
    if (ctrl) keyEvent(XK_Control_L, false);
    XFlush(display_);
    Pause(kStep / 2);
}

void WindowDriver::QuickChord(unsigned long modifier, unsigned long keysym) const {
    keyEvent(modifier, true);
    keyEvent(keysym, true);
    keyEvent(keysym, false);
    keyEvent(modifier, false);
    // The single flush comes after all four events, with no pause between them as in Key.
    XFlush(display_);
    Pause(kStep);
}

void WindowDriver::Type(const std::string& ascii) const {
    for (char c : ascii) {
        // A capital is sent as its small letter with Shift, and other characters go without Shift.
        // Printable ASCII codes equal their X key symbols, so the character itself can serve as
        // one.
        const bool upper = c >= 'A' && c <= 'Z';
        const unsigned long sym = c == ' ' ? XK_space : static_cast<unsigned long>(upper ? c - 'A' + 'a' : c);
        Key(sym, false, upper);
    }
}

} // namespace QvTest
