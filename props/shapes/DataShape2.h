#pragma once
// The content prop of a primitive-shape layer: one of ten kinds chosen by "_shape_type", eight
// primitives drawn by the prop's shape view, a pen-tool path drawn by its vector view, and a
// painted shape held by its paint prop. Always the layer's first prop; it cannot be deleted.
#include "model/params/NData.h"
#include "props/shapes/IShapeDrawable.h"
#include "props/shapes/ShapeViewSlot.h"
#include "props/shapes/views/ViewShape.h"
#include "render/IRenderProperty.h"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace Quorvel::Data {

class DataPaint;

class DataShape2 : public NData, public Renderer::IRenderProperty, public Shapes::IShapeDrawable {
    QV_SERIAL_CLASS(DataShape2)
    DataShape2(); // the project reader supplies the parameters
    DataShape2(Logic::NodeBase* node, const std::vector<glm::vec2>& points);

    enum class EKind : int { Disc, Rectangle, Line, RegularPolygon, Triangle, Polygon, Polyline, Quad, PenTool, Paint };
    static constexpr float kPaintBrushSize = 15.0f;

    // --- stored ---
    std::shared_ptr<DataPaint> PaintData;

    // The kind at the current time (options outside the table stay out of range).
    int Kind() const;
    bool Is3DPipeline() const;
    Shapes::ViewShape* GetView() const { return view_.Get(); }
    // Makes whichever of the two views is missing.
    void CheckCreateView();
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target);

    // --- NData ---
    bool AllowDelete() const override { return false; }
    const ParamMap& GetUIParams() const override;
    void OnFixRef(Logic::NodeBase* node) override;
    void OnFetched(float wtime) override;
    std::string GetEditor() const override { return "Prefab/UI/PropEditor/Shape2"; }
    std::vector<std::shared_ptr<PKeyFrame>> GetKeyFrames(bool deep) const override;
    std::vector<std::shared_ptr<BaseParam>> GetAllParams() const override;
    void ResetParameters() override;
    void ResetResolution() override;
    void OnAddedOrRemoved(bool added) override;

    // --- render property ---
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Shape2; }

    // --- shape generator ---
    Shapes::ViewVectorGraphics* GetVectorGraphics() const override { return vectorGraphics_.Get(); }
    DataPaint* GetPaintData() const override { return PaintData.get(); }

private:
    Shapes::ViewSlot<Shapes::ViewShape> view_;
    Shapes::ShapeViewSlot vectorGraphics_;
    mutable ParamMap uiParams_;
};

} // namespace Quorvel::Data
