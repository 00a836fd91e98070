// The information and warning row: its height rule for both activations and its icon colour.
#include "EditorFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/UiShots.h"
#include "ui/props/UIWarningBox.h"

namespace QvTest {

using Quorvel::UI::UIWarningBox;

// Shows one warning row again and again and measures it after each activation. The two ways to
// activate differ in how they treat a requested height, while both fit the row to its text when
// the height is negative. The type passed along sets the icon's colour.
class WarningBox : public EditorTestBase {};

TEST_F(WarningBox, HeightFollowsTheActivationAndTheIconTheType) {
    ASSERT_NE(Open(), nullptr);
    UIWarningBox* row = UIWarningBox::Create(Editor()->Helper->Owner(), 600.0f);
    const std::string text = "This effect needs a video layer below it. Add one, or move the effect.";
    auto height = [row] { return Engine::UI::RectOf(row->Owner())->Rect().height; };
    row->Activate(text, -1.0f, UIWarningBox::Type::Info);
    const float fitted = height();
    // The text wraps at 600 - 56 - 12 = 532 units, and the row adds 10 to its measured height.
    EXPECT_NEAR(fitted, row->Info->MeasureText(600.0f - 56.0f - 12.0f).y + 10.0f, 0.5f);
    // Asked for 120, Activate() gives 80 and Activate2() gives 120; asked for 0, Activate() gives
    // 80 too.
    struct {
        bool second;
        float asked, height;
    } cases[] = {{false, 120.0f, 80.0f}, {true, 120.0f, 120.0f}, {true, -1.0f, fitted}, {false, 0.0f, 80.0f}};
    for (const auto& c : cases) {
        if (c.second) row->Activate2(text, c.asked, UIWarningBox::Type::Warning);
        else row->Activate(text, c.asked, UIWarningBox::Type::Warning);
        EXPECT_NEAR(height(), c.height, 0.5f) << c.second << " " << c.asked;
    }
    EXPECT_EQ(row->Icon->color, glm::vec4(1.0f, 0.92156863f, 0.015686275f, 1.0f));
    row->Activate(text, 80.0f, UIWarningBox::Type::Info);
    EXPECT_EQ(row->Icon->color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(row->GetHeight(), 80.0f);
    Engine::UI::RectOf(row->Owner())->SetAnchoredPosition(glm::vec2(200.0f, -200.0f)); // below the tool bar
    ui->Step(2);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-warning-row.png")));
    row->Deactivate();
    EXPECT_FALSE(row->Owner()->ActiveSelf());
}

} // namespace QvTest
