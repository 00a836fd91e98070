// The editor canvas lays its regions out for the orientation, with the canvas scaled against
// its reference size (1800 x 600 landscape, 850 x 600 portrait, matched on the width).
#include "EditorFixture.h"
#include "model/OpenProject.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "ui/kit/PanelFrame.h"
#include "engine/prefs/Prefs.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "ui/editor/UILayout.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIOverlay.h"
#include "ui/mini/UIMINICanvas.h"
#include "ui/mini/UITP.h"
#include "ui/mini/UITemplateImporter.h"
#include "ui/timeline/layers/UILayerManager.h"
#include "ui/timeline/UITimeBar.h"

namespace QvTest {

class EditorLayout : public EditorTestBase {};

TEST_F(EditorLayout, LandscapeSplitsThePanesAndStacksTheViewPaneFromTheTop) {
    UICanvasApp* editor = Open(1280, 800);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsShown());
    ASSERT_EQ(Quorvel::Config::Instance().Orientation(), Quorvel::EOrientation::Landscape);
    const float s = 1280.0f / 1800.0f; // canvas units to pixels
    const float canvasH = 800.0f / s;

    // The right pane is 1050 of 1800 units wide, the left one the rest.
    ExpectRectNear(RectOf("EditorCanvas/LandscapeRight"), 750.0f * s, 0.0f, 1050.0f * s, 800.0f);
    ExpectRectNear(RectOf("EditorCanvas/LandscapeLeft"), 0.0f, 0.0f, 750.0f * s, 800.0f);
    // The view region at the top, 0.4 of the canvas height, then the status bar and the node strip.
    const float statusH = UICanvasApp::StatusHeight * s;
    const float viewH = 0.4f * canvasH * s;
    ExpectRectNear(RectOf("EditorCanvas/LandscapeRight/View"), 750.0f * s, 800.0f - viewH, 1050.0f * s, viewH);
    ExpectRectNear(RectOf("EditorCanvas/LandscapeRight/Status"), 750.0f * s, 800.0f - viewH - statusH, 1050.0f * s,
                   statusH);
    const float nodeH = static_cast<float>(editor->Layout->NodeHeight) * s;
    EXPECT_EQ(editor->Layout->NodeHeight, 105); // c = 0.625: 210 c clamped to 95 .. 105
    ExpectRectNear(RectOf("EditorCanvas/LandscapeRight/Node"), 750.0f * s, 800.0f - viewH - statusH - nodeH,
                   1050.0f * s, nodeH);
    // The bottom band (180 units): the time bar standing on the tool bar.
    ExpectRectNear(RectOf("EditorCanvas/LandscapeRight/ToolBar"), 750.0f * s, 0.0f, 1050.0f * s,
                   UICanvasApp::ToolBarHeight * s);
    ExpectRectNear(RectOf("EditorCanvas/LandscapeRight/TimeBar"), 750.0f * s, UICanvasApp::ToolBarHeight * s,
                   1050.0f * s, Quorvel::UI::UITimeBar::Height * s);
    EXPECT_FLOAT_EQ(editor->Layout->BottomHeight(), UICanvasApp::ToolBarHeight + Quorvel::UI::UITimeBar::Height);
    // The left pane: its status bar above the property panel, which ends on the bottom band; no
    // region of the portrait layout.
    ExpectRectNear(RectOf("EditorCanvas/LandscapeLeft/StatusLeft"), 0.0f, 800.0f - statusH, 750.0f * s, statusH);
    ExpectRectNear(RectOf("EditorCanvas/LandscapeLeft/Prop"), 0.0f, 180.0f * s, 750.0f * s,
                   800.0f - statusH - 180.0f * s);
    EXPECT_EQ(Find("EditorCanvas/Portrait")->ChildCount(), 0);

    // The viewport image keeps the project's aspect inside the view region.
    Quorvel::UI::UIViewport* vp = editor->View()->Viewport;
    const glm::vec2 size = vp->ScreenSize();
    const float aspect = static_cast<float>(Quorvel::ProjectConfig::Instance().ResWidth()) /
                         static_cast<float>(Quorvel::ProjectConfig::Instance().ResHeight());
    EXPECT_NEAR(size.x / size.y, aspect, 0.01f);
    EXPECT_NEAR(size.y, viewH - 16.0f * s, 0.5f); // the view is wider than the picture: full height
    // The root is selected and named in the status bar.
    EXPECT_EQ(editor->Status->ShownNode(), Quorvel::OpenProject::Current().Root);
}

TEST_F(EditorLayout, PortraitStacksEveryRegionInOneColumnWithTheTimeBarAtTheBottom) {
    UICanvasApp* editor = Open(600, 1000);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(Quorvel::Config::Instance().Orientation(), Quorvel::EOrientation::Portrait);
    const float s = 600.0f / 850.0f;
    const float canvasH = 1000.0f / s;
    EXPECT_EQ(Find("EditorCanvas/LandscapeLeft/StatusLeft"), nullptr);
    EXPECT_FALSE(Find("EditorCanvas/LandscapeLeft")->ActiveSelf());
    const float statusH = UICanvasApp::StatusHeight * s;
    const float viewH = 0.3333f * canvasH * s;
    ExpectRectNear(RectOf("EditorCanvas/Portrait/View"), 0.0f, 1000.0f - viewH, 600.0f, viewH);
    ExpectRectNear(RectOf("EditorCanvas/Portrait/Status"), 0.0f, 1000.0f - viewH - statusH, 600.0f, statusH);
    EXPECT_EQ(editor->Layout->NodeHeight, 100); // c = 1.667: 57.5 c = 95 clamped to 100 .. 115
    const float nodeTop = 1000.0f - viewH - statusH;
    const float nodeH = 100.0f * s;
    ExpectRectNear(RectOf("EditorCanvas/Portrait/Node"), 0.0f, nodeTop - nodeH, 600.0f, nodeH);
    // The property panel under the strip (the clip editor is closed) down to the bottom band, where
    // the time bar stands on the tool bar.
    ExpectRectNear(RectOf("EditorCanvas/Portrait/Prop"), 0.0f, 180.0f * s, 600.0f, nodeTop - nodeH - 180.0f * s);
    ExpectRectNear(RectOf("EditorCanvas/Portrait/TimeBar"), 0.0f, UICanvasApp::ToolBarHeight * s, 600.0f,
                   Quorvel::UI::UITimeBar::Height * s);
    ExpectRectNear(RectOf("EditorCanvas/Portrait/ToolBar"), 0.0f, 0.0f, 600.0f, UICanvasApp::ToolBarHeight * s);
    // The bar's left pad (portrait only) holds its expand button.
    EXPECT_TRUE(Find("EditorCanvas/Portrait/TimeBar/Left")->ActiveSelf());
}

TEST_F(EditorLayout, AResizedWindowLaysTheRegionsOutAgain) {
    Open(1280, 800);
    ui->SetScreenSize(1800, 1000);
    ui->Step(30);
    const Engine::UI::UiRect view = RectOf("EditorCanvas/LandscapeRight/View");
    EXPECT_NEAR(view.y + view.height, 1000.0f, 0.5f);
    ExpectRectNear(RectOf("EditorCanvas/LandscapeRight/Status"), 750.0f, view.y - 60.0f, 1050.0f, 60.0f);
    ExpectRectNear(RectOf("EditorCanvas/LandscapeLeft/Prop"), 0.0f, 180.0f, 750.0f, 1000.0f - 60.0f - 180.0f);
    ExpectRectNear(RectOf("EditorCanvas/LandscapeRight/ToolBar"), 750.0f, 0.0f, 1050.0f, UICanvasApp::ToolBarHeight);
}

TEST_F(EditorLayout, AWindowTurnedUprightIsBuiltAgainAsOneColumn) {
    Open(1280, 800);
    ui->SetScreenSize(600, 1000);
    for (int i = 0; i < 60 && !(Find("EditorCanvas/Portrait/Prop") && !Editor()->Cover->Owner()->ActiveSelf()); ++i)
        ui->Step();
    ui->Step(3);
    ASSERT_EQ(Quorvel::Config::Instance().Orientation(), Quorvel::EOrientation::Portrait);
    ASSERT_NE(Find("EditorCanvas/Portrait/Prop"), nullptr);
    EXPECT_FALSE(Find("EditorCanvas/LandscapeRight")->ActiveSelf());
    const float s = 600.0f / 850.0f;
    const Engine::UI::UiRect view = RectOf("EditorCanvas/Portrait/View");
    EXPECT_NEAR(view.y + view.height, 1000.0f, 0.5f);
    EXPECT_NEAR(view.width, 600.0f, 0.5f);
    EXPECT_NEAR(RectOf("EditorCanvas/Portrait/Prop").y, 180.0f * s, 0.5f);
    ExpectRectNear(RectOf("EditorCanvas/Portrait/ToolBar"), 0.0f, 0.0f, 600.0f, UICanvasApp::ToolBarHeight * s);
}

TEST_F(EditorLayout, DraggingTheSplitterSetsTheViewHeightAndThePaneSplit) {
    Engine::Prefs::SetFloat("UILEFTDATA", Quorvel::UI::PanelFrame::DEFAULT_LEFT_DATA);
    UICanvasApp* editor = Open(1800, 1000);
    ASSERT_NE(editor, nullptr);
    const Engine::UI::UiRect grip = RectOf("EditorCanvas/LandscapeRight/Split");
    const Engine::UI::UiRect view = RectOf("EditorCanvas/LandscapeRight/View");
    EXPECT_NEAR(grip.y, view.y, 0.5f) << "the grip sits on the view's bottom edge";
    const float viewBefore = view.height;

    // Down by 100 and left by 90: a taller view, and the right pane wider by what the pointer
    // moved after the drag began.
    const glm::vec2 from(grip.x + grip.width * 0.5f, grip.y + grip.height * 0.5f);
    ui->Drag(from, from + glm::vec2(-90.0f, -100.0f));
    ui->Step(3);
    // The view's bottom edge follows the pointer.
    EXPECT_NEAR(RectOf("EditorCanvas/LandscapeRight/View").y, from.y - 100.0f, 1.0f);
    EXPECT_GT(RectOf("EditorCanvas/LandscapeRight/View").height, viewBefore + 80.0f);
    const float split = Quorvel::UI::PanelFrame::PaneSplit();
    EXPECT_GT(split, 1050.0f + 70.0f);
    EXPECT_LE(split, 1050.0f + 90.0f);
    const Engine::UI::UiRect right = RectOf("EditorCanvas/LandscapeRight");
    EXPECT_NEAR(right.width, split, 1.0f);
    EXPECT_NEAR(RectOf("EditorCanvas/LandscapeLeft").width, 1800.0f - split, 1.0f);
    // The status bar follows the view's new bottom edge; the viewport keeps the picture inside.
    const Engine::UI::UiRect status = RectOf("EditorCanvas/LandscapeRight/Status");
    const Engine::UI::UiRect newView = RectOf("EditorCanvas/LandscapeRight/View");
    EXPECT_NEAR(status.y + status.height, newView.y, 0.5f);
    EXPECT_NEAR(editor->View()->CurHeight, newView.height, 0.5f);
    EXPECT_LE(editor->View()->Viewport->ScreenSize().y, newView.height);

    // A drag far down stops with room left for the status bar, the node strip and the bottom band.
    const Engine::UI::UiRect g2 = RectOf("EditorCanvas/LandscapeRight/Split");
    ui->Drag(glm::vec2(g2.x + g2.width * 0.5f, g2.y + 4.0f), glm::vec2(g2.x + g2.width * 0.5f, 2.0f));
    ui->Step(3);
    const Engine::UI::UiRect node = RectOf("EditorCanvas/LandscapeRight/Node");
    const Engine::UI::UiRect timeBar = RectOf("EditorCanvas/LandscapeRight/TimeBar");
    EXPECT_GE(node.y, timeBar.y + timeBar.height - 0.5f) << "the node strip stays above the time bar";

    // A tap on the grip is the back button, not a drag: nothing moves.
    const float heightBefore = RectOf("EditorCanvas/LandscapeRight/View").height;
    ui->Tap(Find("EditorCanvas/LandscapeRight/Split"));
    ui->Step(3);
    EXPECT_NEAR(RectOf("EditorCanvas/LandscapeRight/View").height, heightBefore, 0.5f);
    Engine::Prefs::SetFloat("UILEFTDATA", Quorvel::UI::PanelFrame::DEFAULT_LEFT_DATA);
}

// The safe-area insets (all zero on a desktop) reach the other screens through the layout's
// refresh: each keeps clear of its edges, and zero insets put every screen back where it was.
TEST_F(EditorLayout, TheSafeAreaInsetsReachTheOtherScreensAndZeroLeavesThemInPlace) {
    UICanvasApp* editor = Open(1280, 720);
    ASSERT_NE(editor, nullptr);
    using namespace Quorvel::UI;
    struct Screen {
        const char* path; // the screen's frame
        Engine::UI::RectTransform* rect;
        bool top, bottom, left; // which insets it keeps clear of
    };
    UIMINICanvas::Instance();
    UITP::Instance();
    UITemplateImporter::Instance();
    UILayerManager* layers = Editor()->LayerManager();
    ASSERT_NE(layers, nullptr);
    UIOverlay* overlay = UIOverlay::Existing();
    ASSERT_TRUE(overlay && overlay->Dlg);
    Screen screens[] = {
        {"UIMINI/Frame", Engine::UI::RectOf(Find("UIMINI/Frame")), true, true, false},
        {"UITP/Frame", Engine::UI::RectOf(Find("UITP/Frame")), true, true, false},
        {"UITemplateImporter/Frame", Engine::UI::RectOf(Find("UITemplateImporter/Frame")), true, false, false},
        {"dialog", overlay->Dlg->Rect(), true, true, false},
        {"layer manager", Engine::UI::RectOf(layers->Owner()), true, true, true},
    };
    std::vector<Engine::UI::UiRect> before;
    std::vector<std::pair<glm::vec2, glm::vec2>> offsets;
    for (const Screen& s : screens) {
        ASSERT_NE(s.rect, nullptr) << s.path;
        before.push_back(s.rect->WorldRect());
        offsets.emplace_back(s.rect->OffsetMin(), s.rect->OffsetMax());
    }
    const Engine::UI::UiRect miniTop = RectOf("UIMINI/Frame/Top");

    editor->Layout->TopOffset = 30.0f;
    editor->Layout->BottomOffset = 12.0f;
    editor->Layout->LeftOffset = 8.0f;
    editor->Layout->Refresh(false);
    for (size_t i = 0; i < std::size(screens); ++i) {
        const Screen& s = screens[i];
        const glm::vec2 min = offsets[i].first + glm::vec2(s.left ? 8.0f : 0.0f, s.bottom ? 12.0f : 0.0f);
        const glm::vec2 max = offsets[i].second - glm::vec2(0.0f, s.top ? 30.0f : 0.0f);
        EXPECT_EQ(s.rect->OffsetMin(), min) << s.path;
        EXPECT_EQ(s.rect->OffsetMax(), max) << s.path;
    }
    // What the MINI screen lays out inside its frame moves with it.
    EXPECT_LT(RectOf("UIMINI/Frame/Top").y + RectOf("UIMINI/Frame/Top").height, miniTop.y + miniTop.height - 1.0f);

    editor->Layout->TopOffset = editor->Layout->BottomOffset = editor->Layout->LeftOffset = 0.0f;
    editor->Layout->Refresh(false);
    for (size_t i = 0; i < std::size(screens); ++i) {
        const Engine::UI::UiRect r = screens[i].rect->WorldRect();
        EXPECT_FLOAT_EQ(r.x, before[i].x) << screens[i].path;
        EXPECT_FLOAT_EQ(r.y, before[i].y) << screens[i].path;
        EXPECT_FLOAT_EQ(r.width, before[i].width) << screens[i].path;
        EXPECT_FLOAT_EQ(r.height, before[i].height) << screens[i].path;
    }
}

} // namespace QvTest

namespace QvTest {

// The window turned while the new-layer menu is open: the menu goes with the old layout and the
// "+" opens it again in the new one.
class EditorLayoutTurned : public EditorLayout {
protected:
    void TurnWithTheMenuOpen(glm::ivec2 size) {
        ASSERT_NE(Open(size.x, size.y), nullptr);
        ASSERT_TRUE(Editor()->OpenNodeMenu());
        ui->Step(3);
        ASSERT_NE(Editor()->NodeMenu(), nullptr);
        ui->SetScreenSize(size.y, size.x);
        const std::string prop = size.x < size.y ? "EditorCanvas/LandscapeLeft/Prop" : "EditorCanvas/Portrait/Prop";
        for (int i = 0; i < 90 && !(Find(prop) && !Editor()->Cover->Owner()->ActiveSelf()); ++i) ui->Step();
        ui->Step(3);
        ASSERT_NE(Find(prop), nullptr);
        EXPECT_EQ(Editor()->NodeMenu(), nullptr);
        EXPECT_EQ(Find("Explorer"), nullptr) << "no menu left behind in the old layout";
        EXPECT_TRUE(Editor()->OpenNodeMenu());
        ui->Step(3);
        ASSERT_NE(Editor()->NodeMenu(), nullptr);
        EXPECT_TRUE(Editor()->NodeMenu()->Owner()->ActiveInHierarchy()) << "in a pane that shows";
    }
};

TEST_F(EditorLayoutTurned, FromPortraitWithTheNewLayerMenuOpen) { TurnWithTheMenuOpen({600, 1000}); }

TEST_F(EditorLayoutTurned, FromLandscapeWithTheNewLayerMenuOpen) { TurnWithTheMenuOpen({1280, 800}); }

// A context menu (a layer's or a row's) opened by a control of the old layout closes with it: left
// open it would float off the screen, its entries acting on a layer no longer selected.
TEST_F(EditorLayoutTurned, AContextMenuClosesWithTheOldLayout) {
    ASSERT_NE(Open(600, 1000), nullptr);
    bool chosen = false;
    Quorvel::UI::UIPopMenu* menu = Quorvel::UI::UIPopMenu::Open(Editor()->Helper->Owner());
    ASSERT_NE(menu, nullptr);
    menu->Activate({500.0f, 700.0f}, std::nullopt, nullptr, {{"Delete", "", [&] { chosen = true; }}});
    ui->Step(2);
    ASSERT_TRUE(menu->Owner()->ActiveInHierarchy());
    ui->SetScreenSize(1280, 800);
    for (int i = 0; i < 90 && !(Find("EditorCanvas/LandscapeLeft/Prop") && !Editor()->Cover->Owner()->ActiveSelf());
         ++i)
        ui->Step();
    ui->Step(3);
    std::vector<Quorvel::UI::UIPopMenu*> open;
    for (auto* m : Editor()->Helper->Owner()->GetComponentsInChildren<Quorvel::UI::UIPopMenu>())
        if (m->Owner()->ActiveInHierarchy()) open.push_back(m);
    EXPECT_TRUE(open.empty());
    EXPECT_FALSE(chosen);
}

} // namespace QvTest
