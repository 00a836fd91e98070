#pragma once
// The editor's screen layout: the insets kept free at the top, bottom and left, the row heights
// every list uses, and the placement of the editor's regions and pop-up containers for portrait
// (one column) or landscape (two panes split by UIAdjust::UILEFTDATA). Regions it is not given
// (null) are skipped.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "ui/shell/Widget.h"

namespace Quorvel::UI {

class UILayout : public Widget {
public:
    static UILayout* Instance();

    float TopOffset = 54;
    float BottomOffset = 0;
    float LeftOffset = 0;
    float PramItemHeight = 100;
    float TimeItemHeight = 70;
    float PropHeaderHeight = 60;
    int NodeHeight = 120;

    Engine::RectTransform* PopupContainerProp = nullptr;
    Engine::RectTransform* PopupContainerNode = nullptr;
    Engine::RectTransform* ParamEditor = nullptr;
    Engine::RectTransform* ExportEditor = nullptr;
    Engine::RectTransform* Bottom = nullptr;
    Engine::RectTransform* ColorPicker = nullptr;
    Engine::RectTransform* Group = nullptr;
    // The editor canvas's regions (built with the editor canvas).
    Engine::RectTransform* LandscapeLeft = nullptr;
    Engine::RectTransform* LandscapeRight = nullptr;
    Engine::RectTransform* LandscapeFull = nullptr;
    Engine::RectTransform* LineContainerLeft = nullptr;
    Engine::RectTransform* LineContainerRight = nullptr;
    Engine::RectTransform* LineContainerFull = nullptr;
    Engine::RectTransform* View = nullptr;
    // Rectangles of other canvases inset by the top and bottom offsets at every refresh.
    Engine::RectTransform* DialogRect = nullptr;

    float StatusLeftHeight() const { return TopOffset + 60; }
    float BottomHeight() const { return BottomOffset + 180; }

    // Offsets, row heights and region placement for the current screen and orientation.
    void Reset();
    // The refresh after panels open or close, now or one frame later.
    void Refresh(bool delay);
    void RefreshDynamicLandscape();
    // The height left for a scrolling panel whose top sits at `rect`'s anchored position.
    float GetBottomScrollHeight(const Engine::RectTransform* rect);

    void OnCreated() override;
    void OnDestroy() override;

private:
    void refreshNow();
    void resetPortrait(float c, glm::vec2 screen);
    void resetLandscape(float c, glm::vec2 screen);
};

// The draggable splitter between the viewport and the panels: a drag sets the viewport's height
// and, in landscape, the pane split; a tap (no drag) acts as the status bar's back button.
class UILayoutSplit : public Widget,
                      public Engine::IBeginDragHandler,
                      public Engine::IDragHandler,
                      public Engine::IEndDragHandler,
                      public Engine::IPointerUpHandler,
                      public Engine::IPointerDownHandler {
public:
    void OnBeginDrag(Engine::PointerEventData& e) override;
    void OnDrag(Engine::PointerEventData& e) override;
    void OnEndDrag(Engine::PointerEventData& e) override;
    void OnPointerUp(Engine::PointerEventData& e) override;
    void OnPointerDown(Engine::PointerEventData&) override {}

    bool Dragged() const { return _dragged; }

private:
    void step(glm::vec2 screen);
    bool _dragged = false;
    glm::vec2 _startPoint{0.0f};
    float _startLeftData = 0.0f;
};

// A widget that takes a fixed size on desktop builds.
class UIAdjustObj : public Widget {
public:
    glm::vec2 SizeAdj{0.0f};
    void Start() override;
};

} // namespace Quorvel::UI
