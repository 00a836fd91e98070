/*
 * Plays the source side of an XDND drag, so that a test can drop files on a real X11 window. The
 * drop runs as a fixed exchange: enter and position go out, the target's status comes back, then
 * the drop is sent and its finish awaited. The file list itself travels through the X selection,
 * so the waiting loop also answers the target's requests for it. The display belongs to the caller
 * and must stay open for as long as this object lives.
 */
#include "DragSource.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace QvTest {
namespace {

constexpr long kVersion = 5;

// A file URI with the bytes a URI may not hold written as %XX.
std::string fileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned bytes keep values above 127 positive, as isalnum and the hex lookup need. A space,
    // 0x20, becomes "%20".
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') uri += static_cast<char>(c);
        else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

} // namespace

DragSource::DragSource(Display* display) : display_(display) {
    // Never mapped, so nothing shows; it only identifies the source and owns the selection.
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    auto atom = [this](const char* name) { return XInternAtom(display_, name, False); };
    aware_ = atom("XdndAware");
    enter_ = atom("XdndEnter");
    position_ = atom("XdndPosition");
    status_ = atom("XdndStatus");
    drop_ = atom("XdndDrop");
    finished_ = atom("XdndFinished");
    leave_ = atom("XdndLeave");
    selection_ = atom("XdndSelection");
    copy_ = atom("XdndActionCopy");
    uriList_ = atom("text/uri-list");
}

DragSource::~DragSource() { XDestroyWindow(display_, window_); }

void DragSource::send(Window target, Atom message, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = display_;
    e.xclient.window = target;
    e.xclient.message_type = message;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(window_);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display_, target, False, NoEventMask, &e);
    // XSendEvent merely queues the event; without the flush it might not leave before the wait
    // begins.
    XFlush(display_);
}

void DragSource::answerRequests(const std::string& uris) {
    while (XPending(display_)) {
        XEvent e{};
        XPeekEvent(display_, &e);
        // Peeking leaves any other event in the queue for waitFor to look at.
        if (e.type != SelectionRequest) return;
        XNextEvent(display_, &e);
        const XSelectionRequestEvent& r = e.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        // None tells the requestor it was refused; it is replaced only once the data has been
        // written to its property.
        reply.xselection.property = None;
        if (r.selection == selection_ && r.target == uriList_) {
            XChangeProperty(display_, r.requestor, r.property, uriList_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
            reply.xselection.property = r.property;
        }
        XSendEvent(display_, r.requestor, False, NoEventMask, &reply);
        XFlush(display_);
    }
}

bool DragSource::waitFor(Atom message, Window target, XEvent* out, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        answerRequests(uris_);
        while (XPending(display_)) {
            XEvent e{};
            XPeekEvent(display_, &e);
            // Left in the queue for answerRequests on the next round. Other events that don't
            // match are taken out and dropped.
            if (e.type == SelectionRequest) break;
            XNextEvent(display_, &e);
            if (e.type == ClientMessage && e.xclient.message_type == message &&
                static_cast<Window>(e.xclient.data.l[0]) == target) {
                *out = e;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// `x` and `y` are relative to the target window. `seconds` limits each of the two waits
// separately, so a drop may take about twice that.
bool DragSource::Drop(Window target, int x, int y, const std::vector<std::string>& files, std::string* error,
                      double seconds) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, target, aware_, 0, 1, False, XA_ATOM, &type, &format, &items, &after, &data);
    // Xlib returns 32-bit property items as longs, hence the cast. A missing property counts as
    // version 0.
    const long version = data && items == 1 ? *reinterpret_cast<long*>(data) : 0;
    if (data) XFree(data);
    if (version < 1) return fail("the window does not accept drops (no XdndAware)");

    // The list must be ready and the selection owned before the enter message, as the target may
    // ask for the data from then on.
    uris_.clear();
    for (const auto& f : files) uris_ += fileUri(f) + "\r\n";
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);

    // The pointer goes where the file is let go, as in a real drag.
    Window child = None;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(display_, target, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);

    const long v = std::min(version, kVersion);
    // The version sits in the top byte, so 5 is sent as 0x05000000; the clear lowest bit says the
    // types all fit in this message.
    send(target, enter_, v << 24, static_cast<long>(uriList_), None, None);
    // Root x fills the high 16 bits and y the low ones: (900, 150) becomes 58982550.
    send(target, position_, 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime, static_cast<long>(copy_));
    XEvent status{};
    if (!waitFor(status_, target, &status, seconds)) return fail("no XdndStatus from the window");
    if (!(status.xclient.data.l[1] & 1)) {
        // A refused drag gets no drop message, so the target is told that it has ended.
        send(target, leave_, 0, 0, 0, 0);
        return fail("the window refused the files");
    }
    send(target, drop_, 0, CurrentTime, 0, 0);
    XEvent done{};
    if (!waitFor(finished_, target, &done, seconds)) return fail("the window did not finish the drop");
    return true;
}

} // namespace QvTest
