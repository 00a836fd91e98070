#pragma once
// A control point of the face-reshape panel: placed at its rest place on the schematic face plus
// a tenth of the face rectangle per unit of the point's offset, with a reference circle and a
// brush-size circle around it. A drag moves the offset (one undo step), a double tap resets it, a
// press selects it and shows the brush-size slider.
#include "engine/scene/Handle.h"
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/props/ParamEdit.h"

#include <memory>

namespace Engine::UI {
class Label;
class UiLineRenderer;
} // namespace Engine::UI
namespace Quorvel::Data {
class NData;
class PVector3;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class FaceDIYContour;

class FaceDIYHandler : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr float kReach = 0.1f;     // of the face rectangle per unit of offset
    static constexpr double kDoubleTap = 0.5; // seconds between the releases
    static constexpr int kCircleSegments = 30;

    Engine::UI::Label* Text = nullptr;
    int Index = 0;
    std::shared_ptr<Data::PVector3> Point;
    glm::vec2 OriPos{0.0f}; // the rest place in face-rectangle units

    void Activate(FaceDIYContour* owner, const std::shared_ptr<Data::NData>& data);
    void Refresh();
    void Select(bool flag);
    void DestroyCircles();
    // The handle's place in face-rectangle units for the point's offset now.
    glm::vec2 Place() const;

    // The brush-size slider's value for a size factor and back.
    static float SliderOf(float z);
    static float SizeOf(float t);

    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    void drawCircles();

    FaceDIYContour* owner_ = nullptr;
    bool oriKnown_ = false, dragged_ = false, selected_ = false;
    double lastRelease_ = -1;
    Engine::Handle<Engine::SceneObject> circleOri_, circle_;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
