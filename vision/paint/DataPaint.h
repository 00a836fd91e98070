#pragma once
// The paint canvas that a shape or mask owns for its painted type. Strokes are grouped into frames
// by the time they were begun and saved; the canvas (project size, RGBA, cleared to transparent)
// is never saved but rebuilt by replaying every frame, optionally revealing the strokes one after
// another (the write-on animation).
#include "model/params/NData.h"
#include "render/IRenderProperty.h"
#include "vision/paint/RasterCanvas.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {

class DataPaintStroke : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataPaintStroke)
    PaintPoints Points;
    float Size = 1.0f, Softness = 0.0f, Spacing = 0.1f;
    bool Eraser = false;
};

class DataPaintFrame : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataPaintFrame)
    float Time = 0.0f; // layer-local seconds at which its strokes were begun
    std::vector<std::shared_ptr<DataPaintStroke>> Strokes;
};

class DataPaint : public NData, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataPaint)
    DataPaint(); // the project reader supplies the parameters
    DataPaint(Logic::NodeBase* node, float defaultBrushSize);
    ~DataPaint() override;

    std::vector<std::shared_ptr<DataPaintFrame>> Frames; // sorted by Time
    // The canvas the shape generator samples ("_paint_tex"); none before the first rebuild.
    std::shared_ptr<Engine::Texture> PaintTex;
    const RasterCanvas& Canvas() const { return canvas_; }

    int FrameCount() const { return static_cast<int>(Frames.size()); }
    // The frame within 0.2 frame of `time`, or none.
    std::shared_ptr<DataPaintFrame> GetFrame(float time) const;
    std::shared_ptr<DataPaintFrame> AddFrame(float time);

    void BeginPaint(float time, float x, float y, bool eraser);
    void Paint(float x, float y, bool dragging);
    void EndPaint();
    // Rebuilds the canvas when it does not match the strokes (always while the animation is on).
    void RestoreFrame(float localTime);
    void ResetTexture();
    void MarkNotRestored() { restored_ = false; }
    std::vector<std::shared_ptr<DataPaintFrame>> CopyFrames() const;

    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;
    void ResetResolution() override;
    void ResetParameters() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // On its own in a layer's list the canvas is a pass of its own: the source replaced by it.
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Paint; }

private:
    void Subscribe();
    std::shared_ptr<NData> Owner() const;
    void DrawFrame(const DataPaintFrame& frame, float evolution, float interval, bool animated);
    void DrawStroke(const DataPaintStroke& stroke, float fraction);
    void DrawPoint(const DataPaintStroke& stroke, glm::vec2 p);
    bool EnsureCanvas();
    float defaultBrushSize_ = -1.0f; // unknown for a prop read from a file
    RasterCanvas canvas_;
    std::shared_ptr<DataPaintStroke> current_;
    glm::vec2 last_{0.0f};
    bool validBegin_ = false;
    bool restored_ = false;
};

} // namespace Quorvel::Data
