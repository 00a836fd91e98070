#pragma once
// Start-up and shutdown of the preview: the frame-cache file, stale prefetch files, the fetch
// manager (OpenProject FetchMgr) and the configuration's calls into them.
namespace Quorvel::Logic {

class Playback {
public:
    // Removes leftover prefetch files, prepares an empty frame-cache file, creates OpenProject FetchMgr
    // and lets project-setting and render-size changes clear the preview cache and the prefetch
    // files.
    static void Start();
    // Pause of a phone app with a project open: frame cache cleared, file recreated, prefetch
    // files deleted.
    static void Pause();
    // Quit: prefetch files and the frame-cache file deleted, OpenProject FetchMgr released.
    static void Stop();

    // The open project's preview, for the editing code below the editor: whether it plays, a stop
    // without a re-seek, and its cached frames dropped. Each does nothing without a fetch manager.
    static bool IsPlaying();
    static void StopPlaying();
    static void ClearFrameCache();
};

} // namespace Quorvel::Logic
