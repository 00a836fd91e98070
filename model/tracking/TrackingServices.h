#pragma once
// What the motion records ask of the running tracker above them: whether a track runs (their
// evaluation time then follows the tracked frame). The tracking driver installs it.
#include <functional>

namespace Quorvel::Logic {

struct TrackingServices {
    std::function<bool()> IsTracking;

    static TrackingServices& Get();
    // Back to the default, no track running (tests).
    static void Reset();
};

} // namespace Quorvel::Logic
