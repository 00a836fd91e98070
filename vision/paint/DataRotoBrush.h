#pragma once
// The roto brush: strokes mark a layer's foreground in red and erase marks in green on a hint
// canvas (project size, opaque black), the input of a learner that is to return the mask the pass
// cuts the layer by. The learner gives no mask yet, so the pass leaves the layer unchanged.
#include "render/IRenderProperty.h"
#include "vision/paint/StrokeCanvas.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {

class DataRotoBrushStroke : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataRotoBrushStroke)
    PaintPoints Points;
    float Size = 1.0f, Softness = 0.0f, Spacing = 0.2f;
    std::int32_t Type = 0; // 0 marks foreground, 1 erases
    std::vector<glm::vec2> ToViewPoints() const { return ViewPoints(Points); }
};

// Roto strokes are no undo steps.
class DataRotoBrush : public StrokeCanvas<DataRotoBrushStroke>, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataRotoBrush)
    DataRotoBrush();
    explicit DataRotoBrush(Logic::NodeBase* node);
    ~DataRotoBrush() override;

    std::vector<std::shared_ptr<DataRotoBrushStroke>> Strokes;
    // The learned mask; none until a learner returns one.
    std::shared_ptr<Engine::Texture> RotoMask;

    void BeginPaint(float time, float x, float y);
    void Restore() { ReplayAll(Strokes); }

    void OnFixRef(Logic::NodeBase* node) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::RotoBrush; }

protected:
    void Dab(const DataRotoBrushStroke& stroke, glm::vec2 previous, glm::vec2 at) override;
    void Replay() override { Restore(); }
    void ForgetStrokes() override { Strokes.clear(); }
};

} // namespace Quorvel::Data
