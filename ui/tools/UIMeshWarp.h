#pragma once
// The mesh-warp grid on the preview: the cell edges as Bezier curves (straight along the top
// row and the right column), optionally the fine warped mesh, a handle per grid point and, for
// the selected point, its four tangent handles (each tangent and its mirror through the point).
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/tools/ToolLine.h"
#include "ui/tools/ToolPin.h"
#include "ui/tools/UIViewTool.h"
#include "ui/props/ParamEdit.h"

#include <array>
#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
}
namespace Quorvel::Data {
class DataMeshWarp;
class DataTransform;
class PGrid;
class PVector2;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIMeshWarp;
class UIGridPinHandler;

class UIGridPinCP : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    void Activate(std::shared_ptr<Data::PVector2> point, std::shared_ptr<Data::PVector2> cp, UIMeshWarp* view,
                  bool mirror, UIGridPinCP* opposite);
    void SetActive(bool flag);
    void Refresh();
    void RefreshLine();
    void SetData();
    void Deactivate();
    void DestroyLine();
    glm::vec2 Position();
    const std::shared_ptr<Data::PVector2>& CP() const { return cp_; }

    void OnPointerDown(Engine::UI::PointerEventData&) {}
    void OnPointerUp(Engine::UI::PointerEventData&) {}
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    std::shared_ptr<Data::PVector2> point_, cp_;
    UIMeshWarp* view_ = nullptr;
    bool mirror_ = false;
    UIGridPinCP* opposite_ = nullptr;
    ToolLine line_;
    ParamEdit edit_;
};

class UIGridPinHandler : public ToolPin {
public:
    static void Build(Engine::SceneObject& root);

    Engine::UI::Image* Circle = nullptr;
    Engine::UI::Image* Fill = nullptr;
    std::array<UIGridPinCP*, 4> CPs{};

    void Activate(int index, std::shared_ptr<Data::PVector2> point, UIMeshWarp* view);
    bool Selected() const;
    void Select(bool flag) override;
    void Refresh();
    void SetData() override;
    void Deactivate();
    int Index() const { return idx_; }

private:
    bool hasTool() const override { return view_ != nullptr; }
    void deselectAll() override;
    void dragStepped() override;
    void released(bool dragged) override;

    UIMeshWarp* view_ = nullptr;
    int idx_ = 0;
};

class UIMeshWarp : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr int LINE_SEGS = 20;

    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    // The prop's own calls: after a new grid or mesh, and after the mesh switch.
    void Reset();
    void ResetLines();
    void RefreshLines();

    glm::vec2 ToCanvas(glm::vec2 point) const;
    glm::vec2 ToPoint(glm::vec2 screen) const;
    void SelectHandler(UIGridPinHandler& handler, bool dragged);
    void DeselectAll();

    Data::DataMeshWarp* Warp() const;
    Data::PGrid* Grid() const;
    const std::vector<UIGridPinHandler*>& Handlers() const { return handlers_; }
    const std::vector<ToolLine>& BezierLines() const { return bezierLines_; }
    const std::vector<ToolLine>& EdgeLines() const { return edgeLines_; }
    const std::vector<ToolLine>& RowLines() const { return horiLines_; }
    const std::vector<ToolLine>& ColumnLines() const { return verticalLines_; }

    void OnPointerDown(Engine::UI::PointerEventData&) { dragged_ = false; }
    void OnPointerUp(Engine::UI::PointerEventData&) {}
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    void removeHandlers();
    void resetHandlers();
    void destroyLines();
    void drawCells();
    bool meshLines(bool create);

    std::vector<UIGridPinHandler*> handlers_;
    std::vector<ToolLine> verticalLines_, horiLines_, bezierLines_, edgeLines_;
    bool dragged_ = false;
};

} // namespace Quorvel::UI
