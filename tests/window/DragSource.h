#pragma once
// A file manager's side of a drag and drop (the XDND protocol): offers files as a URI list,
// moves the pointer over the target window, drops, hands the list over when the target asks
// for it and waits for the target to say it finished.
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace QvTest {

class DragSource {
public:
    explicit DragSource(Display* display);
    ~DragSource();
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    // Drops `files` on `target` at window point (x, y); false with `error` when the target
    // does not take part in XDND, refuses the drop or does not finish it within `seconds`.
    bool Drop(Window target, int x, int y, const std::vector<std::string>& files, std::string* error,
              double seconds = 10.0);

private:
    bool waitFor(Atom message, Window target, XEvent* out, double seconds);
    void send(Window target, Atom message, long l1, long l2, long l3, long l4);
    void answerRequests(const std::string& uris);

    Display* display_;
    Window window_;
    Atom aware_, enter_, position_, status_, drop_, finished_, leave_, selection_, copy_, uriList_;
    std::string uris_;
};

} // namespace QvTest
