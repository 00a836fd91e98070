#pragma once
// Start-up and shutdown of the preview (the frame-cache file, stale prefetch files, the fetch
// manager OpenProject FetchMgr), and the calls the code below the editor makes into it.
namespace Quorvel::Logic {

class Node;

class Playback {
public:
    // Removes leftover prefetch files, prepares an empty frame-cache file, creates OpenProject FetchMgr.
    static void Start();
    // Pause of a phone app with a project open: frame cache cleared, file recreated, prefetch
    // files deleted.
    static void Pause();
    // Quit: prefetch files and the frame-cache file deleted, OpenProject FetchMgr released.
    static void Stop();

    // The open project's preview, for the editing code below the editor: whether it plays, a stop
    // of a playing preview without a re-seek, and its cached frames dropped. Each does nothing
    // without a fetch manager.
    static bool IsPlaying();
    static void StopPlaying();
    static void ClearFrameCache();
    // After a render-size change: the cached pictures have the old size, so they go, the root is
    // drawn anew and the canvas tool follows.
    static void RefreshAfterResize();
    // A write that found the disk full: the frame-cache file gives its room back (the cached
    // pictures go; the preview makes them again). True when the file held any.
    static bool FreeCacheRoom();
    // The prefetch files of the preview; a program without one (a command-line export) keeps them.
    static void CleanPrefetch();
    // A seek that shows `node`'s frame at once (a time prop's edit).
    static void ShowNow(Node& node);
};

} // namespace Quorvel::Logic
