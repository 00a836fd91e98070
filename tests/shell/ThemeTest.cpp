/*
 * Checks the colours that follow from the stored theme index, the icon chosen for a node or
 * property, and the generated pattern textures. The theme tests store an index through
 * PlayerConfig and read the result back from the single UIStyle instance and the shell accent.
 * That index outlives a test, so the fixture sets it back to 0 afterwards. The icon and texture
 * tests store no theme and run without the fixture.
 */
#include "core/PlayerConfig.h"
#include "media/props/DataAudioFilter.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "props/effects/DataEffect.h"
#include "props/shapes/DataInnerMask.h"
#include "engine/ui/IconCache.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/UIStyleTextures.h"

#include <gtest/gtest.h>

#include <memory>

using Quorvel::PlayerConfig;
using Quorvel::UI::EColorTheme;
using Quorvel::UI::UIStyle;

namespace {

// Compares alpha as well as the colour, within a small tolerance because shades are computed in
// floats. A failed channel does not stop the loop, so one run reports every channel that is off.
void ExpectColor(glm::vec4 got, glm::vec4 want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "channel " << i;
}

class ThemeTest : public ::testing::Test {
protected:
    // Runs even when a test stops at a failed ASSERT. Tests that read colours before storing an
    // index, such as the accent's blue, rely on starting from theme 0.
    void TearDown() override { PlayerConfig::SetColorTheme(0); }
};

TEST_F(ThemeTest, LevelZeroIsTheThemeColourAndBackgroundLevelsClampAtFour) {
    const UIStyle& s = UIStyle::Instance();
    ExpectColor(s.Front(0), s.CurTheme().FrontColor);
    ExpectColor(s.Bkg(0), s.CurTheme().BkgColor);
    ExpectColor(s.Bkg(8), s.Bkg(4));
    ExpectColor(s.Bkg(-1), s.Bkg(0));
    // Gradient is one number spread over all four channels, so level 4 is the theme's background
    // plus one full Gradient.
    ExpectColor(s.Bkg(4), s.CurTheme().BkgColor + glm::vec4(s.CurTheme().Gradient)); // alpha included
}

TEST_F(ThemeTest, ForegroundShadesDarkenALightForegroundAndLightenADarkOne) {
    const UIStyle& s = UIStyle::Instance();
    for (int i = 0; i < static_cast<int>(s.Themes.size()); ++i) {
        PlayerConfig::SetColorTheme(i);
        const glm::vec4 f = s.CurTheme().FrontColor;
        const float half = s.CurTheme().Gradient * 0.5f;
        // Only red and blue decide whether a foreground counts as light: (0.9, 0.2, 0.9) is light,
        // (0.9, 0.9, 0.2) is dark.
        const bool light = f.r > 0.5f && f.b > 0.5f;
        const glm::vec4 f2 = s.Front(2);
        // Level 2 moves a channel by half the Gradient, down for a light foreground and up for a
        // dark one. With a Gradient of 0.2, a light green of 0.9 becomes 0.8.
        EXPECT_NEAR(f2.g, f.g + (light ? -half : half), 1e-5f) << ToString(s.CurTheme().Theme);
        // Unlike the background levels, foreground shades leave alpha as it is.
        EXPECT_FLOAT_EQ(f2.a, f.a);
    }
    // The loop leaves the last theme stored, so the light one is chosen again by its enum value,
    // which doubles as the stored index.
    PlayerConfig::SetColorTheme(static_cast<int>(EColorTheme::ThemeLight));
    EXPECT_TRUE(s.IsWhiteColor());
    EXPECT_GT(s.Front(2).r, s.Front(0).r) << "the light theme's dark text gets lighter by level";
}

TEST_F(ThemeTest, StoredThemeIndexOutOfRangeFallsBackToTheFirst) {
    const UIStyle& s = UIStyle::Instance();
    // Starting from a valid index other than 0 shows that the first bad value really changes the
    // theme back.
    PlayerConfig::SetColorTheme(3);
    EXPECT_EQ(s.CurTheme().Theme, EColorTheme::BlackPink);
    // There are nine theme keys, so 8 is the last index and 9 the first one past the end.
    for (int bad : {-1, 9, 1000}) {
        PlayerConfig::SetColorTheme(bad);
        EXPECT_EQ(s.CurTheme().Theme, EColorTheme::Default) << bad;
    }
}

// The shell's accent is the theme's frame colour: the default theme keeps its blue, the others
// their own.
TEST_F(ThemeTest, TheShellAccentFollowsTheTheme) {
    const UIStyle& s = UIStyle::Instance();
    ExpectColor(Quorvel::UI::ShellColors::Accent(), {0.27f, 0.52f, 0.95f, 1.0f});
    for (int i = 0; i < static_cast<int>(s.Themes.size()); ++i) {
        PlayerConfig::SetColorTheme(i);
        ExpectColor(Quorvel::UI::ShellColors::Accent(), s.Themes[static_cast<size_t>(i)].FrameColor1);
    }
}

TEST_F(ThemeTest, ThemeKeysAndPaletteRoles) {
    const UIStyle& s = UIStyle::Instance();
    const auto keys = s.GetThemeStrs();
    // Fatal on purpose: the lines below index up to keys[8].
    ASSERT_EQ(keys.size(), 9u);
    EXPECT_EQ(keys[0], "_Default");
    EXPECT_EQ(keys[2], "_ThemeLight");
    EXPECT_EQ(keys[8], "_RedYellow");
    ASSERT_GE(s.Palette.size(), 11u);
    EXPECT_GT(s.PaletteColor(0).b, s.PaletteColor(0).r) << "0 is the frames' blue";
    EXPECT_GT(s.PaletteColor(7).r, s.PaletteColor(7).b) << "7 is the warnings' yellow";
    // An index far past the palette gives opaque magenta instead of reading beyond the list.
    ExpectColor(s.PaletteColor(99), {1, 0, 1, 1});
}

TEST(ThemeIcons, FirstMatchingRowOfTheClassOrABaseWins) {
    using namespace Quorvel;
    // The temporary shared_ptr lives until the end of the full expression, so the raw pointer
    // stays valid during the lookup.
    EXPECT_EQ(UIStyle::LoadNodeIcon(std::make_shared<Logic::NodeCamera>().get()), "SVG/camera");
    EXPECT_EQ(UIStyle::LoadNodeIcon(std::make_shared<Logic::NodeGroup>().get()), "SVG/group");
    EXPECT_EQ(UIStyle::LoadNodeIcon(std::make_shared<Logic::NodeMediaVideo>().get()), "SVG/video");
    EXPECT_EQ(UIStyle::LoadNodeIcon(nullptr), "");
    EXPECT_EQ(UIStyle::LoadPropIcon(std::make_shared<Data::DataTransform>().get()), "SVG/transform");
    EXPECT_EQ(UIStyle::LoadPropIcon(std::make_shared<Data::DataEffect>().get()), "SVG/effect");
    EXPECT_EQ(UIStyle::LoadPropIcon(std::make_shared<Data::DataTimeRemap>().get()), "SVG/time");
    EXPECT_EQ(UIStyle::LoadPropIcon(std::make_shared<Data::DataAudioFilter>().get()), "SVG/audio");
    EXPECT_EQ(UIStyle::LoadPropIcon(std::make_shared<Data::DataInnerMask>().get()), "") << "inner masks have no icon";
}

TEST(ThemeIcons, EveryIconTheTablesNameIsShipped) {
    // The tables' resource paths and the shell's own icons resolve to files that rasterise.
    for (const char* name :
         {"video",   "camera",  "group", "image",     "audio",    "drop",   "adjustlayer", "shape",
          "shape2",  "text",    "3d",    "transform", "effect",   "human",  "mask",        "time",
          "setting", "blend",   "cc",    "brush",     "tracking", "puppet", "pentool",     "background",
          "mesh",    "warning", "pass",  "check",     "expand",   "close",  "loading",     "circle",
          "finger",  "add",     "copy",  "delete",    "edit"}) {
        const std::string file = Engine::UI::IconCache::Resolve(std::string("SVG/") + name);
        std::vector<unsigned char> rgba;
        ASSERT_TRUE(Engine::UI::IconCache::Rasterize(file, 24, 24, rgba)) << name;
        int ink = 0;
        // Starts at byte 3 and steps by 4 to visit only alpha. Of the 576 pixels, more than 10
        // must be over half opaque, which catches a file that loads but draws nothing.
        for (size_t i = 3; i < rgba.size(); i += 4) ink += rgba[i] > 128;
        EXPECT_GT(ink, 10) << name;
    }
}

} // namespace

namespace {

TEST(ThemeTextures, CheckerAndDashPatterns) {
    using Quorvel::UI::UIStyleTextures;
    auto checker = UIStyleTextures::Checker();
    ASSERT_NE(checker, nullptr);
    std::uint8_t a[4], b[4], c[4];
    checker->GetPixel32(0, 0, a);
    checker->GetPixel32(8, 0, b);
    // One cell right and one cell up or down flips the shade twice, so (8, 8) is back to the shade
    // of (0, 0).
    checker->GetPixel32(8, 8, c);
    EXPECT_NE(a[0], b[0]) << "neighbouring cells differ";
    EXPECT_EQ(a[0], c[0]) << "diagonal cells match";
    EXPECT_EQ(UIStyleTextures::Checker(), checker) << "made once";
    auto dash = UIStyleTextures::Dashtexture();
    // The pattern is told by alpha alone: x = 1 lies on the dash and x = 6 in the gap.
    dash->GetPixel32(1, 0, a);
    dash->GetPixel32(6, 0, b);
    EXPECT_EQ(a[3], 255);
    EXPECT_EQ(b[3], 0);
    EXPECT_NE(UIStyleTextures::ImageBrokenBkg(), UIStyleTextures::VideoBrokenBkg());
}

} // namespace
