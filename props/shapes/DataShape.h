#pragma once
// The content prop of a shape layer: one shape of eight types drawn into the layer's image by the
// shape pass. The analytic types (ellipse, rectangle, polygon, linear, star, heart) are evaluated
// by the "shape" shader from the globals written here; the pen-tool path is drawn by the prop's
// vector-graphics view and the painted type samples the texture of the prop's paint data.
#include "model/params/NData.h"
#include "props/shapes/IShapeDrawable.h"
#include "props/shapes/ShapeViewSlot.h"
#include "render/IRenderProperty.h"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace Quorvel::Data {

class DataPaint;
class DataTransform;
class PList;

class DataShape : public NData, public Renderer::IRenderProperty, public Shapes::IShapeDrawable {
    QV_SERIAL_CLASS(DataShape)
    DataShape(); // the project reader supplies the parameters; OnFixRef restores the rest
    DataShape(Logic::NodeBase* node, const std::vector<glm::vec2>& points);

    // --- not stored ---
    DataTransform* Transform = nullptr; // the layer's transform prop
    std::shared_ptr<PList> points_;     // "_shape_poly_points" of Params
    // --- stored ---
    std::shared_ptr<DataPaint> PaintData; // the strokes of the painted type

    static constexpr float kPaintBrushSize = 4.0f;

    // --- NData ---
    const ParamMap& GetUIParams() const override;
    void OnFixRef(Logic::NodeBase* node) override;
    void OnFetched(float wtime) override;
    std::vector<std::shared_ptr<PKeyFrame>> GetKeyFrames(bool deep) const override;
    std::vector<std::shared_ptr<BaseParam>> GetAllParams() const override;
    void ResetParameters() override;
    void ResetResolution() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;
    void OnAddedOrRemoved(bool added) override;

    // --- render property ---
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Shape; }

    // --- shape generator ---
    Shapes::ViewVectorGraphics* GetVectorGraphics() const override { return vectorGraphics_.Get(); }
    DataPaint* GetPaintData() const override { return PaintData.get(); }

    // The option text of "_shape_type" at the current time.
    std::string TypeText() const;

private:
    void FindTransform();

    Shapes::ShapeViewSlot vectorGraphics_;
    mutable ParamMap uiParams_;
};

} // namespace Quorvel::Data
