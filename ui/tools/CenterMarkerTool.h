#pragma once
// A canvas tool whose one marker is a point of its prop: a tap anywhere on the preview puts the
// point there and a drag moves it, each one undo step, the magnifier at the marker while it
// moves. A two-finger gesture pans the view instead.
#include "engine/ui/EventHandlers.h"
#include "ui/props/ParamEdit.h"
#include "ui/tools/UIViewTool.h"

#include <memory>

namespace Quorvel::Data {
class PVector2;
}

namespace Quorvel::UI {

class UIHandler;

class CenterMarkerTool : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    void Deactivate() override;

    UIHandler* Marker() const { return handler_; }

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

protected:
    // A marker from the pool in place of the one shown, with no gesture under way.
    void takeMarker();
    // Writes the marker's screen place into the point.
    virtual void write() = 0;

    std::shared_ptr<Data::PVector2> center_;
    UIHandler* handler_ = nullptr;

private:
    bool dragged_ = false;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
