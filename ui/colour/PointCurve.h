#pragma once
// What the colour panels' point curves share: the handles of a list of 2D points, the line drawn
// through them, one undo step per handle drag (the point's parameter row lit meanwhile), and a drag
// that starts off the handles handed to the property list so that the panel scrolls.
#include "engine/scene/Handle.h"
#include "ui/colour/MRWidget.h"
#include "ui/props/ParamEdit.h"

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

class PointCurve : public MRWidget {
public:
    static constexpr int LINE_SEGMENTS = 60;
    static constexpr int kLinePoints = LINE_SEGMENTS + 1;

    std::vector<MRHandler*> PointList;

    virtual std::shared_ptr<Data::PList> Points() const = 0;
    virtual glm::vec4 LineColour() const = 0;
    virtual glm::vec4 HandleColour() const { return LineColour(); }
    virtual void ResetCurve() = 0;
    virtual void RefreshCurve(bool resize) = 0;

    void Destroy();
    // Sorts a list's points by x and names them "point0", "point1", ... in that order.
    static void ReorderPoints(Data::PList& points);
    // The world points of the drawn line.
    const std::vector<glm::vec2>& LinePoints() const { return linePoints_; }

    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void _OnItemDragBegin(MRHandler& handle) override;
    void _OnItemDragEnd(MRHandler& handle) override;

protected:
    // Stores the panel and the prop and makes the line when there is none.
    void bind(UIpropEditor* editor, std::shared_ptr<Data::NData> data);
    bool hasLine() const { return lineObject_.Get() != nullptr; }
    // A handle for a point, shown at `screen`.
    MRHandler* addHandle(const std::shared_ptr<Data::PVector2>& pv, glm::vec2 screen);
    void destroyHandles();
    // One undoable removal of a point from the list, the curve then drawn again.
    void removePoint(const std::shared_ptr<Data::PList>& points, const std::shared_ptr<Data::PVector2>& point);
    // False once the list's points are no longer those of the handles (an undo, a load).
    bool handlesMatchData() const;
    // Shows `linePoints_`.
    void drawLine();
    // A handle's drag step: the handle shown at `screen`, its point set to `value` in the open
    // edit, then the row's texts (so the curve) and the canvas tools refreshed.
    void dragStep(MRHandler& handle, glm::vec2 screen, glm::vec2 value);
    virtual void beforeDragEnd() {}
    // After an add or delete: the panels are shown again from the data.
    static void afterListEdit();

    UIpropEditor* editor_ = nullptr;
    std::shared_ptr<Data::NData> data_;
    std::vector<glm::vec2> linePoints_;
    bool shown_ = true;
    Engine::UI::UiLineRenderer* line_ = nullptr; // while hasLine()

private:
    Engine::Handle<Engine::SceneObject> lineObject_;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
