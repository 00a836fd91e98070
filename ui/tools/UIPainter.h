#pragma once
// The frame painter: strokes paint into a paint canvas frame by frame, each stroke (or tap) one
// undo step. The canvas is the row's own paint prop, or the one a painted shape hands over with
// SetData. The eraser is the tool's own switch and is off again at every activation.
#include "ui/tools/UIBrushTool.h"

namespace Quorvel::Data {
class DataPaint;
}

namespace Quorvel::UI {

class UIViewContainer;

class UIPainter : public UIBrushTool {
public:
    UIIcon* IconEraser = nullptr;
    Engine::UI::Label* EraserText = nullptr; // shown: the strokes erase

    void Build();
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void SetData(Data::DataPaint* paint) { paintData_ = paint; }
    Data::DataPaint* PaintData() const { return paintData_; }
    void OnClickEraser();
    bool Erasing() const;

    // The region's painter switched on for a painted shape's row, painting into the shape's canvas.
    // The paint canvas of a shape or mask prop's painted type, or none.
    static Data::DataPaint* PaintOf(const Data::NData* shape);
    static void OpenForShape(UIViewContainer* region, const NodePtr& node, const PropPtr& data, UIPropItem* prop,
                             Data::DataPaint* paint);

protected:
    void BeginStroke(float time, glm::vec2 p) override;
    void PaintStroke(glm::vec2 p, bool dragging) override;
    void EndStroke() override;

private:
    // The shape or paint prop `paintData_` belongs to keeps it alive (held in data_).
    Data::DataPaint* paintData_ = nullptr;
};

} // namespace Quorvel::UI
