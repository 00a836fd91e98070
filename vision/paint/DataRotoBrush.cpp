/*
 * Turns pointer strokes into stored point lists and rasterises them as red or green dabs on a hint
 * canvas. BeginPaint fixes a stroke's size and kind from the current parameters; the base class
 * then appends points and calls Dab for each. A replay runs the stored points through the same
 * Dab, in list order, so later strokes cover earlier ones just as they did while painting.
 */
#include "vision/paint/DataRotoBrush.h"

#include "vision/paint/StrokeLimits.h"

#include "core/Config.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/ParamTable.h"
#include "render/RenderManager.h"

#include <algorithm>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataRotoBrushStroke, "Quorvel.Data.DataRotoBrush+Stroke", Engine::Serial::Object) {
    b.Field("Points", &DataRotoBrushStroke::Points);
    b.Field("Size", &DataRotoBrushStroke::Size);
    b.Field("Softness", &DataRotoBrushStroke::Softness);
    b.Field("Spacing", &DataRotoBrushStroke::Spacing);
    b.Field("Type", &DataRotoBrushStroke::Type);
}
QV_SERIAL_REGISTER(DataRotoBrush, "Quorvel.Data.DataRotoBrush", NData) { b.Field("Strokes", &DataRotoBrush::Strokes); }

namespace {
// All three texels have alpha 255, so blending between them leaves the canvas opaque.
constexpr RasterCanvas::Texel kClear{0, 0, 0, 255};
constexpr RasterCanvas::Texel kForeground{255, 0, 0, 255};
constexpr RasterCanvas::Texel kErase{0, 255, 0, 255};
} // namespace

DataRotoBrush::DataRotoBrush() : StrokeCanvas(kClear) {}

DataRotoBrush::DataRotoBrush(Logic::NodeBase* node) : StrokeCanvas(node, kClear) {
    ParamTable t(*this);
    t.Float("_brush_size", 0.1f, 0.001f, 1.0f).Clamp().Influence();
    t.Switch("_erase").Influence();
    EnsureCanvas();
}

DataRotoBrush::~DataRotoBrush() = default;

std::shared_ptr<Engine::Material> DataRotoBrush::GetMaterial() {
    return Renderer::RenderManager::GetMat("roto_brush", "Quorvel/RenderCommand/");
}

void DataRotoBrush::BeginPaint(float time, float x, float y) {
    BeginStroke(time, x, y, [&] {
        auto stroke = std::make_shared<DataRotoBrushStroke>();
        auto size = Get<PFloat>("_brush_size");
        // The size is a radius in canvas pixels: on a 1920 x 1080 canvas a parameter of 0.1 gives
        // 1920 / 1280 * 0.1 * 100 = 15.
        stroke->Size = static_cast<float>(std::max(canvas_.Width(), canvas_.Height())) / 1280.0f *
                       (size ? size->Eval() : 0.1f) * 100.0f;
        auto erase = Get<PBool>("_erase");
        stroke->Type = erase && erase->Boolean() ? 1 : 0;
        // The list and the base class share this one object, so points added by Paint land in the
        // stored stroke.
        Strokes.push_back(stroke);
        return stroke;
    });
}

void DataRotoBrush::Dab(const DataRotoBrushStroke& stroke, glm::vec2, glm::vec2 at) {
    const RasterCanvas::Texel colour = stroke.Type == 1 ? kErase : kForeground;
    const float size = stroke.Size, softness = stroke.Softness;
    canvas_.Dab(at, size, [colour, size, softness](int, int, float dist, std::uint8_t* texel) {
        RasterCanvas::Blend(texel, colour, RasterCanvas::Falloff(dist / size, softness));
    });
}

void DataRotoBrush::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    // A stroke's size is in pixels of the canvas it was painted on: at most the largest brush
    // on the largest canvas.
    const float longest = static_cast<float>(Config::MAX_RES) / 1280.0f * 100.0f;
    // The upper bound is BeginPaint's formula at the parameter's maximum of 1.0, so the two must
    // change together.
    StrokeLimits::Budget budget;
    StrokeLimits::LogHeld(GetTypeInfo().ShortName(),
                          StrokeLimits{0.001f, longest, 0.1f, 4.0f}.HoldAll(Strokes, budget));
}

std::shared_ptr<NData> DataRotoBrush::CreateInstanceForClone() const {
    auto copy = std::make_shared<DataRotoBrush>(Node);
    // The clone gets strokes and points of its own; its canvas is drawn by its first replay.
    copy->Strokes = CopyStrokes(Strokes);
    return copy;
}

} // namespace Quorvel::Data
