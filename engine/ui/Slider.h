#pragma once
// A value between minValue and maxValue picked on a track: a press jumps to the pointer, a drag
// follows it, the arrow keys step it. `fillRect` stretches from the start to the value and
// `handleRect` sits at the value. With wholeNumbers the value snaps to integers.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine::UI {

class Slider : public Selectable,
               public IDragHandler,
               public IInitializePotentialDragHandler,
               public IKeyHandler,
               public ISelectHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f, maxValue = 1.0f;
    bool wholeNumbers = false;
    float keyStep = 0.1f; // a fraction of the range per arrow key
    UiEvent<float> onValueChanged;

    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override {}
    void OnKey(KeyEventData& e) override;
    void OnSelect() override {}
    void LateUpdate() override;
    void WriteDebugState(Serial::JsonWriter& out) const override;

private:
    void set(float v, bool notify);
    void updateFromPointer(glm::vec2 screen);
    void updateVisuals();
    float value_ = 0.0f;
};

} // namespace Engine::UI
