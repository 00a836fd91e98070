#pragma once
// Screen scaling shared by the editor and home canvases: the scale factor from the user's UI
// size, the persisted split between the two landscape panes and the pane widths derived from
// it, and the re-layout when a desktop window is resized.
#include "engine/scene/Component.h"
#include "engine/ui/CanvasScaler.h"

#include <glm/glm.hpp>

namespace Quorvel::UI {

class UIAdjust : public Engine::Behaviour {
public:
    enum class EUISize : int { Original = 0, Big3, Big2, Big1, Medium, Small3, Small2, Small1 };
    static constexpr float SPLIT_UNITS = 1800.0f;
    static constexpr float MIN_LEFT_DATA = 450.0f, MAX_LEFT_DATA = 1420.0f, DEFAULT_LEFT_DATA = 1050.0f;

    Engine::UI::CanvasScaler* AppCanvas = nullptr;
    Engine::UI::CanvasScaler* HomeCanvas = nullptr;

    static int UISize();
    // A desktop canvas follows its window; the UI size step scales that by its factor over the
    // factor of "_medium", the desktop default: 1 at "_medium" and "_original", 1.25 at "_big3",
    // 0.85 at "_small1". The canvases divide their reference resolution by it.
    static float SizeMultiplier();
    // The right pane's width in 1/1800 of the canvas width: stored value in landscape, 0 in
    // portrait; writing clamps to 450 .. 1420 and persists.
    static float UILEFTDATA();
    static void SetUILEFTDATA(float v);
    static float LEFT_RATIO() { return UILEFTDATA() / SPLIT_UNITS; }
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
