#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace Engine::UI {

glm::vec2 CanvasScaler::ActiveReference(glm::vec2 screen) const {
    const bool landscape = screen.x > screen.y;
    if (landscape && landscapeReferenceResolution.x > 0 && landscapeReferenceResolution.y > 0)
        return landscapeReferenceResolution;
    return referenceResolution;
}

float CanvasScaler::ComputeScale(glm::vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    const glm::vec2 ref = ActiveReference(screen);
    if (!(ref.x > 0) || !(ref.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
    // Blend in log space so that halving one axis and doubling the other cancel out.
    const float w = std::log2(screen.x / ref.x), h = std::log2(screen.y / ref.y);
    if (expand) return std::exp2(std::fmin(w, h));
    const float t = std::fmin(std::fmax(matchWidthOrHeight, 0.0f), 1.0f);
    return std::exp2(w + (h - w) * t);
}

} // namespace Engine::UI
