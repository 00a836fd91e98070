#pragma once
// The shapes of one key segment as a polyline in screen coordinates: a hold step, an eased
// interpolation and a cubic Bezier (straight lines are Beziers with the controls on their
// anchors). Each writes `segments` + 1 points from `index` on and refuses, changing nothing,
// when they do not fit the list.
#include "core/Easing.h"

#include <glm/vec2.hpp>

#include <vector>

namespace Engine::UI {
class UiLineRenderer;
}

namespace Quorvel::UI {

class CurveLines {
public:
    // The point count of every curve line of the editors (60 segments).
    static constexpr int Segments = 60;

    static bool MakeHoldCurve(std::vector<glm::vec2>& points, glm::vec2 p0, glm::vec2 p1, int segments, int index);
    static bool MakeInterpolationCurve(std::vector<glm::vec2>& points, glm::vec2 p0, glm::vec2 p1, int segments,
                                       int index, EInterpolation interpolation, EEasing easing, float px, float py);
    static bool MakeCPCurve(std::vector<glm::vec2>& points, glm::vec2 anchor1, glm::vec2 control1, glm::vec2 anchor2,
                            glm::vec2 control2, int segments, int index);
    // A straight line of `Segments` segments.
    static std::vector<glm::vec2> Straight(glm::vec2 a, glm::vec2 b);

    // Hands screen points to a line drawn under any rectangle (its own space may be offset).
    static void SetScreenPoints(Engine::UI::UiLineRenderer* line, const std::vector<glm::vec2>& screen);
    // The line's points back in screen coordinates.
    static std::vector<glm::vec2> ScreenPoints(const Engine::UI::UiLineRenderer* line);

private:
    static bool Fits(const std::vector<glm::vec2>& points, int segments, int index);
};

} // namespace Quorvel::UI
