#pragma once
// The loading overlay over an export of the MINI screen or the template player: dark at once,
// the circle, the progress the screen's step shows, and a close button that stops the export.
#include <functional>

namespace Quorvel::UI {

class MINIExportOverlay {
public:
    static void Show(std::function<void()> stop);
    // Fades it out (the export ended or was stopped).
    static void Hide();
};

} // namespace Quorvel::UI
