/*
 * Turns pointer positions into unit-square and disc coordinates and back, and passes gestures on
 * handles and sliders to their owners. The conversions depend on the widget's corner and size, so
 * the tone curve calls RefreshCorners before it converts a pointer position.
 */
#include "ui/colour/MRWidget.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "ui/kit/PressDrag.h"

#include <cmath>
#include <numbers>
#include <string>

namespace Quorvel::UI {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
}

void MRWidget::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

glm::vec2 MRWidget::Normalize(glm::vec2 pos) const { return (pos - BL()) / size_; }

glm::vec2 MRWidget::DeNormalize(glm::vec2 pos) const { return pos * size_ + BL(); }

// The unit x is read as a fraction of a turn and the unit y as a distance in half widths: unit
// (0.25, 1) lands straight above the centre, half a width away.
glm::vec2 MRWidget::XY2Polar(glm::vec2 coord) const {
    const glm::vec2 uv = Normalize(coord);
    return Center() + size_.x * 0.5f * uv.y * glm::vec2(std::cos(kTwoPi * uv.x), std::sin(kTwoPi * uv.x));
}

glm::vec2 MRWidget::Polar2XY(glm::vec2 polar) const {
    const glm::vec2 d = (polar - Center()) / (size_.x * 0.5f);
    float a = std::atan2(d.y, d.x) / kTwoPi;
    if (a < 0) a += 1.0f;
    // Adding 1 to a tiny negative angle can round to exactly 1, the same direction as 0; the
    // fraction stays below 1.
    if (a >= 1.0f) a = 0.0f;
    return DeNormalize({a, glm::length(d)});
}

void MRHandler::Activate(MRWidget* container, std::shared_ptr<Data::PVector2> point, int index) {
    Data = std::move(point);
    Container = container;
    Owner()->SetActive(true);
    SetIndex(index);
}

void MRHandler::SetIndex(int index) {
    Index = index;
    if (Label) Label->SetText(std::to_string(index));
}

void MRHandler::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (Container && e.clickTime - lastClickTime_ < kDoubleClick) Container->_OnItemDoubleClick(*this);
    lastClickTime_ = e.clickTime;
}

void MRHandler::OnBeginDrag(Engine::UI::PointerEventData&) {
    if (Container) Container->_OnItemDragBegin(*this);
}

void MRHandler::OnDrag(Engine::UI::PointerEventData& e) {
    if (Container) Container->_OnItemDrag(*this, e);
}

void MRHandler::OnEndDrag(Engine::UI::PointerEventData&) {
    if (Container) Container->_OnItemDragEnd(*this);
}

void MRSlider::Activate(std::function<void(float)> cb, float initValue) {
    Owner()->SetActive(true);
    onValueChanged_ = std::move(cb);
    initValue_ = initValue;
    if (Slider) Slider->SetValueWithoutNotify(initValue);
    if (onValueChanged_) onValueChanged_(initValue);
}

void MRSlider::OnValueChanged(float t) {
    if (onValueChanged_) onValueChanged_(t);
}

void MRSlider::Bind(Engine::UI::Slider* slider) {
    Slider = slider;
    // Each call adds a listener holding this object, so binding the same slider twice would run
    // the callback twice per change.
    if (slider) slider->onValueChanged.AddListener([this](float v) { OnValueChanged(v); });
}

} // namespace Quorvel::UI
