#pragma once
// Rectangles and ellipses of shapes and masks edited on the canvas: a centre handle, four corner
// handles that resize symmetrically about the centre, a rotation handle on a fixed arm, and the
// red outline; a drag anywhere else moves the shape.
#include "ui/tools/ToolLine.h"
#include "ui/tools/UIHandler.h"
#include "ui/tools/UIViewTool.h"
#include "ui/props/ParamEdit.h"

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

class UIMiniShape : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    enum class EType { Rect = 0, Circle = 1 };

    void SetData(EType type, std::shared_ptr<Data::PVector2> center, std::shared_ptr<Data::PVector2> size,
                 std::shared_ptr<Data::PFloat> rot, Data::DataTracking* trackingData);
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

    EType Type() const { return type_; }
    UIHandler* CenterHandle() const { return centerHandler_; }
    UIHandler* RotHandle() const { return rotHandler_; }
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<UIHandler*, 4> Corners() const { return {sbl_, stl_, str_, sbr_}; }
    const std::vector<ToolLine>& Outline() const { return outline_; }
    float RotRadius() const;
    glm::vec2 WCenter() const;

    void OnBeginDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnEndDragHandler(UIHandler& h, Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    glm::vec2 pCenter() const;
    void setPCenter(glm::vec2 v);
    void setWCenter(glm::vec2 screen);
    void release();
    glm::vec2 fixRatio() const;
    static bool tracking();

    EType type_ = EType::Rect;
    std::shared_ptr<Data::PVector2> center_, size_;
    std::shared_ptr<Data::PFloat> rot_;
    Data::DataTracking* trackingData_ = nullptr;
    Data::DataTransform* transform_ = nullptr;
    UIHandler *centerHandler_ = nullptr, *sbl_ = nullptr, *stl_ = nullptr, *str_ = nullptr, *sbr_ = nullptr,
              *rotHandler_ = nullptr;
    std::vector<ToolLine> outline_; // four sides, or the ellipse
    ToolLine rotline_;
    glm::vec2 startDragPos_{0.0f}, startSize_{0.0f}, startCenter_{0.0f};
    bool activated_ = false;
    EType activatedType_ = EType::Rect;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
