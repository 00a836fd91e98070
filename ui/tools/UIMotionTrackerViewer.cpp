/*
 * Shows a tracker's path as a green line and hands its region to a suitable editor: the path
 * editor for pen shapes, the mini shape for others. Build comes first, since it creates the mini
 * shape and borrows the path editor from Region. Activate passes the tracker's record to the
 * chosen editor, and Refresh redraws the line before updating that editor and the bound viewer.
 */
#include "ui/tools/UIMotionTrackerViewer.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/UIBoundViewer.h"
#include "ui/tools/UIMiniShape.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UIShape.h"
#include "vision/tracking/DataTracker.h"

namespace Quorvel::UI {

// Region must be set beforehand: it is handed to the mini shape and supplies the path editor.
// Without it, pen shapes get no editor.
void UIMotionTrackerViewer::Build() {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("MiniShape", Owner());
    Engine::UI::RectOf(o)->StretchToParent();
    MiniShape = o->AddComponent<UIMiniShape>();
    MiniShape->Region = Region;
    o->SetActive(false);
    PathEditor = Region ? Region->PathEditor : nullptr;
}

// Matches any shape type containing the text, whereas Activate compares the rectangle's name
// exactly and treats the remaining types as circles.
bool UIMotionTrackerViewer::penTool() const {
    return data_ && UIShape::ShapeType(*data_).find("_PenTool") != std::string::npos;
}

void UIMotionTrackerViewer::switchEditorsOff() {
    if (PathEditor) PathEditor->Deactivate();
    if (MiniShape) MiniShape->Deactivate();
}

void UIMotionTrackerViewer::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    line_.Destroy();
    Show(true);
    // Data of another kind leaves this null: the tool is shown with both editors off, and Refresh
    // does nothing.
    dmt_ = dynamic_cast<Data::DataTracker*>(data.get());
    transform_ = ToolSpace::TransformFor(node.get(), data.get());
    center_ = data ? data->Get<Data::PVector2>("_shape_center") : nullptr;
    // Both go off before one is chosen, so changing from a rectangle to a pen shape does not leave
    // two editors on.
    switchEditorsOff();
    if (!dmt_) return;
    Data::DataTracking* record = dmt_->TrackingData.get();
    if (penTool()) {
        auto path = data->Get<Data::PPath>("_shape_path");
        if (PathEditor && path) {
            auto s = UIPathEditor::Setup::OnPath(data, prop, node, path, dmt_->GetVectorGraphics());
            s.fillType = data->Get<Data::PEnum>("_vector_fill_type");
            s.trackingData = record;
            // The tracker's own centre and rotation only fill gaps; values already supplied by
            // OnPath are kept.
            if (!s.center) s.center = center_;
            if (!s.rotation) s.rotation = data->Get<Data::PFloat>("_shape_rotation");
            PathEditor->Activate(s);
        }
    } else if (MiniShape) {
        const auto type = UIShape::ShapeType(*data) == "_Rectangle" ? UIMiniShape::EType::Rect
                                                                    : UIMiniShape::EType::Circle;
        // Must precede the mini shape's Activate, which picks its outline from the stored type.
        MiniShape->SetData(type, center_, data->Get<Data::PVector2>("_shape_size"),
                           data->Get<Data::PFloat>("_shape_rotation"), record);
        MiniShape->Activate(node, data, prop);
    }
    Refresh();
}

void UIMotionTrackerViewer::Refresh() {
    if (!dmt_ || !IsOn()) return;
    updatePath();
    if (!InMINI() && prop_) prop_->RefreshEditor();
    if (penTool()) {
        if (PathEditor && PathEditor->IsOn()) PathEditor->Refresh();
    } else if (MiniShape && MiniShape->IsOn()) {
        MiniShape->Refresh();
    }
    if (Region && Region->BoundViewer && Region->BoundViewer->IsOn()) Region->BoundViewer->Refresh();
}

void UIMotionTrackerViewer::Deactivate() {
    // The path editor may serve another tool by now.
    if (!IsOn()) return;
    Show(false);
    switchEditorsOff();
    line_.Destroy();
    // Makes later Refresh calls return early, and updatePath relies on that test because it uses
    // dmt_ unchecked.
    dmt_ = nullptr;
}

glm::vec2 UIMotionTrackerViewer::ToWorld(glm::vec2 p) const { return ToolSpace::ToScreen(transform_, p); }

glm::vec2 UIMotionTrackerViewer::ToLocal(glm::vec2 s) const { return ToolSpace::ToValue(transform_, s); }

void UIMotionTrackerViewer::updatePath() {
    // Points are converted to screen positions on each call, so a changed view needs another
    // Refresh to move the line.
    std::vector<glm::vec2> points = dmt_->GetPath();
    for (glm::vec2& p : points) p = ToWorld(p);
    // A line keeps its old points when given fewer than two: an untracked region's path is its
    // start centre alone.
    if (points.size() == 1) points.push_back(points.front());
    // Created on first use and then reused; Activate and Deactivate destroy it, so each activation
    // starts with a new line.
    if (!line_.Exists())
        line_ = ToolLine::Create({"motion_tracker_line", Config::Instance().LINE_WIDTH(), glm::vec4(0, 1, 0, 1)},
                                 Owner());
    line_.SetColor(glm::vec4(0, 1, 0, 1));
    line_.SetPoints(points);
}

} // namespace Quorvel::UI
