#pragma once
// The pointer widgets of the colour panels: MRWidget converts between world points, points of its
// unit square and a polar layout of that square on a disc (angle fraction, radius as a fraction of
// half the width); MRHandler is a draggable point that reports its drags and double clicks to the
// widget owning it; MRSlider hands a toolkit slider's value to a callback.
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>

namespace Engine::UI {
class Label;
class Slider;
} // namespace Engine::UI
namespace Quorvel::Data {
class PVector2;
}

namespace Quorvel::UI {

class MRHandler;

class MRWidget : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    glm::vec2 Normalize(glm::vec2 pos) const;
    glm::vec2 DeNormalize(glm::vec2 pos) const;
    glm::vec2 XY2Polar(glm::vec2 coord) const;
    glm::vec2 Polar2XY(glm::vec2 polar) const;

    virtual void OnPointerClick(Engine::UI::PointerEventData&) {}
    virtual void OnPointerDown(Engine::UI::PointerEventData&) {}
    virtual void OnBeginDrag(Engine::UI::PointerEventData&) {}
    virtual void OnDrag(Engine::UI::PointerEventData&) {}
    virtual void OnEndDrag(Engine::UI::PointerEventData&) {}

    // What a handle owned by this widget reports.
    virtual void _OnItemDrag(MRHandler&, Engine::UI::PointerEventData&) {}
    virtual void _OnItemDragBegin(MRHandler&) {}
    virtual void _OnItemDragEnd(MRHandler&) {}
    virtual void _OnItemDoubleClick(MRHandler&) {}
};

class MRHandler : public MRWidget {
public:
    static constexpr double kDoubleClick = 0.3; // seconds between the two clicks

    MRWidget* Container = nullptr;
    Engine::UI::Label* Label = nullptr;
    int Index = 0;
    std::shared_ptr<Data::PVector2> Data;

    void Activate(MRWidget* container, std::shared_ptr<Data::PVector2> point, int index);
    void SetIndex(int index);

    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;

private:
    double lastClickTime_ = -99;
};

class MRSlider : public Engine::Behaviour {
public:
    Engine::UI::Slider* Slider = nullptr;

    // Shows `initValue` without a change event, then runs `cb` once with it.
    void Activate(std::function<void(float)> cb, float initValue);
    void OnValueChanged(float t);
    // Binds the slider's change event to OnValueChanged (done once by the template).
    void Bind(Engine::UI::Slider* slider);

private:
    std::function<void(float)> onValueChanged_;
    float initValue_ = 0;
};

} // namespace Quorvel::UI
