#pragma once
// A scroll view: `content` moves inside `viewport` (the rect that masks it) by dragging, the
// wheel or its scroll bars, clamped so the content never leaves a gap. The normalised position
// is 0 at the left/bottom end and 1 at the right/top end, on each axis where the content is
// larger than the viewport. Scroll bars show only while the content exceeds the viewport.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiHarness.h"

namespace Engine::UI {

class Scrollbar;

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public IDebugState {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr; // the scroll rect's own rect when null
    bool horizontal = true, vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    // Canvas units per wheel notch: about three rows of a list, as desktop lists scroll.
    float scrollSensitivity = 180.0f;
    Scrollbar* horizontalScrollbar = nullptr;
    Scrollbar* verticalScrollbar = nullptr;
    bool autoHideScrollbars = true;
    UiEvent<glm::vec2> onValueChanged;

    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);
    // Stops any movement left from a drag.
    void StopMovement() { velocity_ = glm::vec2(0.0f); }
    glm::vec2 Velocity() const { return velocity_; }
    bool IsDragging() const { return dragging_; }
    // The content's size beyond the viewport per axis (0 when it fits).
    glm::vec2 ScrollableSize() const;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnEnable() override;
    void WriteDebugState(Serial::JsonWriter& out) const override;

private:
    RectTransform* View() const;
    // The content's bounds and the viewport's, both in the viewport's space.
    void Bounds(UiRect& view, UiRect& contentBounds) const;
    // Moves the content by `delta` (viewport units), clamped; true when it moved.
    bool MoveContent(glm::vec2 delta);
    // Where the content's low corner rests on axis `a` when it fits the viewport: at the side of
    // its pivot (a top-pivoted list at the top).
    float RestMin(int a, const UiRect& view, const UiRect& contentBounds) const;
    // Puts back content that a change of its size left out of bounds: a list that shrank after
    // being scrolled would otherwise show a gap, or sit scrolled though it now fits. True when
    // it moved.
    bool Settle();
    // Moves the content by `delta` viewport units, unclamped.
    void Shift(glm::vec2 delta);
    void SyncScrollbars();
    bool dragging_ = false;
    glm::vec2 lastPointer_{0.0f};
    glm::vec2 velocity_{0.0f};
    glm::vec2 lastNormalized_{-1.0f};
    int barHooks_[2] = {0, 0};
    Scrollbar* hookedBars_[2] = {nullptr, nullptr};
};

} // namespace Engine::UI
