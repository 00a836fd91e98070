// The motion tracker's canvas tool on a clip of a moving square: the region placed on the square
// by dragging its centre handle, tracked from the panel, follows the square, and the green path
// runs through every tracked centre on screen; the record is written directly, not as an undo step.
#include "ToolFixture.h"

#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PEnum.h"
#include "tracking/SquareClip.h"
#include "core/Extension.h"
#include "engine/ui/RectTransform.h"
#include "ui/viewport/UIViewport.h"
#include "engine/ui/Label.h"
#include "ui/props/UIParam.h"
#include "ui/props/UIParamItem.h"
#include "ui/tools/UIMiniShape.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UIMotionTrackerViewer.h"
#include "ui/vision/MotionTrackerEditor.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/TrackingUpdater.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace QvTest {

using Quorvel::Data::DataMotionTracker;
using Quorvel::Data::PVector2;
using Quorvel::UI::UIMotionTrackerViewer;

class MotionTrackerViewer : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        layer = SquareClip::Layer();
        ASSERT_TRUE(layer);
        tracker = std::make_shared<DataMotionTracker>(layer.get(), DataMotionTracker::EType::MotionTracker);
        layer->Props->push_back(tracker);
        tracker->OnFixRef(layer.get());
        tracker->Get<PVector2>("_shape_center")->Set(glm::vec2(0.3f, 0.3f), false);
        const float side = 0.9f * SquareClip::kSide / SquareClip::kH;
        tracker->Get<PVector2>("_shape_size")->Set(glm::vec2(side, side), false);
        Add(layer);
        ASSERT_NE(OpenRow(layer, layer->IndexOfProp(tracker)), nullptr);
        ASSERT_TRUE(Tool()->IsOn());
    }
    void TearDown() override {
        Quorvel::Logic::TrackingUpdater::Main().Stop();
        ToolTest::TearDown();
    }
    static UIMotionTrackerViewer* Tool() { return dynamic_cast<UIMotionTrackerViewer*>(View()->MotionTrackerViewer); }
    // The square's centre in frame i, as a point of the layer (y up).
    static glm::vec2 SquareUV(int i) {
        const cv::Point2d c = SquareClip::CentreAt(i);
        return {float(c.x / SquareClip::kW), float(1.0 - c.y / SquareClip::kH)};
    }
    std::shared_ptr<Quorvel::Logic::NodeMediaVideo> layer;
    std::shared_ptr<DataMotionTracker> tracker;
};

TEST_F(MotionTrackerViewer, ARegionDraggedOntoTheSquareFollowsItAndItsPathShows) {
    Quorvel::UI::UIMiniShape* shape = Tool()->MiniShape;
    ASSERT_TRUE(shape->IsOn()) << "a rectangle or ellipse region is edited by the rectangle tool";
    const glm::vec2 from = shape->CenterHandle()->Position();
    EXPECT_LT(glm::distance(from, Tool()->ToWorld({0.3f, 0.3f})), 0.6f);
    ui->Drag(from, Tool()->ToWorld(SquareUV(0)), 12);
    RunOps();
    EXPECT_LT(glm::distance(tracker->Get<PVector2>("_shape_center")->EvalVec2(), SquareUV(0)), 0.004f);
    EXPECT_EQ(UndoCount(), 1u) << "the placing drag is one undo step";

    auto* panel = RowOf(tracker)->Owner()->GetComponentInChildren<Quorvel::UI::MotionTrackerEditor>();
    ASSERT_NE(panel, nullptr);
    ui->Tap(panel->Menu->FindChild("TrackBtn"));
    ui->Step(1);
    ASSERT_TRUE(Quorvel::Logic::TrackingUpdater::IsTracking());
    for (int i = 0; i < 4000 && Quorvel::Logic::TrackingUpdater::IsTracking(); ++i) {
        ui->Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ui->Step(3);
    ASSERT_FALSE(Quorvel::Logic::TrackingUpdater::IsTracking());
    const auto& record = *tracker->TrackingData;
    ASSERT_GE(record.Motion.size(), size_t(SquareClip::kFrames)) << "tracked to the clip's end";
    double worst = 0;
    for (int i = 0; i < int(record.Motion.size()); ++i) {
        const glm::vec2 px = record.ToTexSpace(record.ApplyTo(record.GetStartCenter(), i));
        const cv::Point2d truth = SquareClip::CentreAt(int(std::lround(record.Motion[size_t(i)]->Time * 30.0f)));
        worst = std::max(worst, std::hypot(px.x - truth.x, px.y - truth.y));
    }
    EXPECT_LT(worst, 3.0) << "the tracked centre stays on the square";
    EXPECT_EQ(UndoCount(), 1u) << "the record is written directly";

    // The green path: the start centre and every tracked centre, on screen.
    ASSERT_TRUE(Tool()->Line().Exists());
    const auto drawn = Tool()->Line().Points();
    const auto path = tracker->GetPath();
    ASSERT_EQ(drawn.size(), path.size());
    for (size_t i = 0; i < path.size(); i += 11) EXPECT_LT(glm::distance(drawn[i], Tool()->ToWorld(path[i])), 0.6f);
    EXPECT_GT(glm::distance(drawn.front(), drawn[drawn.size() / 4]), 20.0f) << "the path moves with the square";
    ui->SavePng(Shot("motion-tracker-path.png"));

    // Clearing keeps the region where the tracked region is at the play head.
    const glm::vec2 atHead = record.GetCenter(tracker->Get<PVector2>("_shape_center").get());
    panel = RowOf(tracker)->Owner()->GetComponentInChildren<Quorvel::UI::MotionTrackerEditor>();
    panel->ClearData();
    ui->Step(2);
    EXPECT_TRUE(tracker->TrackingData->Empty());
    EXPECT_LT(glm::distance(tracker->Get<PVector2>("_shape_center")->EvalVec2(), atHead), 1e-4f);
    // The centre row shows the value the region rests at.
    Quorvel::UI::UIParamItem* centreRow = nullptr;
    for (Quorvel::UI::UIParamItem* p : RowOf(tracker)->uiParams_)
        if (p->Param && p->Param->Name == "_shape_center") centreRow = p;
    ASSERT_NE(centreRow, nullptr);
    ASSERT_FALSE(centreRow->UIParams.empty());
    ASSERT_NE(centreRow->UIParams[0]->Text, nullptr);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.2f", atHead.x);
    EXPECT_EQ(centreRow->UIParams[0]->Text->Text(), shown);
    for (glm::vec2 p : Tool()->Line().Points())
        EXPECT_LT(glm::distance(p, Tool()->ToWorld(tracker->GetPath().front())), 0.6f)
            << "only the start centre is left";
}

TEST_F(MotionTrackerViewer, AZoomedRegionsHandleOverThePanelBesideTheViewerTakesNoDrag) {
    Quorvel::UI::UIMiniShape* shape = Tool()->MiniShape;
    const Engine::UI::UiRect region = Engine::UI::RectOf(View()->Owner())->WorldRect();
    const glm::vec2 handle = shape->CenterHandle()->Position();
    ASSERT_TRUE(region.Contains(handle));
    // Zoomed about the viewer's right edge, the region's centre handle lands 80 px left of the
    // viewer, over the property panel.
    const glm::vec2 about{region.x + region.width, handle.y};
    const float zoom = (about.x - (region.x - 80.0f)) / (about.x - handle.x);
    ASSERT_LT(zoom, Quorvel::UI::UIViewport::MaxZoom);
    View()->Viewport->Zoom(glm::vec2(zoom), about, false);
    ui->Step(3);
    View()->Viewport->RefreshCorners();
    Tool()->Refresh();
    ui->Step(1);
    const glm::vec2 zoomed = shape->CenterHandle()->Position();
    ASSERT_LT(zoomed.x, region.x - 40.0f) << "the handle follows the zoomed picture";
    ASSERT_GT(zoomed.x, 0.0f);

    const std::string before = SavedText();
    ui->Drag(zoomed, zoomed + glm::vec2(40, 25), 8);
    RunOps();
    EXPECT_LT(glm::distance(tracker->Get<PVector2>("_shape_center")->EvalVec2(), glm::vec2(0.3f)), 1e-5f)
        << "a drag over the panel leaves the region where it is";
    EXPECT_EQ(UndoCount(), 0u);
    ExpectSavedText(before);

    // Inside the viewer the same handle still drags the region.
    View()->Viewport->ResetZoomOffset();
    ui->Step(3);
    View()->Viewport->RefreshCorners();
    Tool()->Refresh();
    ui->Step(1);
    const glm::vec2 back = shape->CenterHandle()->Position();
    ui->Drag(back, back + glm::vec2(40, 25), 8);
    RunOps();
    EXPECT_GT(glm::distance(tracker->Get<PVector2>("_shape_center")->EvalVec2(), glm::vec2(0.3f)), 0.01f);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(MotionTrackerViewer, AStopClickThatComesAsTheTrackEndsNeitherClearsNorApplies) {
    NodePtr target = AddLayer();
    target->Name = "Target";
    ASSERT_NE(OpenRow(layer, layer->IndexOfProp(tracker)), nullptr);
    auto* panel = RowOf(tracker)->Owner()->GetComponentInChildren<Quorvel::UI::MotionTrackerEditor>();
    ASSERT_NE(panel, nullptr);
    panel->OnPickNode();
    panel->OnClickTargetOption(Quorvel::Extension::LocString("_motion_target") + "/Target");
    ASSERT_EQ(panel->MotionTarget(), target);

    ui->Tap(panel->Menu->FindChild("TrackBtn"));
    ui->Step(1);
    ASSERT_TRUE(Quorvel::Logic::TrackingUpdater::IsTracking());
    Engine::SceneObject* stop = panel->Owner()->FindChild("Running")->FindChild("StopBtn");
    ASSERT_TRUE(stop->ActiveInHierarchy());
    const glm::vec2 stopAt = Engine::UI::UiHarness::CenterOf(stop);
    for (int i = 0; i < 4000 && Quorvel::Logic::TrackingUpdater::IsTracking(); ++i) {
        ui->Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ui->Step(3);
    ASSERT_FALSE(Quorvel::Logic::TrackingUpdater::IsTracking());
    const size_t tracked = tracker->TrackingData->Motion.size();
    ASSERT_GT(tracked, 10u);

    // The menu is back where the running track was: the late click lands on the track button.
    ui->Tap(stopAt);
    for (int i = 0; i < 400 && Quorvel::Logic::TrackingUpdater::IsTracking(); ++i) ui->Step(1);
    ui->Step(3);
    ASSERT_TRUE(tracker->TrackingData);
    EXPECT_GE(tracker->TrackingData->Motion.size(), tracked) << "the record is not cleared";
    auto transform = target->Transform();
    ASSERT_TRUE(transform);
    EXPECT_FALSE(transform->TrackingData) << "nothing is applied to the target";
}

TEST_F(MotionTrackerViewer, APenToolRegionIsEditedByThePathEditorAndCollapsingSwitchesItOff) {
    auto type = tracker->Get<Quorvel::Data::PEnum>("_shape_type");
    const auto& options = *type->Enums;
    const auto pen = std::find_if(options.begin(), options.end(),
                                  [](const std::string& o) { return o.find("_PenTool") != std::string::npos; });
    ASSERT_NE(pen, options.end());
    type->Set(float(pen - options.begin()), false);
    ResetUIAndSettle();
    ASSERT_TRUE(Tool()->IsOn());
    EXPECT_TRUE(View()->PathEditor->IsOn());
    EXPECT_FALSE(Tool()->MiniShape->IsOn());
    ui->Tap(Engine::UI::UiHarness::CenterOf(RowOf(tracker)->Header->Owner()) + glm::vec2(-60, 0));
    ui->Step(3);
    EXPECT_FALSE(Tool()->IsOn());
    EXPECT_FALSE(View()->PathEditor->IsOn());
    EXPECT_FALSE(Tool()->Line().Exists());
}

} // namespace QvTest
