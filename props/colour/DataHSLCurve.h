#pragma once
// One curve around the hue circle that changes saturation, hue or brightness by hue ("hsl_curve").
// Its points are (hue as a fraction of a turn, value); 0.65 is the neutral value.
#include "props/colour/ColourCurveProp.h"

#include <array>
#include <vector>

namespace Quorvel::Data {

class PList;

class DataHSLCurve : public ColourCurveProp {
    QV_SERIAL_CLASS(DataHSLCurve)
    DataHSLCurve(); // the project reader supplies the parameters
    explicit DataHSLCurve(Logic::NodeBase* node);

    static constexpr int kVectors = 20; // 10 segments of two vectors
    using Segments = std::array<glm::vec4, kVectors>;

    std::string GetEditor() const override { return "Prefab/UI/Mireva/HSLCurve"; }
    std::shared_ptr<NData> CreateInstanceForClone() const override { return std::make_shared<DataHSLCurve>(Node); }
    const char* MaterialName() const override { return "hsl_curve"; }
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;

    // The closed curve: the points sorted by hue, a segment from each to the next and one from the
    // last back to the first a turn on; the neutral line at 0.65 without points.
    static Segments GetShaderPoints(const PList& list, int& count);
    // Segment `count` as a Bezier from p1 to p2 with level control points half-way across.
    static void MakeSeg(Segments& out, int& count, glm::vec2 p1, glm::vec2 p2);

private:
    static Segments SegmentsOf(std::vector<glm::vec2> points, int& count);
};

} // namespace Quorvel::Data
