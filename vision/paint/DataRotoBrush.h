#pragma once
// The roto brush: strokes mark a layer's foreground in red and erase marks in green on a hint
// canvas (project size, opaque black), the input of a learner that is to return the mask the pass
// cuts the layer by. The learner gives no mask yet, so the pass leaves the layer unchanged.
#include "model/params/NData.h"
#include "render/IRenderProperty.h"
#include "vision/paint/RasterCanvas.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {

class DataRotoBrushStroke : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataRotoBrushStroke)
    PaintPoints Points;
    float Size = 1.0f, Softness = 0.0f, Spacing = 0.2f;
    std::int32_t Type = 0; // 0 marks foreground, 1 erases
    std::vector<glm::vec2> ToViewPoints() const;
};

class DataRotoBrush : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataRotoBrush)
    DataRotoBrush() = default;
    explicit DataRotoBrush(Logic::NodeBase* node);
    ~DataRotoBrush() override;

    std::vector<std::shared_ptr<DataRotoBrushStroke>> Strokes;
    // The learned mask; none until a learner returns one.
    std::shared_ptr<Engine::Texture> RotoMask;
    const RasterCanvas& Canvas() const { return canvas_; }

    void BeginPaint(float time, float x, float y);
    void Paint(float x, float y, bool dragging);
    void EndPaint() {} // roto strokes are not undoable
    void Restore();
    void ResetTexture();
    std::vector<std::shared_ptr<DataRotoBrushStroke>> CopyStrokes() const;

    void OnFixRef(Logic::NodeBase* node) override;
    void ResetParameters() override;
    void ResetResolution() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;
    void OnAddedOrRemoved(bool added) override;
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::RotoBrush; }

private:
    void DrawPoint(const DataRotoBrushStroke& stroke, glm::vec2 p);
    bool EnsureCanvas();
    RasterCanvas canvas_;
    std::shared_ptr<DataRotoBrushStroke> current_;
    glm::vec2 last_{0.0f};
    bool validBegin_ = false;
    bool restored_ = false;
};

} // namespace Quorvel::Data
