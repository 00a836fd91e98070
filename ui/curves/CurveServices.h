#pragma once
// What the curve panels ask of the time bar, which lives in its own panel (its shared scroll
// position, the play-head jump, edge scrolling) and of the application (opening a manual page).
// Until they are installed the scroll stays at the start and a jump moves the selected layer's
// local time directly.
#include "engine/ui/UiRect.h"

#include <functional>
#include <optional>
#include <string>

namespace Quorvel::UI {

struct CurveServices {
    // UITimeBar.TimeLine: normalised horizontal scroll position (0..1).
    std::function<float()> TimeBarScroll;
    // UITimeBar.SetIndicatorPos(p, centerOn): p a fraction of the selected layer.
    std::function<void(float p, bool centerOn)> SetIndicatorPos;
    // UITimeBar.EnableCheckMove: edge scrolling of the time axis while a drag runs inside the
    // given screen rect; none ends it.
    std::function<void(std::optional<Engine::UI::UiRect> rect)> EnableCheckMove;
    // URLManager.Open(key): the page of a URL-map key in the system browser.
    std::function<void(const std::string& key)> OpenURL;

    static CurveServices& Get();
    static void Reset();
};

} // namespace Quorvel::UI
