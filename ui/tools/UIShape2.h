#pragma once
// The tools of second-generation shape layers, switched by the shape type: a centre marker
// (disc, rectangle, regular polygon), a handle per fixed point (line, triangle, quad), an editable
// polyline whose points carry colours, the path editor for polygons and pen paths, or the painter.
// Positions go through the shape's own view. Also the particle emitter's path tool.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/tools/CenterMarkerTool.h"
#include "ui/tools/UIHandler.h"
#include "ui/tools/UIViewTool.h"
#include "ui/props/ParamEdit.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {
class BaseParam;
class DataTransform;
class PList;
class PVector2;
} // namespace Quorvel::Data
namespace Quorvel::Shapes {
class ViewShape;
}

namespace Quorvel::UI {

// Screen positions of a Shape2 point through the prop's view and the point's transform.
class Shape2Frame {
public:
    static Shapes::ViewShape* ViewOf(const Data::NData* prop);
    static bool Place(const Data::NData* prop, Data::PVector2& point, glm::vec2& screen);
    static bool Write(const Data::NData* prop, Data::PVector2& point, glm::vec2 screen);
};

class UIShape2Center : public CenterMarkerTool {
public:
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;

private:
    void write() override;
};

class UIShape2Points : public UIViewTool {
public:
    void Initialize(std::vector<std::shared_ptr<Data::PVector2>> points);
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    const std::vector<UIHandler*>& Handlers() const { return handlers_; }

    void OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnEndDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);

private:
    std::shared_ptr<Data::PVector2> pointOf(const UIHandler& h) const;
    std::vector<std::shared_ptr<Data::PVector2>> points_;
    std::vector<UIHandler*> handlers_;
    bool dragged_ = false;
    ParamEdit edit_;
};

class UIShape2PolyPoints;

// A polyline point's handle: its release may delete the point (a quick second release).
class UIShape2PolylinHandler : public UIHandler {
public:
    static void Build(Engine::SceneObject& root);
    UIShape2PolyPoints* Poly = nullptr;
    void OnPointerUp(Engine::UI::PointerEventData& e) override;
};

class UIShape2PolyPoints : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr double kDoubleRelease = 0.3;

    void Initialize(std::shared_ptr<Data::PList> points, std::shared_ptr<Data::PList> colors);
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    const std::vector<UIHandler*>& Handlers() const { return handlers_; }
    // A handle let go: two releases within 0.3 s remove the second one's point.
    void Released(UIHandler& h, double clickTime);

    void OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnEndDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnPointerDown(Engine::UI::PointerEventData&) {}
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    void renumber();
    std::vector<std::shared_ptr<Data::BaseParam>> undoList() const;
    std::shared_ptr<Data::PList> points_, colors_;
    std::vector<UIHandler*> handlers_;
    bool dragged_ = false;
    double lastClickTime_ = 0.0;
    ParamEdit edit_;
};

class UIShape2 : public UIViewTool {
public:
    UIShape2Center* Center = nullptr;
    UIShape2Points* Points = nullptr;
    UIShape2PolyPoints* PolyPoints = nullptr;

    void Build();
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    void DeactivateEditor();

private:
    bool activated_ = false;
};

class UIParticulate : public UIViewTool {
public:
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

private:
    bool pathType() const;
    bool activated_ = false;
};

} // namespace Quorvel::UI
