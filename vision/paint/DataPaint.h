#pragma once
// The paint canvas that a shape or mask owns for its painted type. Strokes are grouped into frames
// by the time they were begun and saved; the canvas (project size, RGBA, cleared to transparent)
// is never saved but rebuilt by replaying every frame, optionally revealing the strokes one after
// another (the write-on animation).
#include "render/IRenderProperty.h"
#include "vision/paint/StrokeCanvas.h"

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

class DataPaint : public StrokeCanvas<DataPaintStroke>, public Renderer::IRenderProperty {
    QV_SERIAL_CLASS(DataPaint)
    DataPaint(); // the project reader supplies the parameters
    DataPaint(Logic::NodeBase* node, float defaultBrushSize);
    ~DataPaint() override;

    std::vector<std::shared_ptr<DataPaintFrame>> Frames; // sorted by Time
    // The canvas the shape generator samples ("_paint_tex"); none before the first rebuild.
    std::shared_ptr<Engine::Texture> PaintTex;

    int FrameCount() const { return static_cast<int>(Frames.size()); }
    // The frame within 0.2 frame of `time`, or none.
    std::shared_ptr<DataPaintFrame> GetFrame(float time) const;
    std::shared_ptr<DataPaintFrame> AddFrame(float time);

    void BeginPaint(float time, float x, float y, bool eraser);
    // Rebuilds the canvas when it does not match the strokes (always while the animation is on).
    void RestoreFrame(float localTime);
    std::vector<std::shared_ptr<DataPaintFrame>> CopyFrames() const;

    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // On its own in a layer's list the canvas is a pass of its own: the source replaced by it.
    void SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) override {}
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Paint; }

protected:
    void Dab(const DataPaintStroke& stroke, glm::vec2 previous, glm::vec2 at) override;
    void Replay() override { RestoreFrame(0.0f); }
    void ForgetStrokes() override { Frames.clear(); }
    void BeginUndo() override;
    void EndUndo() override;
    void CanvasMade() override { PaintTex = canvas_.Texture(); }

private:
    void Subscribe();
    std::shared_ptr<NData> Owner() const;
    // One stroke as a replay leaves it on the canvas.
    struct Shown {
        std::shared_ptr<const DataPaintStroke> stroke; // held: no later stroke takes its address
        size_t points;                                 // the stroke's points then
        size_t dabbed;                                 // the first ones, dabbed
        bool operator==(const Shown&) const = default;
    };
    // What a replay at `evolution` dabs of each stroke, in replay order.
    std::vector<Shown> Plan(float evolution, float interval, bool animated) const;
    // Whether `next` only dabs more after what `shown_` dabbed: the same strokes, each dabbed as
    // far as before up to one that goes further, none after it begun.
    bool Extends(const std::vector<Shown>& next) const;
    RasterCanvas::Texel BrushColour();
    float defaultBrushSize_ = -1.0f; // unknown for a prop read from a file
    // What the canvas shows since its version `shownVersion_`, in the colour `shownColour_`: a
    // write-on playing forward dabs only what it reveals next.
    std::vector<Shown> shown_;
    std::uint64_t shownVersion_ = ~std::uint64_t(0);
    RasterCanvas::Texel shownColour_{0, 0, 0, 0};
};

} // namespace Quorvel::Data
