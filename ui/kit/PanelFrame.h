#pragma once
// What the panels read of the frame the editor root lays them into: the insets and row heights of
// the screen layout, the split between the two landscape panes, the orientation, and the root's
// layers a panel opens its pop-ups over or draws its lines into. The root names its layers when it
// makes its canvas; the layout names its metrics while it lives. Without them the defaults stand
// and pop-ups open at the root of the canvas they are asked from.
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Quorvel::UI {

// The insets kept free at the top, bottom and left, and the row heights every list uses.
struct PanelMetrics {
    float TopOffset = 54;
    float BottomOffset = 0;
    float LeftOffset = 0;
    float PramItemHeight = 100;
    float TimeItemHeight = 70;
    float PropHeaderHeight = 60;
    int NodeHeight = 120;

    float StatusLeftHeight() const { return TopOffset + 60; }
    float BottomHeight() const { return BottomOffset + 180; }
};

class PanelFrame {
public:
    // The landscape split: the right pane's width in 1/1800 of the canvas width.
    static constexpr float SPLIT_UNITS = 1800.0f;
    static constexpr float MIN_LEFT_DATA = 450.0f, MAX_LEFT_DATA = 1420.0f, DEFAULT_LEFT_DATA = 1050.0f;

    // The editor root's canvas object and its layers.
    Engine::Handle<Engine::SceneObject> Root;
    Engine::Handle<Engine::UI::RectTransform> Helper; // the pop-up layer over every region
    Engine::Handle<Engine::UI::RectTransform> Portrait;
    Engine::Handle<Engine::UI::RectTransform> LandscapeLeft;
    Engine::Handle<Engine::UI::RectTransform> LandscapeRight;
    Engine::Handle<Engine::UI::RectTransform> LandscapeFull;
    Engine::Handle<Engine::UI::RectTransform> LineContainerLeft;
    Engine::Handle<Engine::UI::RectTransform> LineContainerRight;
    // Where the prop pane's and the node pane's pickers open, when the layout has such containers.
    Engine::Handle<Engine::UI::RectTransform> PopupContainerProp;
    Engine::Handle<Engine::UI::RectTransform> PopupContainerNode;

    static PanelFrame& Get();

    // The layout's metrics, or the defaults while there is no layout.
    static const PanelMetrics& Metrics();
    static bool HasLayout() { return metrics_ != nullptr; }
    // The layout names its metrics when it is made and takes them back, with its pop-up
    // containers, when it goes.
    static void SetLayout(const PanelMetrics* metrics);
    static void ForgetLayout(const PanelMetrics* metrics);

    static bool Landscape();
    // The root's canvas while it shows, else null.
    static Engine::SceneObject* ShownRoot();
    // Where a pop-up over `from` opens: the root's pop-up layer while the root shows, else the
    // root of `from`'s canvas.
    static Engine::SceneObject* PopupLayer(Engine::SceneObject* from);
    // Where a prop row's panel opens its picker: the prop pane's pop-up container, or the root of
    // `from`'s canvas.
    static Engine::SceneObject* PropPopupParent(Engine::SceneObject* from);
    // The stored pane split in landscape, 0 in portrait; writing clamps to 450 .. 1420 and persists.
    static float PaneSplit();
    static void SetPaneSplit(float v);
    // The right pane's share of the canvas width (1 in portrait).
    static float RightShare() { return 1.0f - PaneSplit() / SPLIT_UNITS; }

private:
    static inline const PanelMetrics* metrics_ = nullptr;
};

} // namespace Quorvel::UI
