/*
 * Cuts stored brush strokes down to a bounded replay cost. A stroke first gets usable settings,
 * then loses points without finite coordinates, then is truncated to what the shared budget still
 * allows, and the points left are pulled close to the canvas. The budget passes by reference from
 * stroke to stroke, so the same object must serve a whole canvas, and strokes handled earlier are
 * served first.
 */
#include "vision/paint/StrokeLimits.h"

#include "core/Config.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "model/nodes/LoadLimits.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

namespace {
// The finite test comes first because clamp would pass a NaN through unchanged; an infinity also
// takes the fallback, not the nearer bound.
float Within(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
} // namespace

double StrokeLimits::DabTexels(float size) {
    // A size of 3.7 gives a side of 7 and 49 texels. Size 0 still gives 1, which keeps the
    // division in Hold away from zero.
    const double side = std::min(2.0 * std::trunc(std::max(size, 0.0f)) + 1.0, double(Config::MAX_RES));
    return side * side;
}

bool StrokeLimits::Hold(PaintPoints& points, float& size, float& softness, float& spacing, Budget& budget) const {
    const float stored[] = {size, softness, spacing};
    size = Within(size, minSize, maxSize, minSize);
    softness = Within(softness, 0.0f, 1.0f, 0.0f);
    spacing = Within(spacing, minSpacing, maxSpacing, minSpacing);
    // Written as a negated equality so that a stored NaN, which equals nothing, counts as a
    // change.
    bool changed = !(stored[0] == size && stored[1] == softness && stored[2] == spacing);
    const size_t before = points.size();
    // Unusable points go before the budget is applied, so they use up none of it.
    std::erase_if(points, [](const auto& p) { return !p || !std::isfinite(p->X) || !std::isfinite(p->Y); });
    const double cost = DabTexels(size);
    // At size 10 a dab costs 21 * 21 = 441 texels, so 1000 remaining texels pay for 2 points.
    const size_t affordable = static_cast<size_t>(std::floor(std::max(budget.texels, 0.0) / cost));
    // The stroke's own count is among the minima, so this resize can only drop points from the
    // end.
    points.resize(std::min({points.size(), budget.points, affordable}));
    budget.points -= points.size();
    budget.texels -= cost * static_cast<double>(points.size());
    for (const auto& p : points) {
        const glm::vec2 held = glm::clamp(p->Pos(), glm::vec2(-1.5f), glm::vec2(1.5f));
        if (held != p->Pos()) changed = true;
        p->X = held.x;
        p->Y = held.y;
    }
    return changed || points.size() != before;
}

void StrokeLimits::LogHeld(const std::string& prop, int strokes) {
    if (strokes <= 0) return;
    // A project being read tells its owner, and its next save writes the held strokes.
    Logic::LoadLimits::NoteHeldStrokes(strokes);
    Engine::Log::Warning(prop + ": " + std::to_string(strokes) +
                         " stored strokes outside the brush's limits (size, softness, spacing, " +
                         std::to_string(kMaxReplayPoints) + " points and " +
                         std::to_string(static_cast<long long>(kMaxReplayTexels)) +
                         " dabbed texels in all) were held to them");
}

bool StrokeLimits::ReplayCancelled() { return Engine::Application::QuitRequested(); }

} // namespace Quorvel::Data
