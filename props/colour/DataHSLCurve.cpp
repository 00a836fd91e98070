/*
 * Turns the prop's list of curve points into a fixed array of Bezier segments for the shader.
 * SetShader reads the list, GetShaderPoints evaluates its points, SegmentsOf sorts and closes
 * them, and MakeSeg packs each pair while advancing the shared count.
 */
#include "props/colour/DataHSLCurve.h"

#include "model/params/ParamRead.h"
#include "engine/base/Numbers.h"
#include "model/params/ParamTable.h"

#include <algorithm>
#include <vector>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataHSLCurve, "Quorvel.Data.DataHSLCurve", NData) {
    b.Field("Mask", static_cast<std::shared_ptr<NData> DataHSLCurve::*>(&DataHSLCurve::Mask));
}

DataHSLCurve::DataHSLCurve() = default;

DataHSLCurve::DataHSLCurve(Logic::NodeBase* node) : ColourCurveProp(node) {
    ParamTable t(*this);
    t.List("_hslcurve_points");
    t.Choice("_hslcurve_mode", 0, {"_HueSaturation", "_HueHue", "_HueBrightness"});
    t.Float("_amount", 1.0f, 1.0f, 5.0f).Clamp();
    t.Switch("_smooth_gradient").ShownWhen("_hslcurve_mode", {0, 2});
}

// Each vector holds an end point in xy and its control point in zw. From (0.2, 0.5) to (0.6, 0.8),
// a is 0.2 and both control points sit at x 0.4, with y 0.5 and 0.8. Nothing here checks the
// bounds, so count must be below 10 on entry.
void DataHSLCurve::MakeSeg(Segments& out, int& count, glm::vec2 p1, glm::vec2 p2) {
    const float a = (p2.x - p1.x) / 2.0f;
    out[static_cast<size_t>(2 * count)] = glm::vec4(p1.x, p1.y, p1.x + a, p1.y);
    out[static_cast<size_t>(2 * count + 1)] = glm::vec4(p2.x, p2.y, p2.x - a, p2.y);
    ++count;
}

DataHSLCurve::Segments DataHSLCurve::GetShaderPoints(const PList& list, int& count) {
    std::vector<glm::vec2> p;
    for (const auto& child : list.List)
        if (auto v = std::dynamic_pointer_cast<PVector2>(child)) p.push_back(v->EvalVec2());
    return SegmentsOf(std::move(p), count);
}

DataHSLCurve::Segments DataHSLCurve::SegmentsOf(std::vector<glm::vec2> p, int& count) {
    Segments out{};
    count = 0;
    std::sort(p.begin(), p.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
    if (p.empty()) {
        // One flat segment exactly a full turn wide, so the shader gets a closed curve even from
        // an empty list.
        MakeSeg(out, count, glm::vec2(0.25f, 0.65f), glm::vec2(1.25f, 0.65f));
        return out;
    }
    // A list read from a file may hold more points than the array has room for: the curve keeps the
    // first ten hues and still closes, rather than writing past the array.
    if (p.size() > static_cast<size_t>(kVectors / 2)) p.resize(kVectors / 2);
    for (size_t i = 0; i + 1 < p.size(); ++i) MakeSeg(out, count, p[i], p[i + 1]);
    // Closing adds one segment, so n points give n segments. Hues 0.1, 0.5 and 0.9 end with a
    // segment from 0.9 to 1.1, and a single point at 0.3 runs from 0.3 to 1.3.
    MakeSeg(out, count, p.back(), glm::vec2(p.front().x + 1.0f, p.front().y));
    return out;
}

void DataHSLCurve::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    int count = 0;
    auto list = Get<PList>("_hslcurve_points");
    const Segments points = list ? GetShaderPoints(*list, count) : SegmentsOf({}, count);
    // All 20 vectors are sent each time, the unused ones as zeros; the segment count sent next
    // tells how many pairs are filled.
    cmd.SetGlobalVectorArray("_hslcurve_points", std::vector<glm::vec4>(points.begin(), points.end()));
    cmd.SetGlobalInt("_hslcurve_segs", count);
    WriteUseMask(cmd);
    cmd.SetGlobalInt("_hslcurve_mode", Engine::SaturateToInt(FloatOf(*this, "_hslcurve_mode", 0.0f)));
    // Projects from older versions lack the switch; their curves keep the look they were made with.
    if (Params.contains("_smooth_gradient")) {
        cmd.SetGlobalInt("_smooth_gradient", FloatOf(*this, "_smooth_gradient", 0.0f) > 0.0f ? 1 : 0);
        cmd.SetGlobalFloat("_amount", FloatOf(*this, "_amount", 1.0f));
    }
    SetMaskShader(source, cmd);
}

} // namespace Quorvel::Data
