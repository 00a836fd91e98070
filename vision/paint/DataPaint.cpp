/*
 * Records brush strokes in frames keyed by time and turns them into canvas pixels. A new stroke
 * takes its brush settings from the parameters and joins the frame near its time. A rebuild first
 * plans how many points of each stroke to show, then compares that plan with the one last drawn,
 * and either dabs what is new or clears and dabs everything. Strokes that come from a file are
 * brought into range before use. The replay goes through frames and strokes in stored order, so
 * that order decides what covers what.
 */
#include "vision/paint/DataPaint.h"

#include "model/params/ParamRead.h"
#include "vision/paint/StrokeLimits.h"

#include "model/ProjectConfig.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PFloat.h"
#include "model/params/ParamTable.h"
#include "ops/DataUpdater.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataPaintStroke, "Quorvel.Data.DataPaint+Stroke", Engine::Serial::Object) {
    b.Field("Points", &DataPaintStroke::Points);
    b.Field("Size", &DataPaintStroke::Size);
    b.Field("Softness", &DataPaintStroke::Softness);
    b.Field("Spacing", &DataPaintStroke::Spacing);
    b.Field("Eraser", &DataPaintStroke::Eraser);
}
QV_SERIAL_REGISTER(DataPaintFrame, "Quorvel.Data.DataPaint+Frame", Engine::Serial::Object) {
    b.Field("Time", &DataPaintFrame::Time);
    b.Field("Strokes", &DataPaintFrame::Strokes);
}
// The frames are all that is registered here; the canvas, its texture and the record of what was
// shown are rebuilt by RestoreFrame.
QV_SERIAL_REGISTER(DataPaint, "Quorvel.Data.DataPaint", NData) { b.Field("Frames", &DataPaint::Frames); }

namespace {
constexpr RasterCanvas::Texel kClear{0, 0, 0, 0};

// The stored strokes held to the brush's ranges and the replay's limit, once read.
void HoldStrokes(DataPaint& paint) {
    // Uses the parameter's own range when it exists; the fallbacks repeat the ranges set in the
    // constructor.
    auto range = [&paint](const char* key, float lo, float hi) {
        auto p = paint.Get<PFloat>(key);
        return p ? std::pair(p->Min, p->Max) : std::pair(lo, hi);
    };
    const auto [minSize, maxSize] = range("_brush_size", 1.0f, 64.0f);
    const auto [minSpacing, maxSpacing] = range("_brush_spacing", 0.1f, 4.0f);
    const StrokeLimits limits{minSize, maxSize, minSpacing, maxSpacing};
    // One budget is passed through all frames, so the limit applies to the canvas as a whole and
    // not to each frame.
    StrokeLimits::Budget budget;
    int held = 0;
    for (const auto& f : paint.Frames) {
        if (!f) continue;
        // A NaN time would break the ordering that the sort in AddFrame relies on.
        f->Time = std::isfinite(f->Time) ? f->Time : 0.0f;
        held += limits.HoldAll(f->Strokes, budget);
    }
    StrokeLimits::LogHeld(paint.GetTypeInfo().ShortName(), held);
}
} // namespace

DataPaint::DataPaint() : StrokeCanvas(kClear) {}

DataPaint::DataPaint(Logic::NodeBase* node, float defaultBrushSize)
    : StrokeCanvas(node, kClear), defaultBrushSize_(defaultBrushSize) {
    ParamTable t(*this);
    t.Float("_brush_size", defaultBrushSize, 1.0f, 64.0f).Clamp().SnapToInt().Influence();
    t.Float("_brush_softness", 0.0f, 0.0f, 1.0f).Clamp().Influence();
    t.Float("_brush_spacing", 0.1f, 0.1f, 4.0f).Clamp().Influence();
    t.Color("_brush_color", 1.0f, 1.0f, 1.0f, 1.0f).Influence();
    t.Float("_blur", 0.001f, 0.0f, 1.0f).Clamp();
    auto animation = t.List("_animation", "_enable");
    animation.Switch("_enable");
    animation.Float("_evolution", 1.0f, 0.0f, 4.0f).AboveZero();
    animation.Float("_interval", 0.0f, -1.0f, 1.0f);
    // Must come after the parameters are declared, because Subscribe looks them up by key.
    Subscribe();
}

DataPaint::~DataPaint() = default;

// Called by the constructor and again by OnFixRef, as the default constructor declares no
// parameters to listen to. Missing ones are skipped.
void DataPaint::Subscribe() {
    for (const char* key : {"_animation/_enable", "_animation/_evolution", "_animation/_interval"})
        if (auto p = Get<BaseParam>(key))
            p->SetOnValueChanged(MakeValueChanged([this](const std::string&, EDataChange change) {
                if (change == EDataChange::KeyFrame) return;
                // Without this RestoreFrame would return early when the animation has just been
                // switched off or is not running.
                restored_ = false;
                RestoreFrame(0.0f);
            }));
}

std::shared_ptr<DataPaintFrame> DataPaint::GetFrame(float time) const {
    const float fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
    for (const auto& f : Frames)
        if (f && std::fabs(f->Time - time) < 0.2f / fps) return f;
    return nullptr;
}

// Does not look for an existing frame at this time; BeginPaint asks GetFrame first. The stable
// sort puts a new frame after others of equal time, so it is also replayed after them.
std::shared_ptr<DataPaintFrame> DataPaint::AddFrame(float time) {
    auto frame = std::make_shared<DataPaintFrame>();
    frame->Time = time;
    Frames.push_back(frame);
    std::stable_sort(Frames.begin(), Frames.end(),
                     [](const auto& a, const auto& b) { return (a ? a->Time : 0.0f) < (b ? b->Time : 0.0f); });
    return frame;
}

// Size, softness and spacing are copied into the stroke, so later changes to the brush leave it
// alone. The colour is not: Dab reads it when drawing, and a new colour therefore repaints older
// strokes too.
void DataPaint::BeginPaint(float time, float x, float y, bool eraser) {
    BeginStroke(time, x, y, [&] {
        auto stroke = std::make_shared<DataPaintStroke>();
        // The default is -1 for a prop read from a file, hence the floor of 1.
        stroke->Size = FloatOf(*this, "_brush_size", std::max(defaultBrushSize_, 1.0f));
        stroke->Softness = FloatOf(*this, "_brush_softness", 0.0f);
        stroke->Spacing = FloatOf(*this, "_brush_spacing", 0.1f);
        stroke->Eraser = eraser;
        auto frame = GetFrame(time);
        if (!frame) frame = AddFrame(time);
        frame->Strokes.push_back(stroke);
        return stroke;
    });
}

void DataPaint::BeginUndo() {
    if (auto owner = Owner()) Ops::DataUpdater::Main().BeginPaint(owner);
}

void DataPaint::EndUndo() { Ops::DataUpdater::Main().EndPaint(); }

std::shared_ptr<NData> DataPaint::Owner() const {
    // The shape or mask whose parameters include this canvas's (the paint sub-prop's owner), or
    // the canvas itself when it sits in the layer's list.
    auto* layer = Layer();
    if (!layer || !layer->Props || Params.empty()) return nullptr;
    // One parameter is enough to find the owner: the search compares addresses, so an equal key or
    // value in another prop does not match.
    const BaseParam* mine = Params.begin()->second.get();
    for (const auto& p : *layer->Props) {
        if (!p) continue;
        if (p.get() == this) return p;
        for (const auto& param : p->GetAllParams())
            if (param.get() == mine) return p;
    }
    return nullptr;
}

RasterCanvas::Texel DataPaint::BrushColour() {
    auto c = Get<PColor>("_brush_color");
    if (!c) return {0, 0, 0, 0};
    const Color v = c->EvalColor();
    return RasterCanvas::ColorBytes(v.r, v.g, v.b, v.a);
}

// An eraser stroke blends towards transparent instead of the brush colour. The previous point is
// not needed, as the dab has no direction.
void DataPaint::Dab(const DataPaintStroke& stroke, glm::vec2, glm::vec2 at) {
    const RasterCanvas::Texel colour = stroke.Eraser ? RasterCanvas::Texel{0, 0, 0, 0} : BrushColour();
    const float size = stroke.Size, softness = stroke.Softness;
    canvas_.Dab(at, size, [colour, size, softness](int, int, float dist, std::uint8_t* texel) {
        RasterCanvas::Blend(texel, colour, RasterCanvas::Falloff(dist / size, softness));
    });
}

// Each stroke gets the fraction evolution - k - k * interval, with k restarting at 0 in every
// frame, so frames are revealed side by side. At evolution 1.5 and interval 0, stroke 0 is
// complete, stroke 1 is half shown and stroke 2 is not begun. An interval of 0.5 delays stroke 1
// to exactly 0; an interval of -1 cancels k and reveals all strokes together.
std::vector<DataPaint::Shown> DataPaint::Plan(float evolution, float interval, bool animated) const {
    std::vector<Shown> plan;
    for (const auto& frame : Frames) {
        if (!frame) continue;
        for (size_t k = 0; k < frame->Strokes.size(); ++k) {
            if (!frame->Strokes[k]) continue;
            const float kf = static_cast<float>(k);
            const DataPaintStroke& stroke = *frame->Strokes[k];
            // The fraction is cut to 0..1: a larger evolution must not replay points the stroke lacks.
            const float f = std::clamp(animated ? std::max(evolution - kf - kf * interval, 0.0f) : 1.0f, 0.0f, 1.0f);
            const size_t n = stroke.Points.size();
            // Rounded up, so a stroke shows its first point as soon as its fraction is above zero:
            // 10 points at 0.5 give 5, at 0.01 give 1.
            plan.push_back({frame->Strokes[k], n, static_cast<size_t>(std::ceil(static_cast<double>(n) * f))});
        }
    }
    return plan;
}

// Dabs blend over each other, so more may be added to a stroke only while nothing after it has
// been drawn. From dabbed counts 10, 4, 0 the plan 10, 10, 3 is an extension; from 10, 4, 1 it is
// not, because the third stroke already lies on top of the second.
bool DataPaint::Extends(const std::vector<Shown>& next) const {
    if (next.size() != shown_.size()) return false;
    size_t i = 0;
    while (i < next.size() && next[i] == shown_[i]) ++i;
    if (i == next.size()) return true;
    auto same = [](const Shown& a, const Shown& b) { return a.stroke == b.stroke && a.points == b.points; };
    if (!same(next[i], shown_[i]) || next[i].dabbed < shown_[i].dabbed) return false;
    for (size_t j = i + 1; j < next.size(); ++j)
        if (!same(next[j], shown_[j]) || shown_[j].dabbed != 0) return false;
    return true;
}

void DataPaint::RestoreFrame(float) {
    if (!EnsureCanvas()) return;
    auto enable = Get<PBool>("_animation/_enable");
    const bool animated = enable && enable->Boolean();
    if (!animated && restored_) return;
    // Leaves before restored_ is touched, so a hidden canvas that is out of date remains marked as
    // such.
    if (Hided) return;
    // Stays false while animated, so every call compares plans and switching the animation off
    // leads to one full replay.
    restored_ = !animated;
    const float evolution = FloatOf(*this, "_animation/_evolution", 1.0f);
    const float interval = FloatOf(*this, "_animation/_interval", 0.0f);
    const auto next = Plan(evolution, interval, animated);
    const RasterCanvas::Texel colour = BrushColour();
    // Only a write-on adds to what it showed; a stroke painted since, a new colour or a canvas
    // cleared by anyone: all again.
    const bool adding = animated && canvas_.Version() == shownVersion_ && colour == shownColour_ && Extends(next);
    if (adding && next == shown_) return;
    if (!adding) canvas_.Clear(false);
    canvas_.BeginBatch();
    // When adding, the last argument is the number of points already on the canvas. Extends has
    // checked that both lists have the same length, so the index is valid. Playing backwards
    // lowers a count, fails that check and starts from a cleared canvas.
    for (size_t i = 0; i < next.size(); ++i) Redab(*next[i].stroke, next[i].dabbed, adding ? shown_[i].dabbed : 0);
    canvas_.EndBatch();
    canvas_.Upload();
    shown_ = next;
    // Taken after the drawing, so the replay's own changes are not mistaken for someone else's on
    // the next call.
    shownVersion_ = canvas_.Version();
    shownColour_ = colour;
}

// Builds new frame objects, so adding strokes to a copied frame does not change this one. Empty
// entries are dropped.
std::vector<std::shared_ptr<DataPaintFrame>> DataPaint::CopyFrames() const {
    std::vector<std::shared_ptr<DataPaintFrame>> copy;
    for (const auto& f : Frames) {
        if (!f) continue;
        auto frame = std::make_shared<DataPaintFrame>();
        frame->Time = f->Time;
        frame->Strokes = CopyStrokes(f->Strokes);
        copy.push_back(frame);
    }
    return copy;
}

void DataPaint::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    HoldStrokes(*this);
    Subscribe();
}

void DataPaint::OnAddedOrRemoved(bool added) {
    // Drops this reference to the texture on removal; CanvasMade sets it again when a canvas is
    // made.
    if (!added) PaintTex.reset();
    // An empty canvas waits for its first stroke: every shape and mask holds one.
    if (added && Frames.empty()) MarkNotRestored();
    else StrokeCanvas::OnAddedOrRemoved(added);
}

std::shared_ptr<Engine::Material> DataPaint::GetMaterial() {
    return Renderer::RenderManager::GetMat("paint", "Quorvel/RenderCommand/");
}

std::shared_ptr<NData> DataPaint::CreateInstanceForClone() const {
    // A prop read from a file does not know its owner's default; its brush size stands in.
    auto size = Get<PFloat>("_brush_size");
    // A negative default means unknown. With no size parameter either, 4 is used.
    const float brush = defaultBrushSize_ >= 0.0f ? defaultBrushSize_ : (size ? size->OriValue : 4.0f);
    auto copy = std::make_shared<DataPaint>(Node, brush);
    copy->Frames = CopyFrames();
    return copy;
}

} // namespace Quorvel::Data
