#pragma once
// The one theme service: the selectable colour themes, the accent palette, shared UI constants,
// shades derived from the current theme, and the icon of a layer or a prop. Every panel tints
// its controls through it, so a theme change reaches every later colour query at once.
#include "ui/kit/ColorTheme.h"

#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
}
namespace Quorvel::Data {
class NData;
}

namespace Quorvel::UI {

class UIStyle {
public:
    static constexpr float SWIPE_TIME = 0.3f;
    static constexpr int MAX_GRADING_LEVEL = 4;

    static UIStyle& Instance();

    std::vector<ColorTheme> Themes;
    // Accent colours by fixed index: 0 the blue of highlight frames, 7 the yellow of warnings ...
    std::vector<glm::vec4> Palette;
    float TimeLineZoom = 1.0f;
    float SelectOutLineBlur = 0.02f;

    // Themes[PlayerConfig.ColorTheme]; the first theme when the stored index is out of range.
    const ColorTheme& CurTheme() const;
    glm::vec4 DarkColor() const { return CurTheme().DarkColor; }
    glm::vec4 BkgColor() const { return CurTheme().BkgColor; }
    glm::vec4 FrontColor() const { return CurTheme().FrontColor; }
    float Gradient() const { return CurTheme().Gradient; }
    glm::vec4 FrameColor1() const { return CurTheme().FrameColor1; }
    glm::vec4 FrameColor2() const { return CurTheme().FrameColor2; }
    glm::vec4 HighlightColor1() const { return CurTheme().HighlightColor1; }
    glm::vec4 HighlightColor2() const { return CurTheme().HighlightColor2; }
    bool IsWhiteColor() const { return CurTheme().Theme == EColorTheme::ThemeLight; }
    // "_" + each theme's name, in array order (the settings screen's localisation keys).
    std::vector<std::string> GetThemeStrs() const;
    // A palette colour; opaque magenta for an index the palette lacks (a wrong index shows).
    glm::vec4 PaletteColor(int index) const;

    // Foreground shade: level 0 is FrontColor; higher levels are darker on a light foreground,
    // brighter on a dark one, by Gradient / 4 per level (alpha kept, no clamping).
    glm::vec4 Front(float level) const;
    // Background shade: BkgColor plus min(level, 4) / 4 of Gradient on every channel.
    glm::vec4 Bkg(float level) const;

    // The icon resource path ("SVG/...") of a layer or a prop, "" when it has none. The shared
    // textures (checker, broken-media stand-ins, line strips) are UIStyleTextures.
    static std::string LoadNodeIcon(const Logic::Node* node);
    static std::string LoadPropIcon(const Data::NData* prop);

private:
    UIStyle();
};

} // namespace Quorvel::UI
