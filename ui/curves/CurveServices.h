#pragma once
// What the curve panels ask of the application: opening a manual page. Until it is installed a
// page opens nowhere.
#include <functional>
#include <string>

namespace Quorvel::UI {

struct CurveServices {
    // URLManager.Open(key): the page of a URL-map key in the system browser.
    std::function<void(const std::string& key)> OpenURL;

    static CurveServices& Get();
    static void Reset();
};

} // namespace Quorvel::UI
