#pragma once
// A canvas: the root of a UI tree drawn over the screen (world units are screen pixels). A root
// canvas drives its object's rect transform to fill the screen, divided by its scale factor (set
// by a CanvasScaler). Canvases draw in order of `sortingOrder`, then of creation; inside a canvas
// the hierarchy order is the draw order (later siblings on top). A nested canvas with
// `overrideSorting` is a layer of its own (pop-ups) at its own sorting order.
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Engine::UI {

class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
    bool overrideSorting = false; // nested canvases only

    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    float ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float s); // a CanvasScaler calls this
    int SortingOrder() const;     // the effective order (inherited unless overridden)
    RectTransform* Rect() const;

    // Layers in draw order (root canvases and nested overriding ones), enabled and active only.
    static std::vector<Canvas*> DrawOrder();
    // Applies the scalers to the current screen size and runs every pending layout rebuild.
    static void ForceUpdateCanvases();
    // The screen in pixels: the window's drawable (more pixels than points on a high-density
    // display), else the application's size (headless runs; tests set it through
    // Application::SetScreenSize). UI world space and pointer positions are in these pixels.
    static glm::vec2 ScreenSize();
    // Pixels per window point (1 without a high-density window).
    static float PixelsPerPoint();
    // The display's dots per inch (96 when unknown or headless).
    static float ScreenDpi();
    // Something moved, resized, appeared or changed content: layout and drawing are redone.
    static void MarkDirty();
    static unsigned DirtyVersion();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float scaleFactor_ = 1.0f;
    unsigned serial_ = 0;
};

} // namespace Engine::UI
