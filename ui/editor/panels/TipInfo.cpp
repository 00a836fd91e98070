/*
 * Gives each tip in the list a frame colour from its index.
 */
#include "ui/editor/panels/TipInfo.h"

#include <glm/gtx/color_space.hpp>

namespace Quorvel::UI {

float TipInfo::HueOf(int i) {
    if (i < 0) return 0.0f;
    // Later passes fill the gaps of earlier ones: index 3 gives 0.6, 7 gives 0.5, 12 gives 0.25.
    if (i < 5) return 0.2f * i;
    if (i < 10) return 0.2f * (i - 5) + 0.1f;
    if (i <= 19) return 0.1f * (i - 10) + 0.05f;
    return 0.0f;
}

glm::vec4 TipInfo::ColorOf(int i) { return glm::vec4(glm::rgbColor(glm::vec3(HueOf(i) * 360.0f, 1.0f, 1.0f)), 1.0f); }

} // namespace Quorvel::UI
