#pragma once
// One selectable colour theme: surfaces, foreground, frame and highlight colours, and the step
// between shade levels that UIStyle derives lighter and darker tones with.
#include <glm/glm.hpp>

namespace Quorvel::UI {

enum class EColorTheme : int {
    Default = 0,
    Dark = 1,
    ThemeLight = 2,
    BlackPink = 3,
    DarkPurple = 4,
    LightBlue = 5,
    DarkGreen = 6,
    DarkGolden = 7,
    RedYellow = 8
};
const char* ToString(EColorTheme theme);

struct ColorTheme {
    EColorTheme Theme = EColorTheme::Default;
    glm::vec4 DarkColor{0.0f};
    glm::vec4 BkgColor{0.0f};
    glm::vec4 FrontColor{0.0f};
    float Gradient = 0.3f;
    glm::vec4 FrameColor1{0.0f};
    glm::vec4 FrameColor2{0.0f};
    glm::vec4 HighlightColor1{1.0f};
    glm::vec4 HighlightColor2{1.0f};
    glm::vec4 StatusFrontColor{1.0f};
};

} // namespace Quorvel::UI
