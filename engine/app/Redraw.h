#pragma once
// Whether the window shows something new. Anything that changes what the window would show asks
// for a redraw: every window and input event (the frame loop), a UI change (Canvas::MarkDirty), a
// running tween, a draw or upload into a texture (the preview's pictures, thumbnails). A frame
// loop that draws only on change (the window) draws in the frames after a request and idles
// otherwise. Requests from any thread are fine.
#include <unordered_set>

namespace Engine {

class Redraw {
public:
    static void Request();
    // The pixels of `texture` changed (a draw into it, an upload): a request, and the window's
    // drawing redraws where that texture is shown.
    static void Request(const void* texture);
    // The textures changed since the last call (the window's drawing takes them).
    static std::unordered_set<const void*> TakeChangedTextures();
    // Bumped by every request: a frame drawn after reading it has shown every change up to it.
    static unsigned Generation();
    // Frames the loop has drawn (render and present hooks run), for the idle checks.
    static int FramesDrawn();

    static void CountDrawn(); // the frame loop, after drawing
    static void Reset();      // tests
};

} // namespace Engine
