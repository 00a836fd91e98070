// The optical-flow panel opened from the tool menu of a video layer: its rows follow the usage,
// the usage presets, sliders writing into the layer, Apply and Cancel, and the time estimate.
#include "StatusBarFixture.h"

#include "model/nodes/media/NodeMediaVideo.h"
#include "support/Text.h"
#include "ui/UiShots.h"
#include "ui/editor/panels/UIOpticalFlowEditor.h"

namespace QvTest {

using Quorvel::Logic::NodeMediaVideo;
using Quorvel::UI::UIOpticalFlowEditor;
using Interp = NodeMediaVideo::ETimeInterpolation;

// Drives the optical-flow panel through the same menu taps a user makes, on a short clip generated
// by ffmpeg and imported as the selected layer. Controls write into the video layer while the
// panel is open, so the test reads the layer's fields right after each tap. Closing decides what
// lasts: Apply switches the interpolation, Cancel puts the length back but leaves the usage. The
// time estimate is checked apart from this, through static functions that need no editor.
class OpticalFlow : public StatusBar {
protected:
    UIOpticalFlowEditor* OpenPanel() {
        TapIcon("ToolIcon");
        Choose("Time interpolation");
        Choose("Optical flow");
        ui->Advance(1.0); // behind the loading overlay
        Engine::SceneObject* o = Find("EditorCanvas/Helper/OpticalFlowEditor");
        // Null when the menu path did not bring up the panel, so a caller asserts on the result
        // before using it.
        return o ? o->GetComponent<UIOpticalFlowEditor>() : nullptr;
    }
    void TapPanel(const std::string& path) { TapAt("EditorCanvas/Helper/OpticalFlowEditor/Panel/", path); }
};

TEST_F(OpticalFlow, UsageShowsItsRowsAndApplyOrCancelSetTheInterpolation) {
    const std::string clip = media.File("clip.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=2 -pix_fmt yuv420p", clip));
    ASSERT_NE(Open(), nullptr);
    auto video = std::dynamic_pointer_cast<NodeMediaVideo>(Import(clip));
    ASSERT_NE(video, nullptr);
    UIOpticalFlowEditor* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsShown());
    EXPECT_EQ(video->TimeInterp, Interp::FrameSampling) << "only Apply switches it on";
    const std::vector<std::string> mixRows{"UsageRow",           "PreviewRow",           "HDRow",
                                           "RemoveDuplicateRow", "MotionSensitivityRow", "SmoothRow"};
    // Compared as a whole list, so the order of the rows counts as well as which ones are shown.
    EXPECT_EQ(panel->ShownRows(), mixRows);
    EXPECT_TRUE(panel->OptionOf(UIOpticalFlowEditor::Usage, 0).Selected);

    TapPanel("UsageRow/Option1"); // motion blur
    EXPECT_EQ(video->OFUsage, Quorvel::Logic::EOpticalFlowUsage::MotionBlur);
    // Choosing a usage loads its preset into the layer: 0.7 and 0.45 are the motion blur values.
    EXPECT_FLOAT_EQ(video->OFMotionSensitivity, 0.7f);
    EXPECT_FLOAT_EQ(video->OFSmooth, 0.45f);
    EXPECT_EQ(panel->ShownRows().size(), 10u) << "length, spread, GPU and direction rows too";
    TapPanel("HDRow/Option1");
    EXPECT_EQ(video->OFHD, Quorvel::Logic::ESwitch::On);
    // A tap at the far end of the length slider sets the length.
    Engine::UI::UiRect track = RectOf("EditorCanvas/Helper/OpticalFlowEditor/Panel/LengthRow/Slider");
    // 0.99 of the width keeps the tap inside the track; the check below asks for more than 0.9,
    // not an exact value.
    ui->Tap(glm::vec2(track.x + track.width * 0.99f, track.Center().y));
    ui->Step();
    EXPECT_GT(video->OFLength, 0.9f);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-optical-flow.png")));

    TapPanel("Cancel");
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(video->TimeInterp, Interp::FrameSampling);
    // The slider had already written more than 0.9 into the layer, so this shows Cancel undoing a
    // live edit.
    EXPECT_FLOAT_EQ(video->OFLength, 0.3f);
    EXPECT_FLOAT_EQ(video->OFDispersion, 0.0f);
    EXPECT_EQ(video->OFUsage, Quorvel::Logic::EOpticalFlowUsage::MotionBlur) << "the options stay";

    // Reopening keeps the sensitivity the user set; Apply switches the interpolation on.
    video->OFMotionSensitivity = 0.5f;
    panel = OpenPanel();
    EXPECT_TRUE(panel->OptionOf(UIOpticalFlowEditor::Usage, 1).Selected);
    // Had reopening loaded the motion blur preset again, this would read 0.7.
    EXPECT_FLOAT_EQ(video->OFMotionSensitivity, 0.5f);
    EXPECT_TRUE(video->InEstimate()) << "the layer knows the panel estimates on it";
    TapPanel("Apply");
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(video->InEstimate());
    EXPECT_EQ(video->TimeInterp, Interp::OpticalFlow);
}

TEST_F(OpticalFlow, EstimateIsTheTrimmedFramesTimesTheFrameTimeCappedAtAnHour) {
    struct {
        float perFrame, minutes;
    } cases[] = {{0.5f, 2.5f}, {15.0f, 60.0f}, {0.0f, 0.0f}};
    // 10 s at 30 frames a second is 300 frames; at 0.5 s each that is 150 s or 2.5 minutes. At 15
    // s each it would be 75 minutes, which the cap turns into 60.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(UIOpticalFlowEditor::TotalMinutes(10.0f, 30.0f, c.perFrame), c.minutes);
    QvTest::UseEnglishStrings();
    EXPECT_EQ(UIOpticalFlowEditor::EstimateText(0.5f, 2.5f), "Estimated: 0.5 s per frame, in total 2.5 minutes");
}

} // namespace QvTest
