#pragma once
// A scroll bar: `value` 0..1 is the handle's position along the track and `size` 0..1 the
// handle's share of it. Dragging the handle or pressing the track moves the value.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine::UI {

class Scrollbar : public Selectable,
                  public IDragHandler,
                  public IBeginDragHandler,
                  public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, BottomToTop, TopToBottom };
    RectTransform* handleRect = nullptr;
    Direction direction = Direction::LeftToRight;
    UiEvent<float> onValueChanged;

    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float Size() const { return size_; }
    void SetSize(float s);

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override {}
    void LateUpdate() override;
    void WriteDebugState(Serial::JsonWriter& out) const override;

private:
    void set(float v, bool notify);
    void updateVisuals();
    int axis() const { return direction == Direction::LeftToRight ? 0 : 1; }
    float value_ = 0.0f, size_ = 0.2f;
    float grabOffset_ = 0.0f; // where on the handle the drag took it
};

} // namespace Engine::UI
