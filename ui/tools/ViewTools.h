#pragma once
// The set of on-canvas tools of one view region: built once with the region, looked up by the
// field names the property rows use, and refreshed or switched off all at once in the fixed order.
namespace Engine {
class SceneObject;
}

#include <string>

namespace Quorvel::UI {

class UIViewContainer;
class UIViewTool;

class ViewTools {
public:
    // Makes every tool (hidden) under `over`, the object that covers the region's viewport.
    static void Build(UIViewContainer& view, Engine::SceneObject* over);
    static UIViewTool* Find(const UIViewContainer& view, const std::string& name);
    // Refresh on every active tool, and Deactivate on every active tool, in the region's order.
    static void RefreshAll(UIViewContainer& view);
    static void DeactivateAll(UIViewContainer& view);
    // The props' calls into the editor's tools (the mesh-warp grid), installed once with the editor.
    static void InstallHooks();
};

} // namespace Quorvel::UI
