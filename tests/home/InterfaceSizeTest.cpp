// The "Interface Size" setting on a desktop: each step scales the window-following canvases by
// its factor over the factor of "Medium" (the default look), the home screen at once when the
// row changes and the editor when it opens; "Original" keeps the window's scale.
#include "HomeScreenFixture.h"
#include "editor/EditorFixture.h"

#include "core/PlayerConfig.h"
#include "engine/ui/CanvasScaler.h"
#include "core/Extension.h"
#include "ui/account/ui2/UIManager.h"
#include "ui/editor/UIAdjust.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/home/UISetting.h"
#include "ui/home/UISettingEnum.h"

namespace QvTest {
namespace {

// Holds one table of size options against the places that use them: the multiplier itself, the
// open home screen and the editor. The home screen tests pick an option through the explorer that
// the settings row opens, and expect the open canvas to follow. The editor test stores the number
// directly and opens the editor anew for each size. Scales are compared with the scale at
// "Medium", whose multiplier is 1.
struct SizeCase {
    const char* option;
    int stored;
    float multiplier;
};
// Factors 1, 0.94, 0.85, 0.8, 0.77, 0.73, 0.68 over the "Medium" factor 0.8.
constexpr SizeCase kSizes[] = {
    {"_original", 0, 1.0f}, {"_big3", 1, 1.25f},     {"_big2", 2, 1.175f},    {"_big1", 3, 1.0625f},
    {"_medium", 4, 1.0f},   {"_small3", 5, 0.9625f}, {"_small2", 6, 0.9125f}, {"_small1", 7, 0.85f},
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class InterfaceSizeHome : public HomeScreenTest {};

} // namespace

// For example "_big3" is 1 / 0.8 = 1.25 and "_small1" is 0.68 / 0.8 = 0.85.
TEST(InterfaceSize, EachStepIsItsFactorOverMedium) {
    for (const SizeCase& c : kSizes) {
        Quorvel::PlayerConfig::SetUISize(c.stored);
        EXPECT_NEAR(Quorvel::UI::UIAdjust::SizeMultiplier(), c.multiplier, 1e-5f) << c.option;
    }
    // Wipes the preferences so that the last size tried does not reach later tests.
    Engine::Prefs::DeleteAll();
}

TEST_F(InterfaceSizeHome, TheHomeScreenTakesTheChosenSizeAtOnce) {
    Open(Quorvel::EHomeMode::PRO);
    Tap(Find("Top/SettingBtn"));
    Quorvel::UI::UISettingEnum* row = home->Setting->UISize;
    const glm::vec2 screen(1280.0f, 720.0f);
    // With a base scale of 1 at this screen size, the scale after each pick can be compared with
    // the multiplier itself.
    EXPECT_NEAR(home->Scaler->ComputeScale(screen), 1.0f, 1e-4f) << "the default look";
    for (const SizeCase& c : kSizes) {
        row->OnClickText();
        ui->Step(2);
        Quorvel::UI::UIExplorer* browser = row->Browser();
        ASSERT_NE(browser, nullptr);
        // Calls the explorer's handler with a path made of the page's name, a slash and the
        // option, in place of a tap on an item. The test then closes the explorer itself, and the
        // next round opens another.
        browser->GetHandler()(browser->CurrentPage()->Name + "/" + c.option);
        browser->Destroy();
        ui->Step(3);
        EXPECT_EQ(Quorvel::PlayerConfig::UISize(), c.stored);
        EXPECT_NEAR(home->Scaler->ComputeScale(screen), c.multiplier, 1e-4f) << c.option;
    }
}

// The second UI layer (dialogs, notices, the feedback view) takes the pick at once too.
TEST_F(InterfaceSizeHome, TheSecondLayerTakesTheChosenSizeAtOnce) {
    Quorvel::UI2::InstallSecondLayer();
    Quorvel::UI2::UIManager* second = Quorvel::UI2::UIManager::Instance();
    ASSERT_NE(second, nullptr);
    Open(Quorvel::EHomeMode::PRO);
    Tap(Find("Top/SettingBtn"));
    Quorvel::UI::UISettingEnum* row = home->Setting->UISize;
    // One option from each end of the table, so that every pick has to move the scale.
    for (const char* option : {"_small1", "_big3"}) {
        const float before = second->PanelSettings->scaleFactor;
        row->OnClickText();
        ui->Step(2);
        Quorvel::UI::UIExplorer* browser = row->Browser();
        ASSERT_NE(browser, nullptr);
        browser->GetHandler()(browser->CurrentPage()->Name + "/" + option);
        browser->Destroy();
        ui->Step(2);
        EXPECT_GT(Quorvel::PlayerConfig::UIScale(), 0.0f);
        EXPECT_NEAR(second->PanelSettings->scaleFactor, Quorvel::PlayerConfig::UIScale(), 1e-5f) << option;
        // Without this, a layer that stayed at one scale could pass whenever that scale happened
        // to equal UIScale().
        EXPECT_NE(second->PanelSettings->scaleFactor, before) << option;
        EXPECT_EQ(row->Text->Text(), Quorvel::Extension::LocString(option));
    }
}

class InterfaceSizeEditor : public EditorTestBase {};

TEST_F(InterfaceSizeEditor, TheEditorOpensAtTheChosenSize) {
    const glm::vec2 screen(1280.0f, 800.0f);
    float medium = 0.0f;
    // 4 ("Medium") has to come first: its scale becomes the base for the others, so size 1 is then
    // expected at medium * 1.25.
    for (int size : {4, 1, 7, 0}) {
        SCOPED_TRACE(size);
        Quorvel::PlayerConfig::SetUISize(size);
        ASSERT_NE(Open(1280, 800), nullptr);
        const float scale = Editor()->AppCanvasScaler->ComputeScale(screen);
        if (size == 4) medium = scale;
        EXPECT_NEAR(scale, medium * Quorvel::UI::UIAdjust::SizeMultiplier(), 1e-4f);
        EXPECT_TRUE(Editor()->View()) << "laid out";
        // The size is taken when the editor opens, so each round closes it and drops the UI before
        // the next size is stored.
        Quit();
        ui.reset();
    }
    // If every scale were 0, the comparisons in the loop would all hold; this rules that out.
    EXPECT_GT(medium, 0.0f);
}

} // namespace QvTest
