#pragma once
// What the shape mask and the inner mask share: the shape parameter set's references (the layer's
// transform, the polygon list), the view of the pen-tool type, the paint data of the painted type
// (brush size 40), and the copies, resets and refreshes that reach the paint data.
#include "props/shapes/IShapeDrawable.h"
#include "props/shapes/ShapeViewSlot.h"
#include "render/IRenderProperty.h"
#include "vision/tracking/DataTracker.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace Quorvel::Data {

class DataPaint;
class DataTransform;
class PList;

class ShapeMaskBase : public DataTracker, public Renderer::IRenderProperty, public Shapes::IShapeDrawable {
    QV_SERIAL_CLASS(ShapeMaskBase)
    ShapeMaskBase() = default;
    explicit ShapeMaskBase(Logic::NodeBase* node);

    // --- not stored ---
    DataTransform* Transform = nullptr;
    std::shared_ptr<PList> points_;
    // --- stored ---
    std::shared_ptr<DataPaint> PaintData;

    static constexpr float kPaintBrushSize = 40.0f;

    void OnFixRef(Logic::NodeBase* node) override;
    std::vector<std::shared_ptr<PKeyFrame>> GetKeyFrames(bool deep) const override;
    std::vector<std::shared_ptr<BaseParam>> GetAllParams() const override;
    void ResetParameters() override;
    void OnAddedOrRemoved(bool added) override;

    Shapes::ViewVectorGraphics* GetVectorGraphics() const override { return vectorGraphics_.Get(); }
    DataPaint* GetPaintData() const override { return PaintData.get(); }

    // The option text of "_shape_type" at the current time.
    std::string TypeText() const;

protected:
    void FindTransform();
    // For painted types: the type, the invert switch, then the paint rows.
    const ParamMap& PaintedUIParams() const;
    bool HasPaintedFrames() const;

    Shapes::ShapeViewSlot vectorGraphics_;
    mutable ParamMap uiParams_;
};

} // namespace Quorvel::Data
