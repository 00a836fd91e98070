/*
 * Supplies the interface's colours and icon paths from tables built in code. Colour queries go
 * through CurTheme, which picks a theme by the number in PlayerConfig on every call, so a changed
 * setting takes effect at the next query; colours already copied into widgets stay as they are.
 * Palette colours do not depend on the theme. Icon queries walk an object's class chain through a
 * table of class names. Unknown indices and classes give fallback values rather than errors.
 */
#include "ui/kit/UIStyle.h"

#include "core/PlayerConfig.h"
#include "engine/serial/TypeInfo.h"
#include "model/nodes/Node.h"
#include "model/params/NData.h"

#include <algorithm>

namespace Quorvel::UI {
namespace {

glm::vec4 Rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }

ColorTheme Theme(EColorTheme id, glm::vec4 dark, glm::vec4 bkg, glm::vec4 front, float gradient, glm::vec4 frame1,
                 glm::vec4 frame2, glm::vec4 hi1, glm::vec4 hi2, glm::vec4 status) {
    // Filled by position, so the order here must match the order of ColorTheme's fields.
    return {id, dark, bkg, front, gradient, frame1, frame2, hi1, hi2, status};
}

// Dark surfaces with a light foreground, except ThemeLight; each theme keeps text at a high
// contrast on Bkg(0) to Bkg(2), where panels put it.
std::vector<ColorTheme> BuiltInThemes() {
    // Shared by the themes as their status colour, except ThemeLight, which needs a dark one on
    // its pale surfaces; Default and Dark also use it as their front colour.
    const glm::vec4 light = Rgb(0.92f, 0.92f, 0.94f);
    // The position in this list is the number CurTheme looks up, and GetThemeStrs returns names in
    // the same order. Inserting or moving a theme would make a stored number select a different
    // one; appending leaves the existing numbers alone.
    return {
        Theme(EColorTheme::Default, Rgb(0.07f, 0.07f, 0.08f), Rgb(0.13f, 0.14f, 0.16f), light, 0.3f,
              Rgb(0.27f, 0.52f, 0.95f), Rgb(0.45f, 0.47f, 0.52f), Rgb(0.30f, 0.62f, 1.0f), Rgb(1.0f, 0.78f, 0.25f),
              light),
        Theme(EColorTheme::Dark, Rgb(0.02f, 0.02f, 0.02f), Rgb(0.06f, 0.06f, 0.07f), light, 0.3f,
              Rgb(0.55f, 0.56f, 0.60f), Rgb(0.35f, 0.36f, 0.40f), Rgb(0.85f, 0.85f, 0.88f), Rgb(1.0f, 0.78f, 0.25f),
              light),
        Theme(EColorTheme::ThemeLight, Rgb(0.70f, 0.71f, 0.74f), Rgb(0.80f, 0.81f, 0.83f), Rgb(0.12f, 0.12f, 0.14f),
              0.2f, Rgb(0.18f, 0.45f, 0.90f), Rgb(0.50f, 0.52f, 0.56f), Rgb(0.15f, 0.45f, 0.95f),
              Rgb(0.85f, 0.45f, 0.05f), Rgb(0.10f, 0.10f, 0.12f)),
        Theme(EColorTheme::BlackPink, Rgb(0.05f, 0.04f, 0.05f), Rgb(0.12f, 0.10f, 0.12f), Rgb(0.98f, 0.88f, 0.94f),
              0.3f, Rgb(0.95f, 0.42f, 0.68f), Rgb(0.50f, 0.38f, 0.46f), Rgb(1.0f, 0.50f, 0.75f),
              Rgb(1.0f, 0.80f, 0.90f), light),
        Theme(EColorTheme::DarkPurple, Rgb(0.06f, 0.04f, 0.09f), Rgb(0.13f, 0.10f, 0.19f), Rgb(0.93f, 0.90f, 0.98f),
              0.3f, Rgb(0.62f, 0.45f, 0.98f), Rgb(0.42f, 0.36f, 0.52f), Rgb(0.70f, 0.55f, 1.0f),
              Rgb(1.0f, 0.78f, 0.25f), light),
        Theme(EColorTheme::LightBlue, Rgb(0.05f, 0.08f, 0.12f), Rgb(0.10f, 0.16f, 0.24f), Rgb(0.90f, 0.95f, 1.0f), 0.3f,
              Rgb(0.35f, 0.70f, 1.0f), Rgb(0.38f, 0.48f, 0.60f), Rgb(0.45f, 0.78f, 1.0f), Rgb(1.0f, 0.85f, 0.35f),
              light),
        Theme(EColorTheme::DarkGreen, Rgb(0.03f, 0.07f, 0.05f), Rgb(0.08f, 0.15f, 0.11f), Rgb(0.90f, 0.97f, 0.92f),
              0.3f, Rgb(0.30f, 0.82f, 0.52f), Rgb(0.36f, 0.50f, 0.42f), Rgb(0.40f, 0.90f, 0.60f),
              Rgb(1.0f, 0.85f, 0.35f), light),
        Theme(EColorTheme::DarkGolden, Rgb(0.07f, 0.06f, 0.03f), Rgb(0.15f, 0.13f, 0.08f), Rgb(0.98f, 0.94f, 0.84f),
              0.3f, Rgb(0.92f, 0.74f, 0.30f), Rgb(0.52f, 0.47f, 0.36f), Rgb(1.0f, 0.80f, 0.35f),
              Rgb(1.0f, 0.95f, 0.70f), light),
        Theme(EColorTheme::RedYellow, Rgb(0.08f, 0.03f, 0.03f), Rgb(0.18f, 0.07f, 0.07f), Rgb(1.0f, 0.94f, 0.80f), 0.3f,
              Rgb(0.98f, 0.78f, 0.22f), Rgb(0.55f, 0.36f, 0.30f), Rgb(1.0f, 0.82f, 0.25f), Rgb(1.0f, 0.45f, 0.35f),
              light),
    };
}

std::vector<glm::vec4> BuiltInPalette() {
    // PaletteColor looks these up by position, so the order is fixed for callers that pass a
    // number; new colours belong at the end.
    return {
        Rgb(0.20f, 0.56f, 1.00f), // 0 blue: highlight frames, pickers
        Rgb(0.95f, 0.30f, 0.30f), // 1 red: stop
        Rgb(0.30f, 0.80f, 0.45f), // 2 green: selected band, pass
        Rgb(1.00f, 0.58f, 0.20f), // 3 orange: selected curve segment, range lines
        Rgb(0.45f, 0.72f, 1.00f), // 4 frame fetch pending
        Rgb(0.35f, 0.85f, 0.55f), // 5 frame fetched, export
        Rgb(0.72f, 0.48f, 1.00f), // 6 influence editor, bookmarks
        Rgb(1.00f, 0.80f, 0.20f), // 7 yellow: highlight frames, warnings
        Rgb(0.30f, 0.85f, 0.90f), // 8
        Rgb(1.00f, 0.45f, 0.70f), // 9 face contour, path lines, parameter mode
        Rgb(0.25f, 0.72f, 0.66f), // 10 tool-box mode
    };
}

// Several classes can share one icon; path is what FindIcon returns for each of them.
struct IconRow {
    std::vector<std::string> classes;
    const char* path;
};
using IconTable = std::vector<IconRow>;

// The first row naming the object's class or one of its base classes wins.
std::string FindIcon(const Engine::Serial::Object* object, const IconTable& rows) {
    // No object gives an empty path, the same answer as a class without a row.
    if (!object) return "";
    for (const IconRow& row : rows)
        for (const Engine::Serial::TypeInfo* t = &object->GetTypeInfo(); t; t = t->Base()) {
            // The chain is walked from the object's own class up to its root for one row before
            // the next row is tried. Row order therefore outranks closeness: with the group row
            // first, a camera would match it through its base class and never reach its own row.
            const std::string name = t->ShortName();
            if (std::find(row.classes.begin(), row.classes.end(), name) != row.classes.end()) return row.path;
        }
    return "";
}

const IconTable& NodeIcons() {
    // Built on the first call and kept. The strings must equal the short names from the type
    // information, so renaming a class without changing its row loses the icon, or yields that of
    // a base class.
    static const IconTable rows = {
        {{"NodeMediaVideo"}, "SVG/video"},
        {{"NodeCamera"}, "SVG/camera"}, // a camera is a kind of group: its row comes first
        {{"NodeGroup"}, "SVG/group"},
        {{"NodeMediaImage"}, "SVG/image"},
        {{"NodeMediaAudio"}, "SVG/audio"},
        {{"NodeFill", "NodeSaber"}, "SVG/drop"},
        {{"NodeAdjustment"}, "SVG/adjustlayer"},
        {{"NodeShape"}, "SVG/shape"},
        {{"NodeShape2"}, "SVG/shape2"},
        {{"NodeViewText", "NodeViewText2", "NodeViewText3D"}, "SVG/text"},
        {{"NodeViewModel", "NodeViewModelCustom"}, "SVG/3d"},
    };
    return rows;
}

const IconTable& PropIcons() {
    // As with the node table, a derived class that needs its own icon must stand above the row of
    // its base. Classes listed in the same row are interchangeable in order.
    static const IconTable rows = {
        {{"DataTransform"}, "SVG/transform"},
        {{"DataEffect", "DataRepeTile", "DataSaber", "DataAudioSpectrum", "DataTwitch"}, "SVG/effect"},
        {{"DataAudio"}, "SVG/audio"},
        {{"DataHumanClip"}, "SVG/human"},
        {{"DataClippingMask"}, "SVG/mask"},
        {{"DataTimeRemap", "DataSpeedRamp"}, "SVG/time"},
        {{"DataProjectSetting"}, "SVG/setting"},
        {{"DataViewModel"}, "SVG/3d"},
        {{"DataText", "DataText2", "DataText3D", "DataTextAnimation", "DataTextAnimation3D", "DataTextPathWarp",
          "DataTextCircularWarp", "DataTextCounter"},
         "SVG/text"},
        {{"DataShape", "DataShapeMask"}, "SVG/shape"},
        {{"DataShape2"}, "SVG/shape2"},
        {{"DataBlend"}, "SVG/blend"},
        {{"DataColorCurve", "DataHSLAdjust", "DataHSLCurve", "DataColorMask", "DataColorGrading", "DataCustomLut"},
         "SVG/cc"},
        {{"DataPaint"}, "SVG/brush"},
        {{"DataMotionTracker"}, "SVG/tracking"},
        {{"DataExtruder", "DataFracture", "DataParticulate", "DataShatter", "DataBallAction"}, "SVG/3d"},
        {{"Data3DSettings"}, "SVG/camera"},
        {{"DataPuppet"}, "SVG/puppet"},
        {{"DataFlowMap", "DataLiquify"}, "SVG/brush"},
        {{"DataFaceDIY"}, "SVG/human"},
        {{"DataAudioFilter"}, "SVG/audio"},
        {{"DataPolygonDeform"}, "SVG/pentool"},
        {{"DataTimeEffect"}, "SVG/time"},
        {{"DataCameraTracker"}, "SVG/camera"},
        {{"DataAdjustment"}, "SVG/adjustlayer"},
        {{"DataAISAM2"}, "SVG/background"},
        {{"DataMeshWarp"}, "SVG/mesh"},
        {{"DataMoveAlongPath", "DataPathMirror"}, "SVG/pentool"},
    };
    return rows;
}

} // namespace

const char* ToString(EColorTheme theme) {
    // Indexed by the enum's value, so the names must follow its order; a new theme needs both a
    // name here and a higher bound in the check below.
    static const char* names[] = {"Default",   "Dark",      "ThemeLight", "BlackPink", "DarkPurple",
                                  "LightBlue", "DarkGreen", "DarkGolden", "RedYellow"};
    const int i = static_cast<int>(theme);
    // Values outside the table are named as the default theme, so the result is never null.
    return i >= 0 && i < 9 ? names[i] : "Default";
}

UIStyle::UIStyle() : Themes(BuiltInThemes()), Palette(BuiltInPalette()) {}

UIStyle& UIStyle::Instance() {
    static UIStyle style;
    return style;
}

const ColorTheme& UIStyle::CurTheme() const {
    // Static so that the returned reference stays valid after the call.
    static const ColorTheme fallback;
    if (Themes.empty()) return fallback;
    const int i = PlayerConfig::ColorTheme();
    // A number outside the list, such as 9 with the nine built-in themes or -1, selects the first
    // theme. The result refers into Themes, so it should not be held across a change to that list.
    return i >= 0 && i < static_cast<int>(Themes.size()) ? Themes[static_cast<size_t>(i)] : Themes.front();
}

std::vector<std::string> UIStyle::GetThemeStrs() const {
    std::vector<std::string> out;
    // The underscore turns a name into a key of the form used for localised texts elsewhere, for
    // example "_DarkPurple".
    for (const ColorTheme& t : Themes) out.push_back(std::string("_") + ToString(t.Theme));
    return out;
}

glm::vec4 UIStyle::PaletteColor(int index) const {
    // Opaque magenta marks an index that has no colour, such as -1 or 11 with the eleven built-in
    // entries.
    if (index < 0 || index >= static_cast<int>(Palette.size())) return {1.0f, 0.0f, 1.0f, 1.0f};
    return Palette[static_cast<size_t>(index)];
}

glm::vec4 UIStyle::Front(float level) const {
    const ColorTheme& t = CurTheme();
    // Each level moves the colour by a quarter of the theme's gradient. In Default, level 2 gives
    // 0.3 * 0.25 * 2 = 0.15, so 0.92 becomes 0.77. The level is not limited here, unlike in Bkg.
    const float d = t.Gradient * 0.25f * level;
    const glm::vec4 c = t.FrontColor;
    // Moves the foreground away from its own extreme: light colours get darker and dark ones
    // lighter, so ThemeLight's 0.12 becomes 0.22 at level 2. Only red and blue decide which case
    // applies, and alpha is left unchanged.
    const float sign = (c.r > 0.5f && c.b > 0.5f) ? -1.0f : 1.0f;
    return {c.r + sign * d, c.g + sign * d, c.b + sign * d, c.a};
}

glm::vec4 UIStyle::Bkg(float level) const {
    const ColorTheme& t = CurTheme();
    // Levels count from 0 to 4 and are cut at both ends; a NaN fails the comparison and counts as
    // 0. In Default, level 1 adds 0.25 * 0.3 = 0.075, taking red from 0.13 to 0.205, and level 4
    // or more adds the full 0.3.
    const float s = level >= 0.0f ? std::min(level, 4.0f) * 0.25f : 0.0f;
    return t.BkgColor + glm::vec4(std::clamp(s, 0.0f, 1.0f) * t.Gradient);
}

// The path already includes the "SVG/" prefix; an empty string means no icon was found.
std::string UIStyle::LoadNodeIcon(const Logic::Node* node) { return FindIcon(node, NodeIcons()); }

std::string UIStyle::LoadPropIcon(const Data::NData* prop) { return FindIcon(prop, PropIcons()); }

} // namespace Quorvel::UI
