#pragma once
// The mesh-warp grid on the preview: the cell edges as Bezier curves (straight along the top
// row and the right column), optionally the fine warped mesh, a handle per grid point and, for
// the selected point, its four tangent handles (each tangent and its mirror through the point).
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/tools/ToolLine.h"
#include "ui/tools/UIViewTool.h"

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

class UIGridPinCP : public Widget,
                    public Engine::UI::IPointerDownHandler,
                    public Engine::UI::IPointerUpHandler,
                    public Engine::UI::IBeginDragHandler,
                    public Engine::UI::IDragHandler,
                    public Engine::UI::IEndDragHandler {
public:
    void Activate(std::shared_ptr<Data::PVector2> point, std::shared_ptr<Data::PVector2> cp, UIMeshWarp* view,
                  bool mirror, UIGridPinCP* opposite);
    void SetActive(bool flag);
    void Refresh();
    void RefreshLine();
    void SetData();
    void Deactivate();
    void DestroyLine();
    glm::vec2 Position();
    const std::shared_ptr<Data::PVector2>& CP() const { return _cp; }

    void OnPointerDown(Engine::UI::PointerEventData&) override {}
    void OnPointerUp(Engine::UI::PointerEventData&) override {}
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;

private:
    std::shared_ptr<Data::PVector2> _point, _cp;
    UIMeshWarp* _view = nullptr;
    bool _mirror = false;
    UIGridPinCP* _opposite = nullptr;
    ToolLine _line;
};

class UIGridPinHandler : public Widget,
                         public Engine::UI::IPointerDownHandler,
                         public Engine::UI::IPointerUpHandler,
                         public Engine::UI::IBeginDragHandler,
                         public Engine::UI::IDragHandler,
                         public Engine::UI::IEndDragHandler {
public:
    static void Build(Engine::SceneObject& root);

    Engine::UI::Image* Circle = nullptr;
    Engine::UI::Image* Fill = nullptr;
    std::array<UIGridPinCP*, 4> CPs{};
    double LastClickedTime = -99.0;

    void Activate(int index, std::shared_ptr<Data::PVector2> point, UIMeshWarp* view);
    bool Selected() const;
    void Select(bool flag);
    void Refresh();
    void SetData();
    void Deactivate();
    void SetScale(float scale, float min);
    glm::vec2 Position();
    int Index() const { return _idx; }

    void OnPointerDown(Engine::UI::PointerEventData& e) override;
    void OnPointerUp(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;

private:
    std::shared_ptr<Data::PVector2> _point;
    UIMeshWarp* _view = nullptr;
    int _idx = 0;
    bool _dragged = false;
};

class UIMeshWarp : public UIViewTool,
                   public Engine::UI::IPointerDownHandler,
                   public Engine::UI::IPointerUpHandler,
                   public Engine::UI::IBeginDragHandler,
                   public Engine::UI::IDragHandler,
                   public Engine::UI::IEndDragHandler {
public:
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
    const std::vector<UIGridPinHandler*>& Handlers() const { return _handlers; }
    const std::vector<ToolLine>& BezierLines() const { return _bezierLines; }
    const std::vector<ToolLine>& EdgeLines() const { return _edgeLines; }
    const std::vector<ToolLine>& RowLines() const { return _horiLines; }
    const std::vector<ToolLine>& ColumnLines() const { return _verticalLines; }

    void OnPointerDown(Engine::UI::PointerEventData&) override { _dragged = false; }
    void OnPointerUp(Engine::UI::PointerEventData&) override {}
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;

private:
    void removeHandlers();
    void resetHandlers();
    void destroyLines();
    void drawCells();
    bool meshLines(bool create);

    std::vector<UIGridPinHandler*> _handlers;
    std::vector<ToolLine> _verticalLines, _horiLines, _bezierLines, _edgeLines;
    bool _dragged = false;
};

} // namespace Quorvel::UI
