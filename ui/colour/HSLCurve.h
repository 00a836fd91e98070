#pragma once
// The hue curve on a circle: a point's angle is a hue (a fraction of a turn, counter-clockwise
// from the right) and its distance from the centre the amount at that hue (0.3 to 1 of the
// radius, 0.65 neutral). A closed curve through the points runs once around; without points it is
// the neutral circle. A click adds a point on the neutral radius, a double click deletes one, a
// handle drag moves it; each is one undo step.
#include "ui/colour/PointCurve.h"

namespace Quorvel::UI {

class HSLCurve : public PointCurve {
public:
    static constexpr float INNER = 0.3f;
    static constexpr float kNeutral = 0.65f;
    static constexpr size_t kMaxPoints = 9;
    static constexpr float kNearPoint = 0.08f; // of the width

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
    // Every handle's index by the list's order.
    void renumber();
};

} // namespace Quorvel::UI
