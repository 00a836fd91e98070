#pragma once
// A pin a canvas tool shows on one point of its prop (the mesh warp's grid points, the puppet's
// pins): a drag moves the point as one undoable edit with the magnifier at the pin, and a
// release tells the tool whether it ended a drag or a tap (a tap's time is kept for the tool's
// double tap).
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/props/ParamEdit.h"

#include <glm/vec2.hpp>

#include <memory>

namespace Quorvel::Data {
class PVector2;
}

namespace Quorvel::UI {

class ToolPin : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;

    double LastClickedTime = -99.0;

    virtual void Select(bool flag) = 0;
    // Writes the pin's screen place into its point.
    virtual void SetData() = 0;
    // Local scale clamp(scale, min, 1) on every axis.
    void SetScale(float scale, float min);
    glm::vec2 Position();
    const std::shared_ptr<Data::PVector2>& Point() const { return point_; }

    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

protected:
    // Shows the pin on `point`, with no press under way.
    void activatePin(std::shared_ptr<Data::PVector2> point);
    // The pin belongs to a tool.
    virtual bool hasTool() const = 0;
    // The tool's selection is cleared before a drag selects this pin.
    virtual void deselectAll() = 0;
    // After each step of a drag.
    virtual void dragStepped() {}
    // A release on the pin: `dragged` when it ended a drag.
    virtual void released(bool dragged) = 0;

    std::shared_ptr<Data::PVector2> point_;

private:
    bool dragged_ = false;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
