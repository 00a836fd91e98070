#pragma once
// The 2D transform gizmo of a layer: the layer's box as four dashed lines, the motion path of an
// animated position, four edge handles that stretch one axis, a corner handle that scales both
// keeping their ratio, a rotation handle and a pivot handle; a drag anywhere else moves the layer.
// Every drag computes against a copy of the transform taken when it began.
#include "ui/tools/ToolLine.h"
#include "ui/tools/UIHandler.h"
#include "ui/tools/UIViewTool.h"
#include "ui/props/ParamEdit.h"

#include <array>
#include <memory>
#include <vector>

namespace Quorvel::Data {
class BaseParam;
class DataTransform;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UITransform : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    UIHandler* RotHandler = nullptr;
    UIHandler* PivotHandler = nullptr;
    UIHandler* ScaleTopHandler = nullptr;
    UIHandler* ScaleBottomHandler = nullptr;
    UIHandler* ScaleLeftHandler = nullptr;
    UIHandler* ScaleRightHandler = nullptr;
    UIHandler* ScaleSyncHandler = nullptr;
    std::shared_ptr<Data::DataTransform> Data;

    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

    const std::array<ToolLine, 4>& DashLines() const { return dashLines_; }
    const std::vector<ToolLine>& PathLines() const { return pathLines_; }
    // The transform's row in the editor's property list (looked up once per activation).
    UIPropItem* PropUI();

    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData&) {}
    void OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnEndDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    void createHandles();
    void recreateOutline();
    void refreshPath();
    void initStart(glm::vec2 p);
    void moveStep(glm::vec2 p);
    void scaleStep(UIHandler& h, glm::vec2 p);
    void pivotStep(glm::vec2 p);
    void highlight(const char* key, bool on, bool recenter);
    std::shared_ptr<Data::BaseParam> param(const char* key) const;
    std::vector<UIHandler*> handles() const;

    std::array<ToolLine, 4> dashLines_;
    std::vector<ToolLine> pathLines_;
    std::shared_ptr<Data::DataTransform> dataClone_;
    glm::vec2 startPosForOffset_{0.0f}, startPosForRot_{0.0f};
    UIPropItem* propUI_ = nullptr;
    bool propLooked_ = false;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
