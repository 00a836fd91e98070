#pragma once
// What the painting props share: a raster canvas of the project's render size cleared to the
// prop's own texel, rebuilt from the stored strokes (never saved itself), and the stroke that
// the pointer extends between BeginPaint and EndPaint. A prop says how a dab looks, how its
// strokes are stored and replayed, and whether a stroke is one undo step (the undo copy is taken
// before the stroke joins the prop, so an undo leaves nothing of it behind).
#include "model/params/NData.h"
#include "vision/paint/RasterCanvas.h"
#include "vision/paint/StrokeLimits.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace Quorvel::Data {

template <class Stroke>
class StrokeCanvas : public NData {
public:
    using StrokePtr = std::shared_ptr<Stroke>;
    using StrokeList = std::vector<StrokePtr>;

    const RasterCanvas& Canvas() const { return canvas_; }

    // Extends the stroke begun last by the pointer at (x, y) (0..1 over the canvas).
    void Paint(float x, float y, bool dragging) {
        if (!validBegin_ || !current_ || !EnsureCanvas()) return;
        Stroke& stroke = *current_;
        canvas_.Extend(stroke.Points, last_, {x - 0.5f, y - 0.5f}, dragging,
                       canvas_.Step(stroke.Size, stroke.Spacing, stroke.Softness),
                       [&](glm::vec2 previous, glm::vec2 at) { Dab(stroke, previous, at); });
    }
    // Ends the stroke, and with it the undo step of a prop that keeps one.
    void EndPaint() {
        if (!validBegin_) return;
        validBegin_ = false;
        current_.reset();
        EndUndo();
    }
    // (Re)creates the canvas at the render size, cleared; nothing without an open project.
    void ResetTexture() {
        if (canvas_.ResetToRenderSize(clear_)) CanvasMade();
    }
    // The next replay rebuilds the canvas even when nothing changed.
    void MarkNotRestored() { restored_ = false; }
    // The dabs replays have made so far (what replaying cost).
    size_t ReplayedDabs() const { return replayedDabs_; }

    void ResetResolution() override {
        ResetTexture();
        restored_ = false;
        Replay();
    }
    void ResetParameters() override {
        NData::ResetParameters();
        ForgetStrokes();
        restored_ = false;
        Replay();
    }
    void OnAddedOrRemoved(bool added) override {
        if (!added) {
            canvas_.Destroy();
            return;
        }
        restored_ = false;
        Replay();
    }

    // Copies of `strokes`, each with points of its own.
    static StrokeList CopyStrokes(const StrokeList& strokes) {
        StrokeList copy;
        for (const auto& s : strokes) {
            if (!s) continue;
            auto c = std::make_shared<Stroke>(*s);
            c->Points = CopyPoints(s->Points);
            copy.push_back(c);
        }
        return copy;
    }

protected:
    explicit StrokeCanvas(RasterCanvas::Texel clear) : clear_(clear) {}
    StrokeCanvas(Logic::NodeBase* node, RasterCanvas::Texel clear) : NData(node), clear_(clear) {}

    // Starts a stroke at (x, y) at layer time `time`; none before the layer's start (a negative
    // time). The undo copy is taken first, then `make` builds the stroke and files it.
    void BeginStroke(float time, float x, float y, const std::function<StrokePtr()>& make) {
        EnsureCanvas();
        validBegin_ = time >= 0.0f;
        if (!validBegin_) return;
        BeginUndo();
        current_ = make();
        last_ = {x - 0.5f, y - 0.5f};
    }
    bool EnsureCanvas() {
        if (!canvas_.Exists()) ResetTexture();
        return canvas_.Exists();
    }
    // Dabs points `from` to `count` (not included) of `stroke` again, each coming from the point
    // before it.
    void Redab(const Stroke& stroke, size_t count, size_t from = 0) {
        const PaintPoints& points = stroke.Points;
        for (size_t k = from; k < count && k < points.size() && !StrokeLimits::ReplayCancelled(); ++k)
            if (points[k]) {
                Dab(stroke, (k > 0 && points[k - 1] ? points[k - 1] : points[k])->Pos(), points[k]->Pos());
                ++replayedDabs_;
            }
    }
    // The replay of a prop that keeps its strokes in one list: once, unless marked or hidden.
    void ReplayAll(const StrokeList& strokes) {
        if (Hided || restored_ || !EnsureCanvas()) return;
        canvas_.Clear(false);
        canvas_.BeginBatch();
        for (const auto& s : strokes)
            if (s) Redab(*s, s->Points.size());
        canvas_.EndBatch();
        canvas_.Upload();
        restored_ = true;
    }

    // One dab of `stroke` at `at` (normalised, centre 0), the pointer coming from `previous`.
    virtual void Dab(const Stroke& stroke, glm::vec2 previous, glm::vec2 at) = 0;
    // Rebuilds the canvas from the stored strokes.
    virtual void Replay() = 0;
    // Drops every stored stroke (the parameters were reset).
    virtual void ForgetStrokes() = 0;
    virtual void BeginUndo() {}
    virtual void EndUndo() {}
    // The canvas was made again (a new texture).
    virtual void CanvasMade() {}

    RasterCanvas canvas_;
    bool restored_ = false;
    size_t replayedDabs_ = 0;

private:
    RasterCanvas::Texel clear_;
    StrokePtr current_;
    glm::vec2 last_{0.0f};
    bool validBegin_ = false;
};

} // namespace Quorvel::Data
