/*
 * Paints frame-by-frame strokes into a DataPaint canvas, passing the eraser's state along as each
 * stroke begins. Activation picks the canvas from the row's prop; for a painted shape,
 * OpenForShape activates the tool on the shape's row and then hands over the shape's canvas.
 * Without a canvas the stroke methods do nothing.
 */
#include "ui/tools/UIPainter.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"
#include "props/shapes/IShapeDrawable.h"
#include "ui/viewport/UIViewContainer.h"
#include "vision/paint/DataPaint.h"

namespace Quorvel::UI {

void UIPainter::Build() {
    IconEraser = SwitchButton(0, "IconEraser", "SVG/brush", "_painter_erasing", &EraserText,
                              [this] { OnClickEraser(); });
}

void UIPainter::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    // The panels re-show after every edit and switch the tool off and on again: that keeps the
    // eraser as it was, so it stays on from stroke to stroke.
    const bool fresh = !ReShowing(node, data);
    // ReShowing is asked before this call, since here the tool takes on the new row.
    UIBrushTool::Activate(node, data, prop);
    if (fresh) ShowSwitch(IconEraser, EraserText, false);
    if (auto* paint = dynamic_cast<Data::DataPaint*>(data.get())) paintData_ = paint;
    else paintData_ = nullptr;
}

Data::DataPaint* UIPainter::PaintOf(const Data::NData* shape) {
    auto* drawable = dynamic_cast<const Shapes::IShapeDrawable*>(shape);
    return drawable ? drawable->GetPaintData() : nullptr;
}

void UIPainter::OpenForShape(UIViewContainer* region, const NodePtr& node, const PropPtr& data, UIPropItem* prop,
                             Data::DataPaint* paint) {
    auto* painter = region ? dynamic_cast<UIPainter*>(region->PaintTool) : nullptr;
    if (!painter) return;
    // Activate clears the canvas when the row's prop is no DataPaint, so SetData has to follow it.
    painter->Activate(node, data, prop);
    painter->SetData(paint);
}

// The label's visibility is the eraser's state; there is no separate flag that could drift from
// it.
bool UIPainter::Erasing() const { return EraserText && EraserText->Owner()->ActiveSelf(); }

void UIPainter::OnClickEraser() { ShowSwitch(IconEraser, EraserText, !Erasing()); }

void UIPainter::BeginStroke(float time, glm::vec2 p) {
    if (paintData_) paintData_->BeginPaint(time, p.x, p.y, Erasing());
}

void UIPainter::PaintStroke(glm::vec2 p, bool dragging) {
    if (paintData_) paintData_->Paint(p.x, p.y, dragging);
}

void UIPainter::EndStroke() {
    if (paintData_) paintData_->EndPaint();
}

} // namespace Quorvel::UI
