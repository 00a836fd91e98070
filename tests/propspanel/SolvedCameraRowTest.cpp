// The 3D settings row of a layer whose 3D camera follows a camera solve: its hint says so and its
// tracking icon drops the solve as one undoable edit. The camera tracker's row opens its panel.
#include "PanelFixture.h"

#include "core/Extension.h"
#include "engine/ui/Label.h"
#include "model/nodes/Data3DSettings.h"
#include "ui/kit/UIIcon.h"
#include "ui/props/UIWarningBox.h"
#include "ui/vision/CameraTrackerEditor.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/SfmData.h"

using namespace QvTest;
using Quorvel::UI::UIWarningBox;

namespace {

// Adds nothing to PanelTest; it only groups these tests under their own name.
class SolvedCameraRowTest : public PanelTest {};

TEST_F(SolvedCameraRowTest, TheTrackingIconDropsTheSolveAndAnUndoBringsItBack) {
    auto layer = Layer();
    auto settings = std::make_shared<Quorvel::Data::Data3DSettings>(layer.get());
    layer->Props->push_back(settings);
    // Kept in a local so that the record outlives the edit and the undo can be checked for the
    // very same object.
    const auto solve = std::make_shared<Quorvel::Data::SfmData>();
    settings->SfmData = solve;
    UIPropItem* row = SelectWithLastProp(layer);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->Expanded());
    ASSERT_FALSE(row->uiParams_.empty());
    auto* box = dynamic_cast<UIWarningBox*>(row->uiParams_.front());
    ASSERT_NE(box, nullptr) << "the first row is the hint";
    EXPECT_EQ(box->GetType(), UIWarningBox::Type::Info);
    EXPECT_EQ(box->Info->Text(), Quorvel::Extension::LocString("_camera_tracked_info"));
    ASSERT_NE(row->TrackingIcon, nullptr);
    ASSERT_TRUE(row->TrackingIcon->Owner()->ActiveInHierarchy()) << "a solved camera shows the icon";
    if (QvTest::SharedGfx()) EXPECT_TRUE(ui->SavePng(ShotPath("panel-solved-camera-row.png")));

    ui->Tap(row->TrackingIcon->Owner());
    Settle();
    // The tap only queues the edit; the solve is gone once the operation has run.
    RunOps();
    EXPECT_FALSE(settings->SfmData);
    // Looked up again, since the old pointer may not survive a rebuild of the panel after the
    // edit.
    row = RowOf(settings);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->TrackingIcon->Owner()->ActiveSelf());
    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_EQ(settings->SfmData, solve) << "the same record is back";

    // Without a solve the row has neither the hint nor the icon.
    settings->SfmData.reset();
    // The solve was reset directly, without an operation, so selecting the layer again is what
    // brings the rows up to date.
    Select(layer);
    row = RowOf(settings);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->TrackingIcon->Owner()->ActiveSelf());
    // The hint is recognised by type and text together: other parameter rows give a null cast, and
    // a warning box with a different message is allowed.
    for (auto* p : row->uiParams_) {
        auto* hint = dynamic_cast<UIWarningBox*>(p);
        EXPECT_FALSE(hint && hint->Info->Text() == Quorvel::Extension::LocString("_camera_tracked_info"));
    }
}

TEST_F(SolvedCameraRowTest, TheCameraTrackersRowOpensItsPanelBelowItsParameters) {
    // Comes before the layer is selected, because the row needs the template when it builds its
    // editor.
    Quorvel::UI::CameraTrackerEditor::RegisterTemplate();
    auto layer = Layer();
    auto tracker = std::make_shared<Quorvel::Data::DataCameraTracker>(layer.get());
    layer->Props->push_back(tracker);
    UIPropItem* row = SelectWithLastProp(layer);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->Expanded());
    // The panel is the row's editor_, separate from the parameter rows in uiParams_.
    auto* panelOf = dynamic_cast<Quorvel::UI::CameraTrackerEditor*>(row->editor_);
    ASSERT_NE(panelOf, nullptr);
    EXPECT_TRUE(panelOf->Owner()->ActiveInHierarchy());
    EXPECT_EQ(panelOf->BtnText->Text(), Quorvel::Extension::LocString("_start_analyze"));
    // No camera has been picked here, so the name falls back to that of the root node.
    EXPECT_EQ(panelOf->CameraName->Text(), root->Name) << "the project's own camera unless one is picked";
    EXPECT_FLOAT_EQ(Engine::UI::RectOf(panelOf->Owner())->Height(), 300.0f);
    if (QvTest::SharedGfx()) EXPECT_TRUE(ui->SavePng(ShotPath("panel-camera-tracker-row.png")));
}

} // namespace
