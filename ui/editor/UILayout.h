#pragma once
// The editor's screen layout: the insets kept free at the top, bottom and left, the row heights
// every list uses, and the placement of the editor's regions and pop-up containers for portrait
// (one column) or landscape (two panes split by UIAdjust::UILEFTDATA). Regions it is not given
// (null) are skipped.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/Widget.h"

#include <functional>

namespace Quorvel::UI {

class UILayout : public Widget {
public:
    static UILayout* Instance();
    // Where a prop row's panel opens its picker: the prop pane's pop-up container, or, outside
    // the editor layout, the canvas root of `from`.
    static Engine::SceneObject* PropPopupParent(Engine::SceneObject* from);

    float TopOffset = 54;
    float BottomOffset = 0;
    float LeftOffset = 0;
    float PramItemHeight = 100;
    float TimeItemHeight = 70;
    float PropHeaderHeight = 60;
    int NodeHeight = 120;

    Engine::UI::RectTransform* PopupContainerProp = nullptr;
    Engine::UI::RectTransform* PopupContainerNode = nullptr;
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

    float StatusLeftHeight() const { return TopOffset + 60; }
    float BottomHeight() const { return BottomOffset + 180; }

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
class UILayoutSplit : public Widget,
                      public Engine::UI::IBeginDragHandler,
                      public Engine::UI::IDragHandler,
                      public Engine::UI::IEndDragHandler,
                      public Engine::UI::IPointerUpHandler,
                      public Engine::UI::IPointerDownHandler {
public:
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void OnPointerUp(Engine::UI::PointerEventData& e) override;
    void OnPointerDown(Engine::UI::PointerEventData&) override {}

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
