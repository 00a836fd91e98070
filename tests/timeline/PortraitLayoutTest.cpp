// The editor on a portrait screen: the node strip, the clip editor and the property panel stack
// under the view and its status bar, and the time bar stands on the tool bar in the bottom band.
// The clip editor grows with the group's children up to four rows, the property panel takes what
// is left, and the expanded time bar takes its upper area from the property panel.
#include "TimelineFixture.h"

#include "core/Config.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/editor/UILayout.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewContainer.h"

namespace QvTest {

// Each test compares edges of neighbouring regions rather than fixed positions, so a change to one
// region's height shows up at the seam it shares with the next. Rectangles come back in screen
// pixels with y at the lower edge, so two stacked panels touch when the lower one's Top equals the
// upper one's y.
class PortraitLayout : public TimelineBase {
protected:
    // Calls Open directly, because OpenEditor would open the 1800 x 1000 landscape screen. A fatal
    // assertion here makes GoogleTest skip the test body.
    void SetUp() override {
        TimelineBase::SetUp();
        ASSERT_NE(Open(900, 1600), nullptr);
        ASSERT_EQ(Quorvel::Config::Instance().Orientation(), Quorvel::EOrientation::Portrait);
        // Heights read from the layout and the panels are in canvas units, 850 to the screen's
        // width; multiplying by 900 / 850, about 1.059, turns them into the pixels that WorldRect
        // reports.
        scale = 900.0f / 850.0f;
    }
    static Engine::UI::UiRect Region(const std::string& name) { return RectOf("EditorCanvas/Portrait/" + name); }
    static QUI::UILayout* Layout() { return QUI::UICanvasApp::Instance()->Layout; }
    // The top edge of a region in screen pixels (y grows upwards).
    static float Top(const Engine::UI::UiRect& r) { return r.y + r.height; }
    // OnExpand toggles, so it is called only on a closed strip; a second call from the loop below
    // would otherwise close the clip editor again. The assertion ends only this helper, not the
    // test that called it.
    void OpenClips(const NodePtr& select) {
        Rebuild(select);
        if (!Strip()->Expanded) Strip()->OnExpand();
        ui->Step(3);
        ASSERT_TRUE(ClipEditor()->Owner()->ActiveInHierarchy());
    }
    float scale = 1.0f;
};

TEST_F(PortraitLayout, TheClipEditorGrowsToFourRowsAndThePropertyPanelFollowsIt) {
    auto big = AddGroup(Root(), "Six");
    for (int i = 0; i < 6; ++i) AddLayer(big, "L" + std::to_string(i), 0.5f * static_cast<float>(i), 2.0f);
    auto small = AddGroup(Root(), "Two");
    AddLayer(small, "A", 0.0f, 2.0f);
    AddLayer(small, "B", 1.0f, 2.0f);
    const float spacing = ClipEditor()->VerticalLayoutGroup()->spacing;
    const float row = Layout()->TimeItemHeight;
    // Six children go past the limit and stop at four rows, while two stay below it and get a row
    // each.
    struct Case {
        std::shared_ptr<NodeGroup> group;
        int rows;
    } cases[] = {{big, 4}, {small, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group->Name);
        OpenClips(c.group);
        ASSERT_EQ(ClipEditor()->Node, c.group);
        // Spacing lies only between rows: four rows have three gaps, two rows have one. The sum is
        // in canvas units and is scaled where it is compared.
        const float height = static_cast<float>(c.rows) * row + static_cast<float>(c.rows - 1) * spacing +
                             QUI::UITimeEditor::HeaderHeight;
        const auto node = Region("Node");
        const auto clips = WorldRect(ClipEditor()->Owner());
        const auto prop = Region("Prop");
        const auto bar = Region("TimeBar");
        EXPECT_NEAR(clips.height, height * scale, 0.5f);
        EXPECT_NEAR(Top(clips), node.y, 0.5f) << "the clip editor hangs under the node strip";
        EXPECT_NEAR(Top(prop), clips.y, 0.5f) << "the property panel starts under the clip editor";
        EXPECT_NEAR(prop.y, Top(bar), 0.5f) << "and ends on the time bar";
        // The lower edge is the same for both groups, so the row count moves only the panel's top.
        EXPECT_NEAR(prop.y, Layout()->BottomHeight() * scale, 0.5f);
    }
    // Closing the strip takes the clip editor away: the property panel moves up to the strip.
    Strip()->OnExpand();
    // The last pass of the loop left the strip expanded, so the toggle above closes it.
    ui->Step(3);
    EXPECT_FALSE(ClipEditor()->Owner()->ActiveInHierarchy());
    EXPECT_NEAR(Top(Region("Prop")), Region("Node").y, 0.5f);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("portrait-clip-editor-closed.png")));
}

TEST_F(PortraitLayout, TheExpandedTimeBarGrowsUpwardsOverThePropertyPanel) {
    AddLayer(Root(), "A", 0.0f, 4.0f);
    OpenClips(Root());
    // These rectangles are copies taken before the expansion, which lets the later checks measure
    // against the collapsed state.
    const auto prop = Region("Prop");
    const auto bar = Region("TimeBar");
    const auto ruler = WorldRect(Bar()->TimeScale->Owner());
    Bar()->OnExpand();
    ui->Step(3);
    ASSERT_TRUE(Bar()->Expanded());
    const float upper = Bar()->UpperHeight * scale;
    EXPECT_NEAR(Region("TimeBar").y, bar.y, 0.5f) << "the bar keeps standing on the tool bar";
    EXPECT_NEAR(Region("TimeBar").height, bar.height + upper, 0.5f);
    // The ruler staying put shows that the added height opens above it instead of pushing it up.
    EXPECT_NEAR(WorldRect(Bar()->TimeScale->Owner()).y, ruler.y, 0.5f);
    EXPECT_NEAR(Region("Prop").height, prop.height - upper, 0.5f);
    EXPECT_NEAR(Region("Prop").y, Top(Region("TimeBar")), 0.5f);
    EXPECT_NEAR(Top(Region("Prop")), Top(prop), 0.5f);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("portrait-time-bar-expanded.png")));
    // The second toggle collapses the bar, and the property panel must get its full height back.
    Bar()->OnExpand();
    ui->Step(3);
    EXPECT_NEAR(Region("Prop").height, prop.height, 0.5f);
}

TEST_F(PortraitLayout, TheParameterEditorCoversTheStripsFromTheStatusBarDownToTheTimeBar) {
    AddLayer(Root(), "A", 0.0f, 4.0f);
    OpenClips(Root());
    QUI::UIParamEditor* editor = QUI::UIParamEditor::Instance();
    ASSERT_NE(editor, nullptr);
    const auto panel = WorldRect(editor->Owner());
    const auto status = Region("Status");
    EXPECT_NEAR(Top(panel), status.y, 0.5f);
    EXPECT_NEAR(panel.y, Top(Region("TimeBar")), 0.5f);
    EXPECT_NEAR(panel.x, 0.0f, 0.5f);
    EXPECT_NEAR(panel.width, 900.0f, 0.5f);
}

TEST_F(PortraitLayout, DraggingTheSplitterMovesTheStripsAndShortensThePropertyPanel) {
    AddLayer(Root(), "A", 0.0f, 4.0f);
    OpenClips(Root());
    const auto view = Region("View");
    const auto prop = Region("Prop");
    const auto bar = Region("TimeBar");
    const auto grip = Region("Split");
    EXPECT_NEAR(grip.y, view.y, 0.5f) << "the grip sits on the view's bottom edge";
    // The drag starts at the grip's centre, half a grip above the view's edge, and drifts 30
    // pixels sideways so that the width check below has something to catch.
    const glm::vec2 from(grip.x + grip.width * 0.5f, grip.y + grip.height * 0.5f);
    ui->Drag(from, from + glm::vec2(30.0f, -100.0f));
    ui->Step(3);
    EXPECT_NEAR(Region("View").y, from.y - 100.0f, 1.0f) << "the view's bottom edge follows the pointer";
    // Measured, not taken as 100, because the edge lands on the pointer: with a grip 20 pixels
    // high it would start 10 below the pointer and move only 90.
    const float grown = view.y - Region("View").y;
    EXPECT_NEAR(Region("View").height, view.height + grown, 0.5f);
    EXPECT_NEAR(Top(Region("Status")), Region("View").y, 0.5f);
    EXPECT_NEAR(Top(Region("Node")), Region("Status").y, 0.5f);
    // The property panel alone gives up the height; the strips between it and the view only shift
    // down.
    EXPECT_NEAR(Region("Prop").height, prop.height - grown, 0.5f);
    EXPECT_NEAR(Region("Prop").y, Top(bar), 0.5f);
    EXPECT_NEAR(Region("TimeBar").y, bar.y, 0.5f) << "the bottom band stays";
    EXPECT_NEAR(Region("View").width, 900.0f, 0.5f) << "no pane split in portrait";
    EXPECT_NEAR(Editor()->View()->CurHeight * scale, Region("View").height, 0.5f);
}

TEST_F(PortraitLayout, AResizedPortraitWindowPlacesThePanelsAgain) {
    AddLayer(Root(), "A", 0.0f, 4.0f);
    OpenClips(Root());
    ui->SetScreenSize(1000, 1800);
    ui->Step(3);
    ASSERT_EQ(Quorvel::Config::Instance().Orientation(), Quorvel::EOrientation::Portrait);
    // The fixture's scale belongs to the 900 pixel width, so the new width needs its own factor,
    // about 1.176.
    const float s = 1000.0f / 850.0f;
    EXPECT_NEAR(Top(Region("View")), 1800.0f, 0.5f);
    EXPECT_NEAR(Region("ToolBar").width, 1000.0f, 0.5f);
    EXPECT_NEAR(Top(Region("Prop")), WorldRect(ClipEditor()->Owner()).y, 0.5f);
    EXPECT_NEAR(Region("Prop").y, Layout()->BottomHeight() * s, 0.5f);
    EXPECT_NEAR(Region("Prop").y, Top(Region("TimeBar")), 0.5f);
}

} // namespace QvTest
