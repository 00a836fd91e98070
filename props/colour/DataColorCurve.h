#pragma once
// RGB curves: a master curve and one curve per channel, applied in one pass ("color_curve").
#include "props/colour/ColourCurveProp.h"
#include "props/colour/DataColorGrading.h"

namespace Quorvel::Data {

class PList;

class DataColorCurve : public ColourCurveProp {
    QV_SERIAL_CLASS(DataColorCurve)
    DataColorCurve(); // the project reader supplies the parameters
    explicit DataColorCurve(Logic::NodeBase* node);

    // Master, red, green, blue; the segment counts are these names with "points" as "segs".
    static constexpr const char* kCurves[4] = {"_colorcurve_points", "_colorcurve_points_r", "_colorcurve_points_g",
                                               "_colorcurve_points_b"};
    static constexpr const char* kSegCounts[4] = {"_colorcurve_segs", "_colorcurve_segs_r", "_colorcurve_segs_g",
                                                  "_colorcurve_segs_b"};
    static constexpr int kMaxPoints = 19; // what the curve panel lets a list hold: 20 segments

    std::string GetEditor() const override { return "Prefab/UI/Mireva/ColorCurve"; }
    const char* MaterialName() const override { return "color_curve"; }
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;

    // The segment array of a curve list, built as the grading prop builds its curves.
    using CurveSegments = DataColorGrading::CurveSegments;
    static CurveSegments GetShaderPoints(const PList& list, int& segments) {
        return DataColorGrading::GetShaderPoints(list, segments);
    }
};

} // namespace Quorvel::Data
