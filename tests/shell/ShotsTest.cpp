/*
 * Draws the dialog, the toast, the popup menu and the highlight frame over a mock editor panel,
 * through a headless GL context. The setup builds the panel on the shell fixture's canvas, and the
 * first three tests open one widget each and hand over to a shared helper that steps the scene and
 * saves a PNG. Those tests check little more than that a picture was written, since a person
 * judges the look. The frame test instead captures the pixels and compares a few of them with the
 * style's colours. Without a context the tests are skipped.
 */
#include "ShellFixture.h"
#include "gpu/GpuTestContext.h"

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiControls.h"
#include "engine/scene/Templates.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIFrame.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIStyle.h"

#include <filesystem>

// Pictures of the shell's widgets over a mock editor background, for a person to look at.
namespace {

class ShellShotsTest : public QvTest::ShellTest {
protected:
    void SetUp() override {
        QvTest::ShellTest::SetUp();
        // The skip returns from SetUp, so nothing below it runs and `tool` stays null. GoogleTest
        // then leaves out the test body but still calls TearDown, which is why the base setup has
        // to come first.
        if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
        // A mock editor: a dark surface with a tool row, so the widgets show against a panel.
        const auto& style = Quorvel::UI::UIStyle::Instance();
        Engine::UI::Image* bg = Engine::UI::UiControls::CreateImage(editor, "Surface", style.Bkg(0));
        Engine::UI::RectOf(bg->Owner())->StretchToParent();
        Engine::UI::Image* bar = Engine::UI::UiControls::CreateImage(editor, "ToolBar", style.Bkg(2));
        Engine::UI::RectTransform* r = Engine::UI::RectOf(bar->Owner());
        // The bar spans the top edge: a zero width delta between anchors 0 and 1 means the full
        // width, and the top pivot makes its 60 units hang down from the edge.
        r->SetAnchors({0, 1}, {1, 1});
        r->SetPivot({0.5f, 1});
        r->SetSizeDelta({0, 60});
        tool = Engine::UI::UiControls::CreateImage(bar->Owner(), "Tool", style.Front(0));
        tool->SetIcon("SVG/shape");
        Engine::UI::RectTransform* t = Engine::UI::RectOf(tool->Owner());
        t->SetAnchors({0, 0.5f}, {0, 0.5f});
        t->SetAnchoredPosition({40, 0});
        t->SetSizeDelta({32, 32});
    }
    // The assertion in here ends only this helper, not the test that called it, so code after a
    // Shoot call would still run. The size floor of 1000 bytes shows that something was written,
    // not that it looks right.
    void Shoot(const std::string& name) {
        ui->Step(3);
        const std::string path = QvTest::ShotPath(name);
        ASSERT_TRUE(ui->SavePng(path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    }
    Engine::UI::Image* tool = nullptr;
};

TEST_F(ShellShotsTest, Dialog) {
    overlay->Dlg->ActivateAsk(
        true, "Delete the layer?",
        "The layer \"Title card\" and its 4 props are removed. You can undo this with Ctrl+Z.", "_delete", "_cancel",
        [] {}, [] {});
    Shoot("dialog.png");
}

TEST_F(ShellShotsTest, Toast) {
    overlay->Info->Activate({0, 260}, "Project saved", 3.0f, false);
    Shoot("toast.png");
}

TEST_F(ShellShotsTest, OpenPopMenu) {
    using Quorvel::UI::UIPopMenuItemData;
    // Both closures of the last menu item hold this by reference, so it has to live for as long as
    // the menu may ask for its state, here through the drawing in Shoot.
    bool snap = true;
    UIPopMenuItemData align("Align", "transform", [] {});
    align.SubMenu = std::make_shared<Quorvel::UI::UIPopMenuList>(Quorvel::UI::UIPopMenuList{{"Left", "", [] {}}});
    UIPopMenuItemData paste("Paste", "copy", [] {});
    paste.Disabled = true;
    Quorvel::UI::UIPopMenu* menu = Quorvel::UI::UIPopMenu::Open(editor);
    ASSERT_NE(menu, nullptr);
    // The menu gets the tool's rectangle as well as its centre, both in world coordinates, so the
    // tool must already be placed.
    const Engine::UI::UiRect toolRect = Engine::UI::RectOf(tool->Owner())->WorldRect();
    menu->Activate(toolRect.Center(), toolRect, tool,
                   {{"Duplicate", "copy", [] {}},
                    {"Delete", "delete", [] {}},
                    align,
                    paste,
                    {"Snap to grid", [&] { return snap; }, [&] { snap = !snap; }}});
    Shoot("popmenu.png");
}

TEST_F(ShellShotsTest, HighlightFrameDrawsAnOutlineOfItsThickness) {
    Engine::SceneObject* f = Engine::Templates::Instantiate("Prefab/UI/Frame", editor);
    Engine::UI::RectTransform* r = Engine::UI::RectOf(f);
    // Anchors and pivot at the bottom left make the numbers plain: the frame covers x 100 to 300
    // and y 100 to 200, below the tool row, which starts at y 540.
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetAnchoredPosition({100, 100});
    r->SetSizeDelta({200, 100});
    f->GetComponent<Quorvel::UI::UIFrame>()->SelectOutLineSize = 6;
    ui->Step(2);
    std::vector<unsigned char> px;
    ASSERT_TRUE(ui->Capture(px));
    // Rows count from the bottom here, as in the UI: y 197 lies 3 units inside the frame's top
    // edge at 200. The 800 is the width of the fixture's screen and must change with it.
    auto at = [&](int x, int y) { return QvTest::PixelAt(std::vector<std::uint8_t>(px.begin(), px.end()), 800, x, y); };
    // With a thickness of 6 the left edge covers x 100 to 106. The sample at 102 must therefore be
    // the frame's colour, while 112 is already past it and shows the surface.
    const glm::vec4 blue = Quorvel::UI::UIStyle::Instance().PaletteColor(0);
    EXPECT_NEAR(at(102, 150)[2], blue.b * 255, 12) << "left edge";
    EXPECT_NEAR(at(200, 197)[2], blue.b * 255, 12) << "top edge";
    const glm::vec4 surface = Quorvel::UI::UIStyle::Instance().Bkg(0);
    EXPECT_NEAR(at(200, 150)[2], surface.b * 255, 3) << "the inside shows what is below";
    EXPECT_NEAR(at(112, 150)[2], surface.b * 255, 3) << "6 units thick";
}

} // namespace
