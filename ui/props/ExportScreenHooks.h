#pragma once
// The export screen and the batch-export panel are built of property-panel rows; what those rows
// ask of the screen around them. The export screens install each hook; without them (the panel
// alone) no export screen is shown, so the stand-ins answer that.
#include <functional>

namespace Engine {
class SceneObject;
}

namespace Quorvel::UI {

struct ExportScreenHooks {
    // The shown export list a choice row opens its options over (the batch-export panel before
    // the export screen), or none.
    std::function<Engine::SceneObject*()> ShownList;
    // The export screen's texts again after an edit of its rows.
    std::function<void()> RefreshTexts;
    // Opens the export screen, from a row's "export video".
    std::function<void()> Open;

    static ExportScreenHooks& Get();
    // Back to the stand-ins (tests).
    static void Reset();
};

} // namespace Quorvel::UI
