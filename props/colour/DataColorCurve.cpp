/*
 * Gives a new prop four curve lists of two points each and, at draw time, turns the lists into
 * segment arrays and counts that go to the shader as globals, followed by the mask state.
 */
#include "props/colour/DataColorCurve.h"

#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataColorCurve, "Quorvel.Data.DataColorCurve", NData) {
    b.Field("Mask", static_cast<std::shared_ptr<NData> DataColorCurve::*>(&DataColorCurve::Mask));
}

DataColorCurve::DataColorCurve() = default;

DataColorCurve::DataColorCurve(Logic::NodeBase* node) : ColourCurveProp(node) {
    ParamTable t(*this);
    for (const char* key : kCurves) {
        auto list = t.List(key);
        // Both points lie on the diagonal, so an untouched curve maps 0 to 0 and 1 to 1.
        list.Add(MakeUnitPoint("point1", glm::vec2(0.0f, 0.0f), this));
        list.Add(MakeUnitPoint("point2", glm::vec2(1.0f, 1.0f), this));
    }
}

void DataColorCurve::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    // A missing list (or an empty one) sends no segment: the shader leaves that curve as the identity.
    CurveSegments points[4]{};
    int segments[4]{};
    for (int i = 0; i < 4; ++i)
        if (auto list = Get<PList>(kCurves[i])) points[i] = GetShaderPoints(*list, segments[i]);
    for (int i = 0; i < 4; ++i) cmd.SetGlobalInt(kSegCounts[i], segments[i]);
    // The full 40 vectors are sent whatever the count; entries past the used segments are zero.
    for (int i = 0; i < 4; ++i)
        cmd.SetGlobalVectorArray(kCurves[i], std::vector<glm::vec4>(points[i].begin(), points[i].end()));
    WriteUseMask(cmd);
    SetMaskShader(source, cmd);
}

} // namespace Quorvel::Data
