#pragma once
// The flow and liquify brushes: strokes paint displacement into the prop's flow canvas, each
// stroke (or tap) one undo step. A circle of the brush's size follows the pointer and stays where
// it was last; the eraser and the show-canvas switches are the prop's own saved parameters.
#include "ui/tools/ToolLine.h"
#include "ui/tools/UIBrushTool.h"

namespace Quorvel::Data {
class DataPainter;
}

namespace Quorvel::UI {

class UIPainterFlow : public UIBrushTool {
public:
    static constexpr int kCirclePoints = 31;

    Engine::UI::Label* Tip = nullptr;
    UIIcon* IconEraser = nullptr;
    UIIcon* IconDebug = nullptr;
    Engine::UI::Label* EraserText = nullptr;
    Engine::UI::Label* ShowBrushText = nullptr;

    void Build();
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    void SetData(Data::DataPainter* painter) { painter_ = painter; }
    Data::DataPainter* Painter() const { return painter_; }

    void OnClickEraser();
    void OnClickDebug();
    void RefreshIcon();
    void RefreshTip();
    void RefreshCircle();
    // "_brush/_size" at the layer's current time.
    float BrushSize() const;
    // The circle's radius in the layer's own pixels (screen pixels at scale 1 and no zoom).
    float CircleRadius() const;
    const ToolLine& Circle() const { return circle_; }
    // A mouse hovering over the picture carries the circle too, so the brush shows where it lands.
    void Update() override;
    glm::vec2 LastPoint() const { return lastPoint_; }

protected:
    void BeginStroke(float time, glm::vec2 p) override;
    void PaintStroke(glm::vec2 p, bool dragging) override;
    void EndStroke() override;
    void OnPointerAt(glm::vec2 screen) override;
    void AfterDraggedStroke() override { RefreshTip(); }

private:
    bool Switch(const char* key) const;
    void Flip(const char* key);

    Data::DataPainter* painter_ = nullptr; // held through data_
    ToolLine circle_;
    glm::vec2 lastPoint_{0.0f};
};

} // namespace Quorvel::UI
