#pragma once
// Whether the window shows something new. Anything that changes what the window would show asks
// for a redraw: every window and input event (the frame loop), a UI change (Canvas::MarkDirty), a
// running tween, a draw or upload into a texture (the preview's pictures, thumbnails). A frame
// loop that draws only on change (the window) draws in the frames after a request and idles
// otherwise. Requests from any thread are fine.
namespace Engine {

class Redraw {
public:
    static void Request();
    // Bumped by every request: a frame drawn after reading it has shown every change up to it.
    static unsigned Generation();
    // Frames the loop has drawn (render and present hooks run), for the idle checks.
    static int FramesDrawn();

    static void CountDrawn(); // the frame loop, after drawing
    static void Reset();      // tests
};

} // namespace Engine
