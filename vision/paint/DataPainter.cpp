/*
 * Paints a field of directions instead of colours: red and green of each texel hold a vector
 * around a neutral middle value. A stroke stores the brush settings at its start, and each dab
 * blends a vector chosen by the brush type into the texels it covers. The overall strength is not
 * stored but read while dabbing, so a replay uses its current value. Strokes read from a file are
 * held to the ranges the brush can produce before the canvas is rebuilt from them. The two derived
 * effects add their own parameters and use the same material.
 */
#include "vision/paint/DataPainter.h"

#include "model/params/ParamRead.h"
#include "vision/paint/StrokeLimits.h"

#include "core/Config.h"
#include "engine/base/Numbers.h"
#include "engine/serial/GlmCodec.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/ParamTable.h"
#include "ops/DataUpdater.h"
#include "render/RenderManager.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataPainterStroke, "Quorvel.Data.DataPainter+Stroke", Engine::Serial::Object) {
    b.Field("Points", &DataPainterStroke::Points);
    b.Field("Size", &DataPainterStroke::Size);
    b.Field("Softness", &DataPainterStroke::Softness);
    b.Field("Spacing", &DataPainterStroke::Spacing);
    b.Field("Intensity", &DataPainterStroke::Intensity);
    b.Field("Type", &DataPainterStroke::Type);
    b.Field("Erase", &DataPainterStroke::Erase);
    b.Field("Offset", &DataPainterStroke::Offset);
}
QV_SERIAL_REGISTER(DataPainter, "Quorvel.Data.DataPainter", NData) { b.Field("Strokes", &DataPainter::Strokes); }
QV_SERIAL_REGISTER(DataLiquify, "Quorvel.Data.DataLiquify", DataPainter) {}
QV_SERIAL_REGISTER(DataFlowMap, "Quorvel.Data.DataFlowMap", DataPainter) {}

namespace {

// The neutral texel: red and green in the middle stand for no displacement. It is both the cleared
// state and what erasing blends towards.
constexpr RasterCanvas::Texel kZero{128, 128, 0, 255};
constexpr float kThird = 1.0471976f; // 60 degrees

// A vector too short to have a direction gives zero instead of a division by almost nothing, for
// example when a dab lies on the previous point.
glm::vec2 Unit(glm::vec2 v) {
    const float l = glm::length(v);
    return l > 0.00001f ? v / l : glm::vec2(0.0f);
}

} // namespace

DataPainter::DataPainter() : StrokeCanvas(kZero) {}

DataPainter::DataPainter(Logic::NodeBase* node) : StrokeCanvas(node, kZero) {
    ParamTable t(*this);
    auto brush = t.List("_brush");
    brush.Choice("_type", 0, {"_warp_forward", "_bulge", "_pinch", "_twirl"}).Influence();
    brush.Float("_size", 0.3f, 0.001f, 1.0f).Clamp().Influence();
    brush.Float("_intensity", 1.0f, 0.0f, 1.0f).Clamp().Influence();
    brush.Float("_pressure", 0.8f, 0.0f, 1.0f).Clamp().Influence();
    brush.Switch("_show_canvas");
    brush.Switch("_erase");
    t.Vec2("_offset", {0.0f, 0.0f}, glm::vec2(-1.0f), glm::vec2(1.0f));
    EnsureCanvas();
}

DataPainter::~DataPainter() = default;

DataLiquify::DataLiquify(Logic::NodeBase* node) : DataPainter(node) {
    // The base constructor has already declared the brush and offset; "_strength" is the key that
    // Strength reads.
    ParamTable t(*this);
    t.Float("_strength", 0.3f, 0.0f, 1.0f);
}

DataFlowMap::DataFlowMap(Logic::NodeBase* node) : DataPainter(node) {
    ParamTable t(*this);
    t.Float("_strength", 0.8f, 0.0f, 1.0f);
    t.Float("_speed", 0.5f, 0.0f, 1.0f);
    t.Switch("_blend", true);
}

std::shared_ptr<Engine::Material> DataLiquify::GetMaterial() {
    return Renderer::RenderManager::GetMat("flow", "Quorvel/RenderCommand/");
}
std::shared_ptr<Engine::Material> DataFlowMap::GetMaterial() {
    return Renderer::RenderManager::GetMat("flow", "Quorvel/RenderCommand/");
}

// Moves zero to the middle of the channel range: (0.25, -0.5) is passed on as red 0.75 and green
// 0.
RasterCanvas::Texel DataPainter::Encode(glm::vec2 v) {
    return RasterCanvas::ColorBytes(v.x + 0.5f, v.y + 0.5f, 0.0f, 1.0f);
}

// Zero when the parameter is absent, as in the base class. In Dab the bulge and pinch factors are
// then 1, which leaves a plain unit vector.
float DataPainter::Strength() const { return FloatOf(*this, "_strength", 0.0f); }

void DataPainter::BeginUndo() {
    // The updater is given the layer's own shared pointer, so the list is searched for this
    // object; outside such a list no undo step is begun here.
    if (auto* layer = Layer(); layer && layer->Props)
        for (const auto& p : *layer->Props)
            if (p.get() == this) Ops::DataUpdater::Main().BeginPainter(p);
}

void DataPainter::EndUndo() { Ops::DataUpdater::Main().EndPainter(); }

void DataPainter::BeginPaint(float time, float x, float y) {
    BeginStroke(time, x, y, [&] {
        const float longSide = static_cast<float>(std::max(canvas_.Width(), canvas_.Height()));
        auto stroke = std::make_shared<DataPainterStroke>();
        // Scales with the longer side, so a brush covers the same share of a canvas at any
        // resolution. On 1920 x 1080 a size of 0.3 gives 1.5 * 0.3 * 400 = 180 pixels.
        stroke->Size = longSide / 1280.0f * FloatOf(*this, "_brush/_size", 0.3f) * 400.0f;
        stroke->Softness = 1.0f;
        // More pressure sets the dabs closer: 0 gives 2.0, 0.8 gives 0.48 and 1 gives 0.1.
        // OnFixRef holds stored spacings to the same 0.1 to 2.0.
        stroke->Spacing = 2.0f - 1.9f * std::clamp(FloatOf(*this, "_brush/_pressure", 0.8f), 0.0f, 1.0f);
        stroke->Intensity = FloatOf(*this, "_brush/_intensity", 1.0f);
        auto type = Get<PEnum>("_brush/_type");
        stroke->Type = type ? Engine::SaturateToInt(std::trunc(type->Eval())) : 0;
        auto erase = Get<PBool>("_brush/_erase");
        stroke->Erase = erase && erase->Boolean();
        auto offset = Get<PVector2>("_offset");
        stroke->Offset = offset ? offset->EvalVec2() : glm::vec2(0.0f);
        Strokes.push_back(stroke);
        return stroke;
    });
}

void DataPainter::Dab(const DataPainterStroke& stroke, glm::vec2 previous, glm::vec2 at) {
    const glm::vec2 u = Unit(at - previous);
    const RasterCanvas::Texel colour = stroke.Erase ? kZero : Encode(u);
    const float size = stroke.Size, intensity = stroke.Intensity, s = Strength();
    const int type = stroke.Type;
    const bool erase = stroke.Erase;
    int cx = 0, cy = 0;
    const glm::vec2 centre = at - stroke.Offset;
    canvas_.Centre(centre, cx, cy);
    canvas_.Dab(centre, size, [=](int x, int y, float dist, std::uint8_t* texel) {
        const float d = dist / size;
        const float a = RasterCanvas::Falloff(d, 1.0f);
        if (erase) {
            RasterCanvas::Blend(texel, kZero, std::clamp(a * intensity, 0.0f, 1.0f));
            return;
        }
        if (type == static_cast<int>(EBrush::WarpForward)) {
            // Each dab moves a texel at most a tenth of the way to the stroke's direction, so the
            // warp builds up as dabs overlap. The other brushes go up to half way.
            RasterCanvas::Blend(texel, colour, std::clamp(a * intensity * 0.1f, 0.0f, 1.0f));
            return;
        }
        const glm::vec2 toCentre(static_cast<float>(cx - x), static_cast<float>(cy - y));
        const glm::vec2 w = Unit(toCentre);
        glm::vec2 t(0.0f);
        if (type == static_cast<int>(EBrush::Twirl)) {
            // The centre texel has no direction and keeps the zero vector; the test also protects
            // the divisions by dist below.
            if (dist > 0.0f) {
                // Turns the inward direction by 60 degrees and reverses it. For a texel right of
                // the centre the inward angle is 180, turned 240, and the reversed vector is about
                // (0.5, 0.87): mostly sideways, partly outward.
                const float theta = std::atan2(toCentre.y, toCentre.x) + kThird;
                t = -glm::vec2(std::cos(theta), std::sin(theta));
            }
        } else if (dist > 0.0f) {
            if (type == static_cast<int>(EBrush::Bulge)) {
                // Outward vector, weakened towards the centre as strength grows. At strength 0 the
                // factor is 1 everywhere. At 0.3 and half the radius the power term is 0.5^3.25 *
                // 2 = 0.21, so the factor is 1 + 0.5 * (0.21 - 1), about 0.6.
                const float kb = 1.0f +
                                 std::clamp(1.0f - d, 0.0f, 1.0f) * (size * std::pow(d, 7.5f * s + 1.0f) / dist - 1.0f);
                t = -w * kb;
            } else {
                // Any type that is not one of the three tested above ends here, including
                // out-of-range values from a file. The inward vector is scaled by a smoothstep
                // over the distance: at a quarter of the radius g is 0.156, and 0.156 / 0.25 gives
                // 0.625 at full effect, which is reached from a strength of about 0.13.
                const float c = std::clamp(d, 0.0f, 1.0f);
                const float g = 3.0f * c * c - 2.0f * c * c * c;
                const float kp = 1.0f + std::clamp(7.5f * s, 0.0f, 1.0f) * (g * size / dist - 1.0f);
                t = w * kp;
            }
        }
        RasterCanvas::Blend(texel, Encode(t), std::clamp(a * intensity * 0.5f, 0.0f, 1.0f));
    });
}

void DataPainter::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    // A stroke's size is in pixels of the canvas it was painted on: at most the largest brush
    // on the largest canvas.
    const float longest = static_cast<float>(Config::MAX_RES) / 1280.0f * 400.0f;
    StrokeLimits::Budget budget;
    int held = StrokeLimits{0.001f, longest, 0.1f, 2.0f}.HoldAll(Strokes, budget);
    for (const auto& s : Strokes) {
        if (!s) continue;
        // A value that is not finite becomes full intensity, since clamping would let NaN through.
        const float intensity = std::isfinite(s->Intensity) ? std::clamp(s->Intensity, 0.0f, 1.0f) : 1.0f;
        const bool finite = std::isfinite(s->Offset.x) && std::isfinite(s->Offset.y);
        const glm::vec2 offset = finite ? glm::clamp(s->Offset, -1.0f, 1.0f) : glm::vec2(0.0f);
        // NaN equals nothing, so a replaced NaN is counted as held too.
        if (!(intensity == s->Intensity) || offset != s->Offset) ++held;
        s->Intensity = intensity;
        s->Offset = offset;
    }
    StrokeLimits::LogHeld(GetTypeInfo().ShortName(), held);
    // The old canvas goes first and the flag is cleared, so that Restore replays the corrected
    // strokes.
    canvas_.Destroy();
    restored_ = false;
    Restore();
}

void DataPainter::AssignTo(NData& ret) const {
    NData::AssignTo(ret);
    // A target of another kind receives just what the base class assigns.
    if (auto* p = dynamic_cast<DataPainter*>(&ret)) p->Strokes = CopyStrokes(Strokes);
}

std::shared_ptr<NData> DataPainter::CreateInstanceForClone() const {
    auto copy = MakeSame();
    copy->Strokes = CopyStrokes(Strokes);
    return copy;
}

} // namespace Quorvel::Data
