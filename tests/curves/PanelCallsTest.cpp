// What the property panel passes on to the timing panels of the running editor: the playback
// marker and the scroll reach the clip editor, and a curve drag near an edge scrolls the time bar.
#include "timeline/TimelineFixture.h"

#include "model/playback/FetchManager.h"
#include "ui/timeline/TimelinePanels.h"
#include "ui/curves/RegisterCurveTemplates.h"
#include "ui/props/RegisterPropsPanel.h"
#include "ui/props/UIPropContainer.h"

namespace QvTest {

class PanelCalls : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        Quorvel::UI::RegisterCurveTemplates();
        Quorvel::UI::RegisterPropsPanel();
        OpenEditor();
        a = AddLayer(Root(), "A", 2.0f, 4.0f);
        AddLayer(Root(), "B", 0.0f, 10.0f);
        Rebuild();
        ui->Tap(Find("EditorCanvas/LandscapeRight/Node/ExpandBtn"));
        ui->Step(3);
        ASSERT_TRUE(Strip()->Expanded);
        ASSERT_TRUE(ClipEditor()->Owner()->ActiveInHierarchy());
    }
    void TearDown() override {
        if (auto& fetch = Quorvel::OpenProject::Current().FetchMgr) fetch->SetCurNode(nullptr);
        QUI::UIStyle::Instance().TimeLineZoom = 1.0f;
        TimelineBase::TearDown();
    }
    static QUI::UIPropContainer* Panel() { return QUI::UIPropContainer::Instance(); }
    static QUI::UITimeEditorItem* ClipRow(const NodePtr& n) {
        for (QUI::UITimeEditorItem* r : Rows())
            if (r->Node == n) return r;
        return nullptr;
    }
    static float PlayMarkerX() { return Engine::UI::RectOf(ClipEditor()->PlayIndicator->Owner())->WorldCorners()[0].x; }
    NodePtr a;
};

TEST_F(PanelCalls, ThePlaybackMarkerOfAnotherPlayingLayerShowsTheSameMomentInTheClipEditor) {
    auto& fetch = Quorvel::OpenProject::Current().FetchMgr;
    ASSERT_NE(fetch, nullptr);
    ASSERT_NE(Panel(), nullptr);
    QUI::UITimeEditorItem* row = ClipRow(a);
    ASSERT_NE(row, nullptr);
    const auto bar = WorldRect(row->Content->Owner());
    // A plays on its own: a quarter of A is its 1 s, world time 3 s, on A's clip bar.
    fetch->SetCurNode(a);
    Panel()->ShowPlayIndicatorPos(true, 0.25f);
    ui->Step();
    ASSERT_TRUE(ClipEditor()->PlayIndicator->Owner()->ActiveSelf());
    EXPECT_NEAR(PlayMarkerX(), bar.x + 0.25f * bar.width, 2.0f);
    // Playback of the root itself: the fraction is the root's own.
    fetch->SetCurNode(Root());
    Panel()->ShowPlayIndicatorPos(true, 0.5f);
    ui->Step();
    const auto axis = WorldRect(ClipEditor()->Axis->Owner());
    EXPECT_NEAR(PlayMarkerX(), axis.x + 0.5f * ClipEditor()->Axis->ContentWidth(), 2.0f);
    Panel()->ShowPlayIndicatorPos(false, 0.5f);
    EXPECT_FALSE(ClipEditor()->PlayIndicator->Owner()->ActiveSelf());
}

TEST_F(PanelCalls, SyncingWithTheTimeBarScrollsTheOpenClipEditorOnly) {
    Bar()->ZoomKeepPos(3.0f);
    ui->Step(2);
    Bar()->TimeLine->Scroll->SetNormalized(0.7f);
    ClipEditor()->Axis->SetNormalized(0.0f);
    Panel()->SyncScrollWithTimebar();
    EXPECT_NEAR(ClipEditor()->Axis->Normalized(), 0.7f, 1e-3f);
    // Closed, the strip has no clip editor to follow the bar.
    ui->Tap(Find("EditorCanvas/LandscapeRight/Node/ExpandBtn"));
    ui->Step(3);
    ASSERT_FALSE(Strip()->Expanded);
    ClipEditor()->Axis->SetNormalized(0.1f);
    Bar()->TimeLine->Scroll->SetNormalized(0.4f);
    Panel()->SyncScrollWithTimebar();
    EXPECT_NEAR(ClipEditor()->Axis->Normalized(), 0.1f, 1e-3f);
}

TEST_F(PanelCalls, TheCurveEditorsEdgeScrollReachesTheTimeBarUntilTheDragEnds) {
    Bar()->ZoomKeepPos(3.0f);
    ui->Step(2);
    QUI::TimeScroll* scroll = Bar()->TimeLine->Scroll;
    scroll->SetNormalized(0.3f);
    const auto area = WorldRect(ClipEditor()->Owner());
    QUI::TimelinePanels::EnableTimeBarEdgeScroll(area);
    ui->Move({area.x + area.width - 2.0f, area.y + area.height * 0.5f});
    ui->Advance(0.5);
    const float moved = scroll->Normalized();
    EXPECT_GT(moved, 0.3f);
    QUI::TimelinePanels::EnableTimeBarEdgeScroll(std::nullopt);
    ui->Advance(0.5);
    EXPECT_FLOAT_EQ(scroll->Normalized(), moved);
}

} // namespace QvTest
