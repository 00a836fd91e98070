#pragma once
// The motion tracker's canvas tool: the tracked region's shape, edited by the path editor (pen-tool
// regions) or by the rectangle and ellipse tool, and the tracked path as a green line from the
// region's start centre through every recorded motion. The tracker refreshes it after every frame,
// and it refreshes the row's panel in turn.
#include "ui/tools/ToolLine.h"
#include "ui/tools/UIViewTool.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {
class DataTracker;
class DataTransform;
class PVector2;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIMiniShape;
class UIPathEditor;

class UIMotionTrackerViewer : public UIViewTool {
public:
    UIPathEditor* PathEditor = nullptr; // the region's
    UIMiniShape* MiniShape = nullptr;   // its own

    // Makes the own rectangle and ellipse tool (once, by the view region).
    void Build();
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

    // A normalised point of the layer on screen, and back.
    glm::vec2 ToWorld(glm::vec2 p) const;
    glm::vec2 ToLocal(glm::vec2 s) const;
    const ToolLine& Line() const { return line_; }

private:
    void switchEditorsOff();
    void updatePath();
    bool penTool() const;

    Data::DataTracker* dmt_ = nullptr;
    Data::DataTransform* transform_ = nullptr;
    std::shared_ptr<Data::PVector2> center_;
    ToolLine line_;
};

} // namespace Quorvel::UI
