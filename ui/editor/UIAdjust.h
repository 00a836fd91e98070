#pragma once
// Screen scaling shared by the editor and home canvases: the scale factor from the user's UI
// size, the pane widths derived from the split between the two landscape panes
// (PanelFrame::PaneSplit), and the re-layout when a desktop window is resized.
#include "engine/scene/Component.h"
#include "engine/ui/CanvasScaler.h"

#include <glm/glm.hpp>

namespace Quorvel::UI {

class UIAdjust : public Engine::Behaviour {
public:
    enum class EUISize : int { Original = 0, Big3, Big2, Big1, Medium, Small3, Small2, Small1 };

    Engine::UI::CanvasScaler* AppCanvas = nullptr;
    Engine::UI::CanvasScaler* HomeCanvas = nullptr;

    static int UISize();
    // A desktop canvas follows its window; the UI size step scales that by its factor over the
    // factor of "_medium", the desktop default: 1 at "_medium" and "_original", 1.25 at "_big3",
    // 0.85 at "_small1". The canvases divide their reference resolution by it.
    static float SizeMultiplier();
    static float LEFT_WIDTH();
    static float RIGHT_WIDTH();
    static float REF_WIDTH_PORTRAIT() { return RIGHT_WIDTH(); }
    static float REF_WIDTH_LANDSCAPE() { return HomeWidth(); }
    static float REF_WIDTH_LEFT_CENTER();
    static float REF_WIDTH_RIGHT_CENTER();
    // The home canvas's width in canvas units (the editor canvas's, or the screen's, when there
    // is no home canvas).
    static float HomeWidth();

    // Constant pixel size with PlayerConfig.UIScale, or scale with the screen against 850 x 600
    // matched on the width (UI size Original), on the editor root's canvases.
    static void Reset();

    void Awake() override;
    void Update() override;

private:
    void apply();
    glm::vec2 resolution_{0.0f};
};

} // namespace Quorvel::UI
