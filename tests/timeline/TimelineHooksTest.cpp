// The calls the model makes into the time panels once they exist: a frame-rate change re-reads
// the selected node's range into the ruler, the preview mode re-binds the time bar to the root,
// and a speed-ramp edit re-places the clip rows and rebinds the bar to the layer's parent.
#include "TimelineFixture.h"

#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/media/MediaLayerServices.h"
#include "model/params/BaseParam.h"
#include "model/playback/FetchManager.h"

namespace QvTest {

class TimelineHooks : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        group = AddGroup(Root(), "G");
        inner = AddLayer(group, "In", 0.0f, 10.0f);
        layer = AddLayer(Root(), "A", 0.0f, 10.0f);
        Rebuild(layer);
        ASSERT_EQ(Bar()->Node(), layer);
    }
    // A project setting changed the way its row changes it.
    static void SetSetting(const std::string& key, float v) {
        auto setting = Root()->GetProp<Quorvel::Data::DataProjectSetting>();
        ASSERT_TRUE(setting);
        auto p = std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(setting->GetParam(key));
        ASSERT_TRUE(p) << key;
        p->Set(v, false);
    }
    std::shared_ptr<NodeGroup> group;
    NodePtr inner, layer;
};

TEST_F(TimelineHooks, AFrameRateChangeRelabelsTheRulerForTheSelectedLayer) {
    EXPECT_EQ(RulerLabels(),
              (std::vector<std::string>{"0:00:00:00", "0:00:02:15", "0:00:05:00", "0:00:07:15", "0:00:10:00"}));
    SetSetting("_fps", 24.0f);
    ui->Step();
    EXPECT_EQ(Bar()->Node(), layer);
    EXPECT_EQ(RulerLabels(),
              (std::vector<std::string>{"0:00:00:00", "0:00:02:12", "0:00:05:00", "0:00:07:12", "0:00:10:00"}));
    EXPECT_EQ(Quorvel::OpenProject::Current().FetchMgr->CurNode(), layer) << "the selected layer stays the fetch node";
}

TEST_F(TimelineHooks, ThePreviewModeRebindsTheTimeBarToTheRoot) {
    SetSetting("_preview_render_mode", 1.0f);
    ui->Step();
    EXPECT_EQ(Bar()->Node(), Root());
}

TEST_F(TimelineHooks, ASpeedRampEditReplacesTheClipRowsAndRebindsTheBarToTheParent) {
    AddLayer(group, "Long", 0.0f, 10.0f); // holds the group's length at 10 s
    Rebuild(group);
    Strip()->OnExpand();
    ui->Step(3);
    ASSERT_EQ(ClipEditor()->Node, group);
    ASSERT_EQ(Rows().size(), 2u);
    ASSERT_EQ(Rows()[1]->Node, inner);
    const float before = WorldRect(Rows()[1]->Content->Owner()).width;
    // The layer's speed ramp made it shorter; the editor learns it through the media services.
    inner->TimeLine->Duration = inner->TimeLine->End = 5.0f;
    auto& media = Quorvel::Logic::MediaLayerServices::Get();
    media.RefreshHorizontal();
    EXPECT_NEAR(WorldRect(Rows()[1]->Content->Owner()).width, before * 0.5f, 1.0f);
    media.ResetTimeLine(group.get());
    EXPECT_EQ(Bar()->Node(), group);
}

} // namespace QvTest
