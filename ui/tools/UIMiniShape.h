#pragma once
// Rectangles and ellipses of shapes and masks edited on the canvas: a centre handle, four corner
// handles that resize symmetrically about the centre, a rotation handle on a fixed arm, and the
// red outline; a drag anywhere else moves the shape.
#include "ui/tools/ToolLine.h"
#include "ui/tools/UIHandler.h"
#include "ui/tools/UIViewTool.h"

#include <array>
#include <memory>
#include <vector>

namespace Quorvel::Data {
class DataTracking;
class DataTransform;
class PFloat;
class PVector2;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIMiniShape : public UIViewTool,
                    public IDragListener,
                    public Engine::UI::IBeginDragHandler,
                    public Engine::UI::IDragHandler,
                    public Engine::UI::IEndDragHandler {
public:
    enum class EType { Rect = 0, Circle = 1 };

    void SetData(EType type, std::shared_ptr<Data::PVector2> center, std::shared_ptr<Data::PVector2> size,
                 std::shared_ptr<Data::PFloat> rot, Data::DataTracking* trackingData);
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

    EType Type() const { return _type; }
    UIHandler* CenterHandle() const { return _centerHandler; }
    UIHandler* RotHandle() const { return _rotHandler; }
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<UIHandler*, 4> Corners() const { return {_sbl, _stl, _str, _sbr}; }
    const std::vector<ToolLine>& Outline() const { return _outline; }
    float RotRadius() const;
    glm::vec2 WCenter() const;

    void OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData& e) override;
    void OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e) override;
    void OnEndDragHandler(UIHandler& h, Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;

private:
    glm::vec2 pCenter() const;
    void setPCenter(glm::vec2 v);
    void setWCenter(glm::vec2 screen);
    void release();
    glm::vec2 fixRatio() const;
    static bool tracking();

    EType _type = EType::Rect;
    std::shared_ptr<Data::PVector2> _center, _size;
    std::shared_ptr<Data::PFloat> _rot;
    Data::DataTracking* _trackingData = nullptr;
    Data::DataTransform* _transform = nullptr;
    UIHandler *_centerHandler = nullptr, *_sbl = nullptr, *_stl = nullptr, *_str = nullptr, *_sbr = nullptr,
              *_rotHandler = nullptr;
    std::vector<ToolLine> _outline; // four sides, or the ellipse
    ToolLine _rotline;
    glm::vec2 _startDragPos{0.0f}, _startSize{0.0f}, _startCenter{0.0f};
    bool _activated = false;
    EType _activatedType = EType::Rect;
};

} // namespace Quorvel::UI
