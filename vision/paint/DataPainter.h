#pragma once
// The flow canvas behind the liquify and flow-map props: brush strokes paint 2D displacement
// vectors (encoded (v + 0.5) in R and G, (128, 128, 0, 255) for none) into a canvas of the project's
// size, which the flow pass displaces the layer by. Strokes are saved; the canvas is rebuilt.
#include "render/IRenderProperty.h"
#include "vision/paint/StrokeCanvas.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {

class DataPainterStroke : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataPainterStroke)
    PaintPoints Points;
    float Size = 1.0f, Softness = 1.0f, Spacing = 0.1f;
    float Intensity = 1.0f;
    std::int32_t Type = 0; // 0 warp forward, 1 bulge, 2 pinch, 3 twirl
    bool Erase = false;
    glm::vec2 Offset{0.0f};
    // The points in 0..1 layer coordinates.
    std::vector<glm::vec2> ToViewPoints() const { return ViewPoints(Points); }
};

class DataPainter : public StrokeCanvas<DataPainterStroke> {
    QV_SERIAL_CLASS(DataPainter)
    enum class EBrush : std::int32_t { WarpForward = 0, Bulge = 1, Pinch = 2, Twirl = 3 };

    DataPainter();
    explicit DataPainter(Logic::NodeBase* node);
    ~DataPainter() override;

    std::vector<std::shared_ptr<DataPainterStroke>> Strokes;

    void BeginPaint(float time, float x, float y);
    void Restore() { ReplayAll(Strokes); }
    // The displacement texel encoding of v.
    static RasterCanvas::Texel Encode(glm::vec2 v);

    void OnFixRef(Logic::NodeBase* node) override;
    void AssignTo(NData& ret) const override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

protected:
    // A new prop of the same kind on the same layer (the strokes are copied by the caller).
    virtual std::shared_ptr<DataPainter> MakeSame() const { return std::make_shared<DataPainter>(Node); }
    float Strength() const;
    void Dab(const DataPainterStroke& stroke, glm::vec2 previous, glm::vec2 at) override;
    void Replay() override { Restore(); }
    void ForgetStrokes() override { Strokes.clear(); }
    void BeginUndo() override;
    void EndUndo() override;
};

// Pushes a layer's pixels around statically.
class DataLiquify : public DataPainter, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataLiquify)
    DataLiquify() = default;
    explicit DataLiquify(Logic::NodeBase* node);
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Flow; }

protected:
    std::shared_ptr<DataPainter> MakeSame() const override { return std::make_shared<DataLiquify>(Node); }
};

// Moves a layer's pixels along the painted vectors over time.
class DataFlowMap : public DataPainter, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataFlowMap)
    DataFlowMap() = default;
    explicit DataFlowMap(Logic::NodeBase* node);
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Flow; }

protected:
    std::shared_ptr<DataPainter> MakeSame() const override { return std::make_shared<DataFlowMap>(Node); }
};

} // namespace Quorvel::Data
