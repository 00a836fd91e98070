#pragma once
// The point viewers of the asset effects: a centre marker placed by tapping or dragging anywhere
// on the preview, an angle set with a handle on a circle about the view's centre, a start and an
// end point each with its own handle, and the four free corners of a perspective transform.
#include "ui/tools/CenterMarkerTool.h"
#include "ui/tools/ToolLine.h"
#include "ui/tools/UIHandler.h"
#include "ui/tools/UIViewTool.h"
#include "ui/props/ParamEdit.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {
class DataTransform;
class PFloat;
class PVector2;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UICenterViewer : public CenterMarkerTool {
public:
    void SetData(std::shared_ptr<Data::PVector2> center) { center_ = std::move(center); }
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;

private:
    void write() override;

    Data::DataTransform* transform_ = nullptr;
};

class UIRotViewer : public UIViewTool {
public:
    void SetData(std::shared_ptr<Data::PFloat> rot) { rot_ = std::move(rot); }
    float Radius() const;
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

    UIHandler* Handle() const { return handler_; }

    void OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnEndDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);

private:
    std::shared_ptr<Data::PFloat> rot_;
    Data::DataTransform* transform_ = nullptr;
    UIHandler* handler_ = nullptr;
    bool dragged_ = false;
    ToolLine line_;
    ParamEdit edit_;
};

class UIStartEndViewer : public UIViewTool {
public:
    void SetData(std::shared_ptr<Data::PVector2> start, std::shared_ptr<Data::PVector2> end) {
        start_ = std::move(start);
        end_ = std::move(end);
    }
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

    UIHandler* StartHandle() const { return startHandler_; }
    UIHandler* EndHandle() const { return endHandler_; }

    void OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnEndDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);

private:
    void releaseHandles();

    std::shared_ptr<Data::PVector2> start_, end_;
    Data::DataTransform* transform_ = nullptr;
    UIHandler* startHandler_ = nullptr;
    UIHandler* endHandler_ = nullptr;
    ParamEdit edit_;
};

// One corner of the screen-point viewer: it drags itself and writes its own point.
class UIScreenHandler : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static void Build(Engine::SceneObject& root);

    void Activate(std::shared_ptr<Data::PVector2> point);
    void Refresh();
    void SetData();
    void Deactivate();
    void SetScale(float scale, float min);
    const std::shared_ptr<Data::PVector2>& Point() const { return point_; }

    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    std::shared_ptr<Data::PVector2> point_;
    Data::DataTransform* transform_ = nullptr;
    ParamEdit edit_;
};

class UIScreenPointViewer : public UIViewTool {
public:
    void SetScreenPoints(std::vector<std::shared_ptr<Data::PVector2>> points) { scPoints_ = std::move(points); }
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    const std::vector<UIScreenHandler*>& Handlers() const { return handlers_; }

private:
    void releaseHandles();

    std::vector<UIScreenHandler*> handlers_;
    std::vector<std::shared_ptr<Data::PVector2>> scPoints_;
};

} // namespace Quorvel::UI
