#pragma once
// A tone curve on a rectangle: one handle per point of a list of unit-square points (x the input
// level, y the output), drawn as a line of four-point curve segments that runs flat from the edges
// to the first and last points. A click on the line adds a point, a double click on a handle
// removes one, a handle drag moves it between its neighbours; each is one undo step. The RGB curve
// and the grading curves are its kinds.
#include "engine/scene/Handle.h"
#include "ui/colour/MRWidget.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class UiLineRenderer;
}
namespace Quorvel::Data {
class NData;
class PList;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIpropEditor;

class ToneCurve : public MRWidget {
public:
    static constexpr int LINE_SEGMENTS = 60;
    static constexpr size_t kMaxPoints = 19;
    static constexpr float kNearPoint = 0.1f; // of the width: a click closer to a point adds none

    std::vector<MRHandler*> PointList;

    void Activate(UIpropEditor* editor, std::shared_ptr<Data::NData> data);
    void ResetCurve();
    void RefreshCurve(bool resize);
    void SetActive(bool active);
    void Destroy();
    void AddPoint(const std::shared_ptr<Data::PVector2>& pv);
    // Sorts a list's points by x and names them "point0", "point1", ... in that order.
    static void ReorderPoints(Data::PList& points);

    // The world points of the drawn line.
    const std::vector<glm::vec2>& LinePoints() const { return linePoints_; }
    // The drawn line's height at a world x (the bottom edge before any line is drawn).
    float LineYAt(float x) const;
    // One undoable add at a world x on the line; false when refused.
    bool AddPointAt(float x);
    // One undoable delete of a handle's point; false when the curve keeps its points.
    bool DeletePoint(MRHandler& handle);

    virtual std::shared_ptr<Data::PList> Points() const = 0;
    virtual glm::vec4 LineColour() const = 0;
    virtual glm::vec4 HandleColour() const { return LineColour(); }
    virtual float Hardness() const { return 3.0f; }
    // A double click deletes a point only while the curve has more points than this.
    virtual size_t MinPoints() const { return 2; }

    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void _OnItemDragBegin(MRHandler& handle) override;
    void _OnItemDrag(MRHandler& handle, Engine::UI::PointerEventData& e) override;
    void _OnItemDragEnd(MRHandler& handle) override;
    void _OnItemDoubleClick(MRHandler& handle) override;

protected:
    virtual void OnActivated() {}
    // After a handle's drag step has set its point.
    virtual void AfterDragStep();
    // After an add or delete has changed the list.
    void AfterListEdit();

    UIpropEditor* editor_ = nullptr;
    std::shared_ptr<Data::NData> data_;

private:
    MRHandler* makeHandle();
    bool handlesMatchData() const;

    Engine::Handle<Engine::SceneObject> lineObject_;
    Engine::UI::UiLineRenderer* line_ = nullptr;
    std::vector<glm::vec2> linePoints_;
    bool active_ = true;
};

} // namespace Quorvel::UI
