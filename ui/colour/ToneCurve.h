#pragma once
// A tone curve on a rectangle: one handle per point of a list of unit-square points (x the input
// level, y the output), drawn as a line of four-point curve segments that runs flat from the edges
// to the first and last points. A click on the line adds a point, a double click on a handle
// removes one, a handle drag moves it between its neighbours; each is one undo step. The RGB curve
// and the grading curves are its kinds.
#include "ui/colour/PointCurve.h"

namespace Quorvel::UI {

class ToneCurve : public PointCurve {
public:
    static constexpr size_t kMaxPoints = 19;
    static constexpr float kNearPoint = 0.1f; // of the width: a click closer to a point adds none

    void Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data);
    void ResetCurve() override;
    void RefreshCurve(bool resize) override;
    void SetActive(bool active);
    void AddPoint(const std::shared_ptr<Data::PVector2>& pv);

    // The drawn line's height at a world x (the bottom edge before any line is drawn).
    float LineYAt(float x) const;
    // One undoable add at a world x on the line; false when refused.
    bool AddPointAt(float x);
    // One undoable delete of a handle's point; false when the curve keeps its points.
    bool DeletePoint(MRHandler& handle);

    virtual float Hardness() const { return 3.0f; }
    // A double click deletes a point only while the curve has more points than this.
    virtual size_t MinPoints() const { return 2; }

    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void _OnItemDrag(MRHandler& handle, Engine::UI::PointerEventData& e) override;
    void _OnItemDoubleClick(MRHandler& handle) override;
};

} // namespace Quorvel::UI
