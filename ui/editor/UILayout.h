#pragma once
// The editor's screen layout: works out the insets and row heights every list uses (the panels
// read them through PanelFrame) and places the editor's regions and pop-up containers for portrait
// (one column) or landscape (two panes split by PanelFrame::PaneSplit). Regions it is not given
// (null) are skipped.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/Widget.h"

#include <functional>

namespace Quorvel::UI {

// The editor root's screen layout (UICanvasApp::Layout), one per editor canvas.
class UILayout : public Widget, public PanelMetrics {
public:
    Engine::UI::RectTransform* ParamEditor = nullptr;
    Engine::UI::RectTransform* ExportEditor = nullptr;
    Engine::UI::RectTransform* Bottom = nullptr;
    Engine::UI::RectTransform* ColorPicker = nullptr;
    Engine::UI::RectTransform* Group = nullptr;
    // The editor canvas's regions (built with the editor canvas).
    Engine::UI::RectTransform* LandscapeLeft = nullptr;
    Engine::UI::RectTransform* LandscapeRight = nullptr;
    Engine::UI::RectTransform* LandscapeFull = nullptr;
    Engine::UI::RectTransform* LineContainerLeft = nullptr;
    Engine::UI::RectTransform* LineContainerRight = nullptr;
    Engine::UI::RectTransform* LineContainerFull = nullptr;
    Engine::UI::RectTransform* View = nullptr;
    Engine::UI::RectTransform* Status = nullptr;
    Engine::UI::RectTransform* PropContainer = nullptr;
    // The editor canvas re-places its regions around the view's height (Refresh step 3), and
    // once the panels are placed its viewport re-reads its corners (step 7).
    std::function<void()> PlaceRegions;
    std::function<void()> RegionsPlaced;
    // The splitter's tap acts as the status bar's back button. A drag step reports the view's
    // new height as soon as it is set, and again once the panes and panels are placed.
    std::function<void()> OnBack;
    std::function<void()> ViewHeightSet;
    std::function<void()> ViewHeightChanged;

    // Offsets, row heights and region placement for the current screen and orientation.
    void Reset();
    // The refresh after panels open or close, now or one frame later.
    void Refresh(bool delay);
    void RefreshDynamicLandscape();
    // The height left for a scrolling panel whose top sits at `rect`'s anchored position.
    float GetBottomScrollHeight(const Engine::UI::RectTransform* rect);

    void OnCreated() override;
    void OnDestroy() override;

private:
    void refreshNow();
    void placePanels();
    void placeParamEditor();
    void resetPortrait(float c, glm::vec2 screen);
    void resetLandscape(float c, glm::vec2 screen);
};

// The draggable splitter between the viewport and the panels: a drag sets the viewport's height
// and, in landscape, the pane split; a tap (no drag) acts as the status bar's back button.
class UILayoutSplit : public Widget {
public:
    // The layout it splits, handed by the editor root that makes it.
    UILayout* Layout = nullptr;

    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);

    bool Dragged() const { return dragged_; }

private:
    void step(glm::vec2 screen);
    bool dragged_ = false;
    glm::vec2 startPoint_{0.0f};
    float startLeftData_ = 0.0f;
};

// A widget that takes a fixed size on desktop builds.
class UIAdjustObj : public Widget {
public:
    glm::vec2 SizeAdj{0.0f};
    void Start() override;
};

} // namespace Quorvel::UI
