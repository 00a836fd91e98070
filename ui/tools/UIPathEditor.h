#pragma once
// The path editor over the preview: one handle per point, the segments between them, tangent
// handles of curved points and, for a polygon without a view of its own, a centre handle. Taps
// and drags on the canvas append or insert points (an insert splits the segment exactly), a tap
// on the first point closes an open path, a rubber band selects, and the menu sets handle types,
// keys the path, deletes points or replaces the path by a square or circle. Vector mode (a
// vector view given) edits a Bezier path; polygon mode a plain point list. The owning tools
// configure and switch it.
#include "engine/scene/Handle.h"
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/tools/ToolLine.h"
#include "ui/tools/UIHandler.h"
#include "ui/props/ParamEdit.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class Button;
class EventSystem;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class BaseParam;
class DataTracking;
class DataTransform;
class NData;
class PBool;
class PEnum;
class PFloat;
class PList;
class PPath;
class PVector2;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Node;
}
namespace Quorvel::Shapes {
class ViewShape;
class ViewVectorGraphics;
} // namespace Quorvel::Shapes

namespace Quorvel::UI {

class UIPathHandler;
class UIPropItem;
class UIParamItem;
class UIViewContainer;

class UIPathEditor : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr int kMaxPolygonPoints = 20;
    static constexpr double kDoubleTap = 0.5;
    // Menu codes of OnClickHandleMenu.
    static constexpr int kMakeCircle = -2, kMakeSquare = -1, kDelete = 0, kAddKey = 1, kTypeBase = 2;

    struct Setup {
        std::shared_ptr<Data::NData> data;
        Shapes::ViewVectorGraphics* vectorGraphics = nullptr;
        UIPropItem* prop = nullptr;
        std::shared_ptr<Logic::Node> node;
        std::shared_ptr<Data::PPath> path;
        std::shared_ptr<Data::PList> points, p1s, p2s, vps;
        std::shared_ptr<Data::PBool> pathClosed;
        std::shared_ptr<Data::PEnum> fillType;
        Data::DataTracking* trackingData = nullptr;
        std::shared_ptr<Data::PVector2> center;
        std::shared_ptr<Data::PFloat> rotation, scale;
        Shapes::ViewShape* view = nullptr;
        // Editing `path` of `data`: its point lists, closing switch and own placement, drawn in
        // `vectorGraphics` (the spare vector view when none).
        static Setup OnPath(const std::shared_ptr<Data::NData>& data, UIPropItem* prop,
                            const std::shared_ptr<Logic::Node>& node, const std::shared_ptr<Data::PPath>& path,
                            Shapes::ViewVectorGraphics* vectorGraphics = nullptr);
    };

    UIViewContainer* Region = nullptr;
    Engine::SceneObject* HandleMenu = nullptr;
    Engine::UI::Button* MenuLinear = nullptr;
    Engine::UI::Button* MenuBezier = nullptr;
    Engine::UI::Button* MenuAutoBezier = nullptr;
    Engine::UI::Button* MenuKeyFrame = nullptr;
    Engine::UI::Button* MenuDelete = nullptr;
    Engine::UI::Button* MenuMakeCircle = nullptr;
    Engine::UI::Button* MenuMakeSquare = nullptr;
    Engine::UI::Label* Tip = nullptr;

    // Builds the menu and the tip (once, by the view region).
    void Build();

    void Activate(const Setup& setup);
    void Refresh();
    void Deactivate();
    bool IsOn() const;
    void OnClickHandleMenu(int item);

    bool VectorMode() const { return s_.vectorGraphics != nullptr; }
    bool IsPolygonDeform() const;
    bool Closed() const;
    const Setup& Data() const { return s_; }
    const std::vector<UIPathHandler*>& Handlers() const { return handlers_; }
    const std::vector<ToolLine>& Lines() const { return lines_; }
    UIHandler* CenterHandler() const { return centerHandler_; }

    // Screen positions of path values and back (the modes' frames, through the layer's transform).
    glm::vec2 PointToScreen(glm::vec2 p);
    glm::vec2 TangentToScreen(glm::vec2 p, glm::vec2 q);
    glm::vec2 ScreenToPoint(glm::vec2 screen);
    // A point's screen position (through the shape view when there is one).
    glm::vec2 PointScreenOf(Data::PVector2& point);
    // With a shape view, writes `point` from a screen position through it; false without one.
    bool WritePointFromView(Data::PVector2& point, glm::vec2 screen);
    // The segment under a screen point and where along it (k / 60 of its drawn points); -1, -1.
    int CheckClickOnLine(glm::vec2 pos, float& t);

    void Select(UIPathHandler& handler, bool dragging);
    void DeselectAll();
    void Draw();
    // Re-shows the editor's panels (which activates the owning tool again).
    void ResetPanels();
    void DeletePoint(UIPathHandler& handler);
    void ClosePath();
    void BeginMoveSelection();
    void MoveSelection(glm::vec2 delta);
    void EndMoveSelection();
    void BeginTangentDrag();
    void ActivateMenu(bool selection);
    void UpdateTip();
    // Every point and tangent parameter of the path (the undo list of moves and tangent drags).
    std::vector<std::shared_ptr<Data::BaseParam>> AllPathParams() const;
    void ExpandListRow();
    UIParamItem* RowOf(const std::shared_ptr<Data::BaseParam>& p) const;
    Data::DataTransform* Mapping() const { return transform_; }

    void OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnEndDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    void clear();
    void addKeys();
    void removeKeys();
    void rebuildLines();
    void addVectorPoint(glm::vec2 pos, int index, float t);
    void addPolygonPoint(glm::vec2 pos, int index);
    void renumber();
    void selectInBox(glm::vec2 a, glm::vec2 b);
    void placeCenter();
    static bool tracking();
    glm::vec2 normalisedOfWorld(glm::vec2 w) const;
    glm::vec2 worldOfNormalised(glm::vec2 n) const;

    Setup s_;
    Data::DataTransform* transform_ = nullptr;
    std::vector<UIPathHandler*> handlers_;
    std::vector<ToolLine> lines_;
    UIParamItem* listUI_ = nullptr;
    UIHandler* centerHandler_ = nullptr;
    glm::vec2 startDragPos_{0.0f}, clickedPos_{0.0f};
    bool dragged_ = false, zooming_ = false;
    int clickedLine_ = -1;
    float clickedLineT_ = -1.0f;
    int addedIndex_ = -1;
    // Delete and Backspace remove the selected points while the editor is on.
    Engine::Handle<Engine::UI::EventSystem> keys_;
    std::vector<int> keyIds_;

public:
    // The edit that the drags of its handles step, one undo step each.
    ParamEdit& HandleEdit() { return edit_; }

private:
    ParamEdit edit_;
};

} // namespace Quorvel::UI
