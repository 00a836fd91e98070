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

constexpr RasterCanvas::Texel kZero{128, 128, 0, 255};
constexpr float kThird = 1.0471976f; // 60 degrees

glm::vec2 Unit(glm::vec2 v) {
    const float l = glm::length(v);
    return l > 0.00001f ? v / l : glm::vec2(0.0f);
}

} // namespace

std::vector<glm::vec2> DataPainterStroke::ToViewPoints() const {
    std::vector<glm::vec2> out;
    for (const auto& p : Points)
        if (p) out.push_back(p->Pos() + glm::vec2(0.5f));
    return out;
}

DataPainter::DataPainter(Logic::NodeBase* node) : NData(node) {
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

RasterCanvas::Texel DataPainter::Encode(glm::vec2 v) {
    return RasterCanvas::ColorBytes(v.x + 0.5f, v.y + 0.5f, 0.0f, 1.0f);
}

float DataPainter::Strength() const { return FloatOf(*this, "_strength", 0.0f); }

bool DataPainter::EnsureCanvas() {
    if (!canvas_.Exists()) ResetTexture();
    return canvas_.Exists();
}

void DataPainter::ResetTexture() { canvas_.ResetToRenderSize(kZero); }

void DataPainter::BeginPaint(float time, float x, float y) {
    EnsureCanvas();
    validBegin_ = time >= 0.0f;
    if (!validBegin_) return;
    // The undo entry's copy is taken before the stroke joins the list.
    if (auto* layer = Layer(); layer && layer->Props)
        for (const auto& p : *layer->Props)
            if (p.get() == this) Ops::DataUpdater::Main().BeginPainter(p);
    const float longSide = static_cast<float>(std::max(canvas_.Width(), canvas_.Height()));
    auto stroke = std::make_shared<DataPainterStroke>();
    stroke->Size = longSide / 1280.0f * FloatOf(*this, "_brush/_size", 0.3f) * 400.0f;
    stroke->Softness = 1.0f;
    stroke->Spacing = 2.0f - 1.9f * std::clamp(FloatOf(*this, "_brush/_pressure", 0.8f), 0.0f, 1.0f);
    stroke->Intensity = FloatOf(*this, "_brush/_intensity", 1.0f);
    auto type = Get<PEnum>("_brush/_type");
    stroke->Type = type ? Engine::SaturateToInt(std::trunc(type->Eval())) : 0;
    auto erase = Get<PBool>("_brush/_erase");
    stroke->Erase = erase && erase->Boolean();
    auto offset = Get<PVector2>("_offset");
    stroke->Offset = offset ? offset->EvalVec2() : glm::vec2(0.0f);
    Strokes.push_back(stroke);
    current_ = stroke;
    last_ = {x - 0.5f, y - 0.5f};
}

void DataPainter::DrawDab(const DataPainterStroke& stroke, glm::vec2 previous, glm::vec2 at) {
    const glm::vec2 u = Unit(at - previous);
    const RasterCanvas::Texel colour = stroke.Erase ? kZero : Encode(u);
    const float size = stroke.Size, intensity = stroke.Intensity, s = Strength();
    const int type = stroke.Type;
    int cx = 0, cy = 0;
    const glm::vec2 centre = at - stroke.Offset;
    canvas_.Centre(centre, cx, cy);
    canvas_.Dab(centre, size, [&](int x, int y, float dist, std::uint8_t* texel) {
        const float d = dist / size;
        const float a = RasterCanvas::Falloff(d, 1.0f);
        if (stroke.Erase) {
            RasterCanvas::Blend(texel, kZero, std::clamp(a * intensity, 0.0f, 1.0f));
            return;
        }
        if (type == static_cast<int>(EBrush::WarpForward)) {
            RasterCanvas::Blend(texel, colour, std::clamp(a * intensity * 0.1f, 0.0f, 1.0f));
            return;
        }
        const glm::vec2 toCentre(static_cast<float>(cx - x), static_cast<float>(cy - y));
        const glm::vec2 w = Unit(toCentre);
        glm::vec2 t(0.0f);
        if (type == static_cast<int>(EBrush::Twirl)) {
            if (dist > 0.0f) {
                const float theta = std::atan2(toCentre.y, toCentre.x) + kThird;
                t = -glm::vec2(std::cos(theta), std::sin(theta));
            }
        } else if (dist > 0.0f) {
            if (type == static_cast<int>(EBrush::Bulge)) {
                const float kb = 1.0f +
                                 std::clamp(1.0f - d, 0.0f, 1.0f) * (size * std::pow(d, 7.5f * s + 1.0f) / dist - 1.0f);
                t = -w * kb;
            } else {
                const float c = std::clamp(d, 0.0f, 1.0f);
                const float g = 3.0f * c * c - 2.0f * c * c * c;
                const float kp = 1.0f + std::clamp(7.5f * s, 0.0f, 1.0f) * (g * size / dist - 1.0f);
                t = w * kp;
            }
        }
        RasterCanvas::Blend(texel, Encode(t), std::clamp(a * intensity * 0.5f, 0.0f, 1.0f));
    });
}

void DataPainter::Paint(float x, float y, bool dragging) {
    if (!validBegin_ || !current_ || !EnsureCanvas()) return;
    const glm::vec2 p(x - 0.5f, y - 0.5f);
    auto& stroke = *current_;
    canvas_.Extend(stroke.Points, last_, p, dragging, canvas_.Step(stroke.Size, stroke.Spacing, stroke.Softness),
                   [&](glm::vec2 previous, glm::vec2 at) { DrawDab(stroke, previous, at); });
}

void DataPainter::EndPaint() {
    if (!validBegin_) return;
    validBegin_ = false;
    current_.reset();
    Ops::DataUpdater::Main().EndPainter();
}

void DataPainter::Restore() {
    if (Hided || restored_ || !EnsureCanvas()) return;
    canvas_.Clear(false);
    for (const auto& s : Strokes) {
        if (!s) continue;
        for (size_t k = 0; k < s->Points.size() && !StrokeLimits::ReplayCancelled(); ++k)
            if (s->Points[k])
                DrawDab(*s, (s->Points[k > 0 ? k - 1 : 0] ? s->Points[k > 0 ? k - 1 : 0] : s->Points[k])->Pos(),
                        s->Points[k]->Pos());
    }
    canvas_.Upload();
    restored_ = true;
}

std::vector<std::shared_ptr<DataPainterStroke>> DataPainter::CopyStrokes() const {
    std::vector<std::shared_ptr<DataPainterStroke>> copy;
    for (const auto& s : Strokes) {
        if (!s) continue;
        auto c = std::make_shared<DataPainterStroke>(*s);
        c->Points = CopyPoints(s->Points);
        copy.push_back(c);
    }
    return copy;
}

void DataPainter::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    // A stroke's size is in pixels of the canvas it was painted on: at most the largest brush
    // on the largest canvas.
    const float longest = static_cast<float>(Config::MAX_RES) / 1280.0f * 400.0f;
    size_t budget = StrokeLimits::kMaxReplayPoints;
    int held = StrokeLimits{0.001f, longest, 0.1f, 2.0f}.HoldAll(Strokes, budget);
    for (const auto& s : Strokes) {
        if (!s) continue;
        const float intensity = std::isfinite(s->Intensity) ? std::clamp(s->Intensity, 0.0f, 1.0f) : 1.0f;
        const bool finite = std::isfinite(s->Offset.x) && std::isfinite(s->Offset.y);
        const glm::vec2 offset = finite ? glm::clamp(s->Offset, -1.0f, 1.0f) : glm::vec2(0.0f);
        if (!(intensity == s->Intensity) || offset != s->Offset) ++held;
        s->Intensity = intensity;
        s->Offset = offset;
    }
    StrokeLimits::LogHeld(GetTypeInfo().ShortName(), held);
    canvas_.Destroy();
    restored_ = false;
    Restore();
}

void DataPainter::AssignTo(NData& ret) const {
    NData::AssignTo(ret);
    if (auto* p = dynamic_cast<DataPainter*>(&ret)) p->Strokes = CopyStrokes();
}

void DataPainter::ResetParameters() {
    NData::ResetParameters();
    Strokes.clear();
    restored_ = false;
    Restore();
}

void DataPainter::ResetResolution() {
    ResetTexture();
    restored_ = false;
    Restore();
}

std::shared_ptr<NData> DataPainter::CreateInstanceForClone() const {
    auto copy = MakeSame();
    copy->Strokes = CopyStrokes();
    return copy;
}

void DataPainter::OnAddedOrRemoved(bool added) {
    if (!added) {
        canvas_.Destroy();
        return;
    }
    restored_ = false;
    Restore();
}

} // namespace Quorvel::Data
