// The editor on a landscape screen: the clip editor reaches down to the time bar in the bottom
// band, the parameter editor lies over the left pane under its status bar, and a resized window
// places everything again and re-applies the time bar's zoom.
#include "TimelineFixture.h"

#include "ui/curves/UIParamEditor.h"
#include "ui/editor/UILayout.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/timeline/UITimeEditor.h"

namespace QvTest {

class LandscapeLayout : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        AddLayer(Root(), "A", 0.0f, 10.0f);
        AddLayer(Root(), "B", 2.0f, 4.0f);
        Rebuild();
        Strip()->OnExpand();
        ui->Step(3);
        ASSERT_TRUE(ClipEditor()->Owner()->ActiveInHierarchy());
    }
    static float Top(const Engine::UI::UiRect& r) { return r.y + r.height; }
    // The clip editor hangs under the node strip and ends on the time bar; the property panel ends
    // on the bottom band.
    void ExpectPlaced(float screenH) {
        const auto node = RectOf("EditorCanvas/LandscapeRight/Node");
        const auto clips = WorldRect(ClipEditor()->Owner());
        const auto bar = WorldRect(Bar()->Owner());
        EXPECT_NEAR(Top(clips), node.y, 0.5f);
        EXPECT_NEAR(clips.y, Top(bar), 0.5f);
        const auto prop = RectOf("EditorCanvas/LandscapeLeft/Prop");
        EXPECT_NEAR(prop.y, Top(bar), 0.5f);
        EXPECT_NEAR(Top(RectOf("EditorCanvas/LandscapeLeft/StatusLeft")), screenH, 0.5f);
        EXPECT_NEAR(Top(prop), RectOf("EditorCanvas/LandscapeLeft/StatusLeft").y, 0.5f);
    }
};

TEST_F(LandscapeLayout, TheClipEditorAndThePropertyPanelEndOnTheBottomBand) {
    ExpectPlaced(1000.0f);
    // The parameter editor's place: the left pane under its status bar, down to the bottom band.
    const auto panel = WorldRect(QUI::UIParamEditor::Instance()->Owner());
    const auto left = RectOf("EditorCanvas/LandscapeLeft");
    EXPECT_NEAR(panel.x, left.x, 0.5f);
    EXPECT_NEAR(panel.width, left.width, 0.5f);
    EXPECT_NEAR(Top(panel), RectOf("EditorCanvas/LandscapeLeft/StatusLeft").y, 0.5f);
    EXPECT_NEAR(panel.y, QUI::UICanvasApp::Instance()->Layout->BottomHeight(), 0.5f);
}

TEST_F(LandscapeLayout, AResizedWindowPlacesThePanelsAndReappliesTheSliderZoom) {
    Bar()->OnZoom(0.5f);
    const float sliderZoom = QUI::UIStyle::Instance().TimeLineZoom;
    ASSERT_GT(sliderZoom, 1.0f);
    ui->Wheel(Centre(Bar()->Owner()), glm::vec2(0.0f, 8.0f)); // the wheel zooms on, the slider stays
    ASSERT_GT(QUI::UIStyle::Instance().TimeLineZoom, sliderZoom + 1.0f);
    ui->SetScreenSize(1400, 900);
    ui->Step(3);
    EXPECT_FLOAT_EQ(QUI::UIStyle::Instance().TimeLineZoom, sliderZoom);
    // Every time panel shows the same stretch of time again.
    QUI::TimeScroll* axis = ClipEditor()->Axis;
    QUI::TimeScroll* scrub = Bar()->TimeLine->Scroll;
    EXPECT_NEAR(axis->ContentWidth(), axis->ViewWidth() * sliderZoom, 0.5f);
    EXPECT_NEAR(scrub->ContentWidth(), scrub->ViewWidth() * sliderZoom, 0.5f);
    EXPECT_FLOAT_EQ(axis->Normalized(), scrub->Normalized());
    ExpectPlaced(900.0f);
}

// A short window takes the room from the view: the clip editor keeps its header and a row, the
// view its least height, and a tall window gives the view its height back.
TEST_F(LandscapeLayout, AShortWindowKeepsTheClipEditorUsable) {
    auto view = [] { return Engine::UI::RectOf(Editor()->View()->Owner())->Height(); };
    auto clips = [] { return Engine::UI::RectOf(ClipEditor()->Owner())->Height(); };
    const float tallView = view();
    ASSERT_GT(clips(), QUI::UITimeEditor::MinHeight()) << "room enough at 1800 x 1000";
    for (int h : {700, 600}) {
        SCOPED_TRACE(h);
        ui->SetScreenSize(1800, h);
        ui->Step(3);
        ExpectPlaced(static_cast<float>(h));
        EXPECT_GT(view(), QUI::UICanvasApp::MinViewHeight);
        EXPECT_NEAR(clips(), QUI::UITimeEditor::MinHeight(), 0.5f) << "a header and a row, the view the rest";
    }
    // Shorter still the view keeps its least height and the clip editor what is left.
    ui->SetScreenSize(1800, 480);
    ui->Step(3);
    ExpectPlaced(480.0f);
    EXPECT_NEAR(view(), QUI::UICanvasApp::MinViewHeight, 0.5f);
    EXPECT_GT(clips(), 0.0f);

    ui->SetScreenSize(1800, 1000);
    ui->Step(3);
    EXPECT_NEAR(view(), tallView, 0.5f) << "the view's own height back";
    ExpectPlaced(1000.0f);
}

} // namespace QvTest
