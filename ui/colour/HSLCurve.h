#pragma once
// The hue curve on a circle: a point's angle is a hue (a fraction of a turn, counter-clockwise
// from the right) and its distance from the centre the amount at that hue (0.3 to 1 of the
// radius, 0.65 neutral). A closed curve through the points runs once around; without points it is
// the neutral circle. A click adds a point on the neutral radius, a double click deletes one, a
// handle drag moves it; each is one undo step.
#include "ui/colour/PointCurve.h"

#include <memory>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class RawImage;
}

namespace Quorvel::UI {

class HSLCurve : public PointCurve {
public:
    static constexpr float INNER = 0.3f;
    static constexpr float kNeutral = 0.65f;
    static constexpr size_t kMaxPoints = 9;
    static constexpr float kNearPoint = 0.08f; // of the width
    static constexpr float kHueRing = 0.88f;   // the radius inside which the hues are dimmed

    // The hues around the circle, so that a point's angle reads as its hue.
    Engine::UI::RawImage* Hues = nullptr;

    void Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data);
    void ResetCurve() override;
    void RefreshCurve(bool resize) override;
    void AddPoint(const std::shared_ptr<Data::PVector2>& pv);
    // One undoable add at the angle of a screen point; false when refused.
    bool AddPointAt(glm::vec2 screen);
    void DeletePoint(MRHandler& handle);

    std::shared_ptr<Data::PList> Points() const override;
    glm::vec4 LineColour() const override { return {1, 1, 1, 1}; }

    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void _OnItemDrag(MRHandler& handle, Engine::UI::PointerEventData& e) override;
    void _OnItemDoubleClick(MRHandler& handle) override;

protected:
    void beforeDragEnd() override { renumber(); }

private:
    void segment(size_t index, glm::vec2 w1, glm::vec2 w2);
    std::shared_ptr<Engine::Texture2D> hues_;
    // Every handle's index by the list's order.
    void renumber();
};

} // namespace Quorvel::UI
