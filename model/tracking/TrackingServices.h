#pragma once
// What the motion records and the preview ask of the running tracker above them: whether a track
// runs (the records' evaluation time then follows the tracked frame, and the preview leaves the
// viewport to the tracker), and stopping it (playing stops a track). The tracking driver installs them.
#include <functional>

namespace Quorvel::Logic {

struct TrackingServices {
    std::function<bool()> IsTracking;
    std::function<void()> Stop;

    static TrackingServices& Get();
    // Back to the default, no track running (tests).
    static void Reset();
};

} // namespace Quorvel::Logic
