/*
 * Drives the motion tracker end to end on a generated clip whose square moves on a known path, so
 * results can be checked against computed positions instead of stored pictures. The fixture puts
 * the clip in a layer and a tracker region on the square; a test then starts the shared updater,
 * steps it by hand, and reads the motions it adds to the tracker's record. Panel tests do the same
 * through taps on a headless UI, then apply the record to a layer, a glow stroke or the clip
 * itself and measure the drawn picture. The updater and the playback services are process-wide, so
 * a test must not leave a track running or its callbacks installed. The last tests check a cropped
 * layer with a tracked mask, the tolerance mapping and a tracker that has no context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>
#include <unistd.h>

#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "media/QVTracker.h"
#include "engine/log/Log.h"
#include "media/native/QVNative.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "draw/DrawFixture.h"
#include "MaskPng.h"
#include "engine/ui/PngFile.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "model/tracking/TrackingServices.h"
#include "engine/app/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"
#include "support/Text.h"
#include "ui/vision/MotionTrackerEditor.h"
#include "SquareClip.h"
#include "support/ScratchDataFolder.h"
#include "support/SyntheticVideo.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/TrackingUpdater.h"
#include "model/nodes/draw/FrameDraw.h"
#include "ops/OPManager.h"
#include "props/colour/DataColorGrading.h"
#include "props/models/DataSaber.h"
#include "props/shapes/DataInnerMask.h"
#include "ui/explorer/ExplorerTemplates.h"

#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;
using namespace Quorvel;

namespace {

using QvTest::SquareClip;
constexpr int kW = SquareClip::kW, kH = SquareClip::kH, kSide = SquareClip::kSide, kFrames = SquareClip::kFrames;

// Pixels with y down, and the top-left corner, so callers add half a side to get the centre. The
// loop takes 60 frames and the clip has 45; the path crosses itself at frame 30, where the square
// is back at its frame 0 corner (128, 88).
cv::Point2d SquareAt(int i) { return SquareClip::At(i); }

// Where the record carries the start centre by each motion, against the square's true centre in
// the frame at that motion's time: within 2 px all along.
void ExpectCentreFollows(const Data::DataTracking& record) {
    // The start value of -1 lets a first motion at time 0 pass. Equal neighbouring times are
    // accepted because a record begins with two entries at the same time.
    double worst = 0;
    float last = -1.0f;
    for (int i = 0; i < int(record.Motion.size()); ++i) {
        EXPECT_GE(record.Motion[size_t(i)]->Time, last) << "in time order";
        last = record.Motion[size_t(i)]->Time;
        // ApplyTo moves the start centre by motion i in canvas UV, and ToTexSpace turns that into
        // frame pixels with y down, the space SquareAt uses.
        const glm::vec2 px = record.ToTexSpace(record.ApplyTo(record.GetStartCenter(), i));
        // Times are floats such as 7/30, so the frame number is rounded; plain truncation could
        // land one frame early.
        const cv::Point2d truth = SquareAt(int(std::lround(last * 30.0f))) + cv::Point2d(kSide / 2.0, kSide / 2.0);
        worst = std::max(worst, std::hypot(px.x - truth.x, px.y - truth.y));
    }
    std::printf("tracked centre: largest error %.3f px over %zu motions\n", worst, record.Motion.size());
    EXPECT_LT(worst, 2.0);
}

// Shared set-up for the driver and panel tests: a project whose only layer is the clip, and a
// tracker whose region covers the square at frame 0. The tests run on the updater's main instance,
// as the panel does, so nothing here owns the updater; TearDown has to bring it back to rest.
class TrackingDriver : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        SetResolution(2 * kW, 2 * kH);                                              // the render size is the clip's
        Logic::NodeServices::Get().ViewportSize = [] { return glm::vec2(kW, kH); }; // and so is the viewport
        auto video = std::make_shared<Native::QVAssetVideo>();
        ASSERT_TRUE(video->Init(SquareClip::Path().string()));
        layer = Logic::Node::New<Logic::NodeMediaVideo>(video, std::make_shared<Native::QVAssetAudio>());
        layer->ResetTimeLineData();
        root->AddChild(layer);
        // The region: the square at frame 0, in canvas UV (y up).
        tracker = std::make_shared<Data::DataMotionTracker>(layer.get(), Data::DataMotionTracker::EType::MotionTracker);
        // At frame 0 the centre is pixel (160, 120), which is (0.5, 0.5) in UV. The 1 - y turns
        // the picture's downward y into the canvas's upward one.
        const cv::Point2d c = SquareAt(0) + cv::Point2d(kSide / 2.0, kSide / 2.0);
        tracker->Get<Data::PVector2>("_shape_center")->Set(glm::vec2(c.x / kW, 1.0 - c.y / kH), false);
        // Sizes are fractions of the shorter side, on a canvas of the clip's shape.
        const float side = 0.9f * kSide / kH;
        // 0.9 * 64 / 240 is 0.24 of the shorter side, or 57.6 px. The region therefore ends about
        // 3 px inside the square on each edge, which keeps the still background out of the mask.
        tracker->Get<Data::PVector2>("_shape_size")->Set(glm::vec2(side, side), false);
    }
    void TearDown() override {
        // The panel goes first, while the project it shows still exists. The updater is shared by
        // the tests and refuses a second track, so one left running would make the next Begin
        // fail. Resetting the services drops callbacks that hold references to a finished test's
        // locals.
        ui.reset();
        Logic::TrackingUpdater::Main().Stop();
        Logic::PlaybackServices::Reset();
        QvTest::DrawTest::TearDown();
    }
    // Steps the driver like the frame loop does, until it stops or `steps` run out.
    void Run(Logic::TrackingUpdater& u, int steps) {
        // The step limit turns a stalled track into a failed Running() check instead of a hang.
        // With the 1 ms sleep, 20000 steps allow at least 20 seconds.
        for (int i = 0; i < steps && u.Running(); ++i) {
            u.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The tracker's row panel on a canvas of the harness, laid out at its height.
    Quorvel::UI::MotionTrackerEditor* OpenPanel(Engine::SceneObject*& canvas) {
        // The strings and templates must be in place before Create is called, because the panel is
        // built from a registered template. The explorer templates are needed by the target picker
        // that the panel opens later.
        QvTest::UseEnglishStrings();
        Engine::Application::ResetForTests();
        ui = std::make_unique<Engine::UI::UiHarness>(420, 360);
        Quorvel::UI::MotionTrackerEditor::RegisterTemplate();
        Quorvel::UI::RegisterExplorerTemplates();
        canvas = Engine::UI::CreateUiObject("Canvas", nullptr);
        canvas->AddComponent<Engine::UI::Canvas>();
        Engine::UI::RectOf(canvas)->StretchToParent();
        // The cast gives null when no panel, or one of another kind, was made. Callers assert on
        // the result before they use it.
        auto* editor = dynamic_cast<Quorvel::UI::MotionTrackerEditor*>(
            Quorvel::UI::UIpropEditor::Create(nullptr, tracker, canvas));
        if (!editor) return nullptr;
        auto* r = Engine::UI::RectOf(editor->Owner());
        // Anchored along the parent's top edge with the pivot on top, the panel hangs down from
        // it. A size delta of 0 in x then means the full width of the canvas, and only the height
        // is set explicitly.
        r->SetAnchors({0, 1}, {1, 1});
        r->SetPivot({0.5f, 1});
        r->SetAnchoredPosition({0, 0});
        r->SetSizeDelta({0, editor->GetHeight()});
        // Runs the layout before the test taps, since a tap needs the buttons at their final
        // places.
        ui->Step(2);
        return editor;
    }
    // Declared before the tracker, which was given a raw pointer to this layer: members are
    // destroyed in reverse order, so the fixture lets go of the tracker first.
    std::shared_ptr<Logic::NodeMediaVideo> layer;
    std::shared_ptr<Data::DataMotionTracker> tracker;
    // Null until OpenPanel is called; tests without a panel never create it.
    std::unique_ptr<Engine::UI::UiHarness> ui;
};

} // namespace

TEST_F(TrackingDriver, TracksTheSquareToTheEndOfTheClip) {
    auto& u = Logic::TrackingUpdater::Main();
    ASSERT_TRUE(u.Begin(*tracker, *layer));
    EXPECT_TRUE(Logic::TrackingUpdater::IsTracking());
    EXPECT_FALSE(u.Begin(*tracker, *layer)) << "one track at a time";
    Run(u, 20000);
    ASSERT_FALSE(u.Running());
    EXPECT_FALSE(Logic::TrackingUpdater::IsTracking());
    const auto& record = *tracker->TrackingData;
    // The identity at the start time, then one motion per later frame.
    ASSERT_EQ(record.Motion.size(), size_t(kFrames) + 1);
    EXPECT_EQ(record.Motion[0]->Time, 0.0f);
    // Frame 0 appears twice, once as the starting identity and once as a tracked motion of its
    // own. Frames 0 to 44 therefore give 45 + 1 = 46 entries.
    EXPECT_EQ(record.Motion[1]->Time, 0.0f);
    EXPECT_EQ(record.AssetSize, glm::vec2(kW, kH));
    EXPECT_EQ(record.NormSize, glm::vec2(1.0f, 1.0f)) << "the clip fills a viewport of its shape";
    ExpectCentreFollows(record);
    EXPECT_EQ(tracker->GetPath().size(), record.Motion.size() + 1);
    // The last frame begins at 44/30 s of a 1.5 s clip, about 0.978 of the way, so the tolerance
    // admits a progress that ends at that frame's time.
    EXPECT_NEAR(u.Progress(), 1.0f, 0.05f);
}

TEST_F(TrackingDriver, AStopKeepsWholeMotionsAndARestartReplacesTheRest) {
    auto& u = Logic::TrackingUpdater::Main();
    ASSERT_TRUE(u.Begin(*tracker, *layer));
    while (u.Running() && tracker->TrackingData->Motion.size() < 10) Run(u, 1);
    // Stopping in the middle must leave a usable record: each motion still has its four
    // parameters, and the layer's time agrees with the last one, which is what the second Begin
    // starts from.
    u.Stop();
    const size_t kept = tracker->TrackingData->Motion.size();
    EXPECT_GE(kept, 10u);
    for (const auto& m : tracker->TrackingData->Motion) EXPECT_EQ(m->WarpParams.size(), 4u);
    // The layer shows the last tracked frame; tracking again from there keeps what lies before.
    EXPECT_EQ(layer->GetCurTime(), tracker->TrackingData->Motion.back()->Time);
    ASSERT_TRUE(u.Begin(*tracker, *layer));
    Run(u, 20000);
    ASSERT_FALSE(u.Running());
    // The joined record has to end at frame 44, about 1.4667 s. The check after it goes over old
    // and new motions together, so a wrong offset or a step back in time at the seam would show.
    EXPECT_NEAR(tracker->TrackingData->Motion.back()->Time, (kFrames - 1) / 30.0f, 1e-4f);
    ExpectCentreFollows(*tracker->TrackingData);
}

// The preview's own guards, as the program has them: while a track runs the preview knows it,
// and playing stops the track.
TEST_F(TrackingDriver, ThePreviewSeesARunningTrackAndPlayingStopsIt) {
    Logic::PlaybackServices::Reset();
    auto& u = Logic::TrackingUpdater::Main();
    // Asks through the model's service and not the updater, as the preview does; both answers have
    // to change together when a track starts or stops.
    EXPECT_FALSE(Logic::TrackingServices::Get().IsTracking());
    ASSERT_TRUE(u.Begin(*tracker, *layer));
    EXPECT_TRUE(Logic::TrackingServices::Get().IsTracking());
    Logic::FetchManager fetch;
    fetch.Play();
    // No Update runs after Play, so the track has to be stopped within that call.
    EXPECT_FALSE(u.Running()) << "playing stops the track";
    EXPECT_FALSE(Logic::TrackingServices::Get().IsTracking());
}

TEST_F(TrackingDriver, TheViewportShowsTheFrameBeingTrackedAndTheTimeBarItsEnd) {
    auto& playback = Logic::PlaybackServices::Get();
    std::vector<std::shared_ptr<Engine::Texture>> shown;
    std::vector<float> indicator;
    int refreshes = 0;
    // Keeps a reference to every texture handed over, including the null that Stop sends to give
    // the viewport back.
    playback.SetView = [&](std::shared_ptr<Engine::Texture> t) { shown.push_back(t); };
    playback.SetIndicatorPos = [&](float p, bool centre) {
        EXPECT_FALSE(centre);
        indicator.push_back(p);
    };
    playback.RefreshTool = [&](float) { ++refreshes; };
    OpenProject::Current().Context->Node = layer; // the time bar shows the selected layer
    auto& u = Logic::TrackingUpdater::Main();
    ASSERT_TRUE(u.Begin(*tracker, *layer));
    while (u.Running() && tracker->TrackingData->Motion.size() < 6) Run(u, 1);
    // The preview and mask targets are read while the track is still going; six motions out of 46
    // leave plenty of clip.
    ASSERT_TRUE(u.Running());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), u.PreviewTarget()) << "the viewport shows the driver's own picture";
    // The preview is the frame being tracked, placed as the layer shows it (here: filling the canvas).
    const auto preview = u.PreviewTarget()->ReadRGBA8();
    Engine::UI::WritePngFile(QvTest::ScratchFile("vision-png/tracking_preview.png").string(), kW, kH, preview);
    const int frame = int(std::lround(tracker->TrackingData->CurTrackingTime * 30.0f));
    // Rebuilds the source frame from the same texture seeds as the clip, so what differs is the
    // lossy encoding and the drawing. That is why the limit is on a mean difference and not on
    // equality.
    const cv::Mat truth = QvTest::SquareFrame(QvTest::Texture(kW, kH, 7, 60), QvTest::Texture(kSide, kSide, 11, 120),
                                              SquareAt(frame).x, SquareAt(frame).y);
    double diff = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto got = QvTest::PixelAt(preview, kW, x, kH - 1 - y); // read back bottom row first
            const cv::Vec3b want = truth.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) diff += std::abs(got[size_t(c)] - int(want[c]));
            EXPECT_EQ(got[3], 255);
        }
    // The mean is taken over 320 * 240 * 3 colour values; alpha is checked separately as fully
    // opaque.
    diff /= double(kW) * kH * 3;
    std::printf("preview against frame %d: mean difference %.2f\n", frame, diff);
    EXPECT_LT(diff, 8.0);
    // The mask the tracker read: the region, in the frame's pixels.
    const auto mask = u.MaskTarget()->ReadRGBA8();
    QvTest::WriteMaskPng("tracking_mask.png", kW, kH, mask);
    EXPECT_GT(refreshes, 1) << "the tracker's tool follows every tracked frame";
    u.Stop();
    EXPECT_EQ(shown.back(), nullptr) << "the viewport's own preview is back";
    // One call over the whole track: the time bar is moved once and not for every tracked frame.
    ASSERT_EQ(indicator.size(), 1u);
    EXPECT_NEAR(indicator[0], layer->GetCurTime() / layer->GetTimeLineDuration(), 1e-4f) << "the selected layer's time";
}

TEST_F(TrackingDriver, TheRowPanelTracksStopsAndClearsAsAPersonUsesIt) {
    Engine::SceneObject* canvas = nullptr;
    auto* editor = OpenPanel(canvas);
    ASSERT_NE(editor, nullptr) << "the prop's editor template makes its panel";
    EXPECT_EQ(editor->TypeName->Text(), "Motion: Position");
    EXPECT_EQ(editor->ToleranceText->Text(), "Tolerance: 0.50");
    EXPECT_TRUE(editor->Menu->ActiveSelf());

    // Track forward: the menu gives way to the progress bar and the stop button.
    ui->Tap(editor->Menu->FindChild("TrackBtn"));
    ui->Step();
    ASSERT_TRUE(Logic::TrackingUpdater::IsTracking());
    auto& u = Logic::TrackingUpdater::Main();
    // Steps the driver and the UI in turn, so the panel gets frames in which to show the progress
    // while the track runs.
    while (u.Running() && tracker->TrackingData->Motion.size() < 12) {
        Run(u, 1);
        ui->Step();
    }
    EXPECT_FALSE(editor->Menu->ActiveSelf());
    EXPECT_TRUE(editor->Progress->Owner()->ActiveInHierarchy());
    EXPECT_GT(editor->Progress->Value(), 0.0f);
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/motion_tracker_panel_tracking.png").string()));
    // The stop button lies under Running and not under Menu, because the menu is hidden during a
    // track.
    ui->Tap(editor->Owner()->FindChild("Running")->FindChild("StopBtn"));
    ui->Step(2);
    EXPECT_FALSE(Logic::TrackingUpdater::IsTracking());
    EXPECT_TRUE(editor->Menu->ActiveSelf());
    // The strip marks the tracked frames: 12 or so frames of a 1.5 s layer, from its start.
    const auto& strip = editor->StatusTex()->RawData();
    const float duration = layer->GetTimeLineDuration();
    const float last = tracker->TrackingData->Motion.back()->Time;
    // Four bytes a pixel over 128 pixels, so index 3 is the first pixel's alpha.
    EXPECT_EQ(strip[3], 255);
    // With 12 motions the last is frame 10, at 0.333 s of 1.5 s: 0.222 * 128 = 28.4, so pixel 28,
    // whose green byte is 28 * 4 + 1 = 113.
    EXPECT_EQ(strip[size_t(int(last / duration * 128.0f)) * 4 + 1], 235) << "yellow at the last tracked frame";
    // Looks three pixels further on, so rounding at the edge of the marked part does not matter.
    EXPECT_EQ(strip[size_t(int(last / duration * 128.0f) + 3) * 4 + 3], 0) << "nothing after it";
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/motion_tracker_panel.png").string()));

    // Clear: the record goes and the region stays where the tracked region was at the play head.
    const glm::vec2 tracked = tracker->TrackingData->GetCenter(tracker->Get<Data::PVector2>("_shape_center").get());
    ui->Tap(editor->Menu->FindChild("ClearBtn"));
    ui->Step();
    EXPECT_TRUE(tracker->TrackingData->Empty());
    const glm::vec2 now = tracker->Get<Data::PVector2>("_shape_center")->EvalVec2(layer->GetCurTime());
    EXPECT_NEAR(glm::distance(now, tracked), 0.0f, 1e-5f);
    EXPECT_GT(glm::distance(now, glm::vec2(SquareAt(0).x / kW, 1.0 - SquareAt(0).y / kH)), 0.01f) << "it moved";
    EXPECT_EQ(editor->StatusTex()->RawData()[3], 0) << "an empty strip";
    // A time equal to the duration works out as pixel 128, one past the end of the strip, so the
    // panel must hold it at 127.
    tracker->TrackingData->Add(
        std::make_shared<Data::DataMotion>(Data::EMotionType::Translation, duration, Data::WarpParams4{}));
    // The motion was added behind the panel's back, so the strip is redrawn by hand.
    editor->Refresh();
    EXPECT_EQ(editor->StatusTex()->RawData()[127 * 4 + 3], 255) << "a motion at the layer's end marks the last pixel";
    Engine::SceneObject::DestroyImmediate(canvas);
}

namespace {

// The output picture (read back bottom row first) as an upright colour image.
cv::Mat OutputImage(const std::vector<std::uint8_t>& px, int w, int h) {
    // Flips the rows and drops alpha but keeps the channels in RGB order, the order in which the
    // textures were given to the encoder, so the two can be compared directly.
    cv::Mat m(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &px[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(p[0], p[1], p[2]);
        }
    return m;
}

// The centre of the pure white pixels (the sticker) in an upright image.
cv::Point2d WhiteCentre(const cv::Mat& m) {
    cv::Point2d sum(0, 0);
    double n = 0;
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x) {
            const cv::Vec3b c = m.at<cv::Vec3b>(y, x);
            if (c[0] > 250 && c[1] > 250 && c[2] > 250) {
                // Adding 0.5 measures to pixel centres: white columns 10 to 19 average to 15.0,
                // the middle of that span. Without it the result would be half a pixel short on
                // both axes.
                sum += cv::Point2d(x + 0.5, y + 0.5);
                n += 1;
            }
        }
    // With no white pixel the answer lies outside the picture, far from the square's path, so a
    // missing sticker fails the distance check instead of dividing by zero.
    return n > 0 ? sum / n : cv::Point2d(-1, -1);
}

// Draws the project at a time with the clip's frame for it decoded and uploaded.
void DrawWithFrame(Logic::NodeMediaVideo& clip, float t) {
    // The fetch finishes in the background, so the loading flag is polled before the frame is
    // uploaded and drawn; drawing earlier could show a previous frame. After 5000 waits it draws
    // with whatever is there.
    clip.Fetch(t);
    for (int i = 0; i < 5000 && clip.IsLoading(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    clip.RefreshNativeTex(t);
    Logic::FrameDraw::DrawRoot(t);
}

// Where the textured square lies in an upright image: its top-left corner.
cv::Point2d FindSquare(const cv::Mat& m) {
    cv::Mat score;
    // Squared difference is smallest at the best match, hence the minimum is taken below. Matches
    // fall on whole pixels, so part of the 2 px allowance is used up by rounding.
    cv::matchTemplate(m, QvTest::Texture(kSide, kSide, 11, 120), score, cv::TM_SQDIFF);
    cv::Point best;
    cv::minMaxLoc(score, nullptr, nullptr, &best, nullptr);
    return {double(best.x), double(best.y)};
}

} // namespace

TEST_F(TrackingDriver, ThePanelAppliesTheTrackToAChosenLayerAndStabilisesItsOwnLayerDirectly) {
    layer->Name = "Clip";
    auto sticker = Fill(root, {1, 1, 1, 1}, "Sticker");
    Place(*sticker, {0.5f, 0.5f}, {0.1f, 0.1f});
    Prepare();
    Engine::SceneObject* canvas = nullptr;
    auto* editor = OpenPanel(canvas);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->LayoutHeight(), 330.0f) << "a motion tracker shows its target section";
    EXPECT_TRUE(editor->Target->ActiveSelf());
    EXPECT_EQ(editor->MotionName->Text(), "None");
    const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(editor->ApplyBtn->color, grey) << "no record, no target";

    ui->Tap(editor->Menu->FindChild("TrackBtn"));
    Run(Logic::TrackingUpdater::Main(), 20000);
    ui->Step(2);
    ASSERT_EQ(tracker->TrackingData->Motion.size(), size_t(kFrames) + 1);
    EXPECT_EQ(editor->ApplyBtn->color, grey) << "a record but no target";
    // Applying without a target does nothing.
    ui->Tap(editor->Menu->FindChild("ApplyBtn"));
    // Runs anything the tap might have queued, so the null check that follows also covers a
    // delayed apply.
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(sticker->Transform()->TrackingData, nullptr);

    // The target picker lists every layer; a tap on one chooses it.
    ui->Tap(editor->Owner()->FindChild("Target")->FindChild("PickBtn"));
    ui->Step();
    Engine::SceneObject* row = Engine::UI::UiHarness::Find("Canvas/Explorer/Content/Navigation/Viewport/Rows/Sticker");
    ASSERT_NE(row, nullptr) << "the picker shows the layer";
    EXPECT_NE(Engine::UI::UiHarness::Find("Canvas/Explorer/Content/Navigation/Viewport/Rows/Clip"), nullptr);
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/motion_tracker_target_picker.png").string()));
    ui->Tap(row);
    ui->Step(2);
    EXPECT_EQ(editor->MotionTarget(), sticker);
    EXPECT_EQ(editor->MotionName->Text(), "Sticker");
    EXPECT_NE(editor->ApplyBtn->color, grey);
    EXPECT_EQ(editor->ApplyBtn->color, editor->FillColor);
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/motion_tracker_panel_target.png").string()));

    // Apply: the sticker moves to the region's start and follows the square, written straight into
    // its transform as the tracking is, with no undo step.
    const size_t undoBefore = Ops::OPManager::Main().UndoCount();
    ui->Tap(editor->Menu->FindChild("ApplyBtn"));
    EXPECT_NE(sticker->Transform()->TrackingData, nullptr) << "written at the tap, nothing queued";
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(Ops::OPManager::Main().UndoCount(), undoBefore);
    auto applied = sticker->Transform()->TrackingData;
    ASSERT_NE(applied, nullptr);
    EXPECT_NE(applied, tracker->TrackingData) << "a copy";
    // The copy is bound to the layer that now follows it, not to the clip it was tracked on.
    EXPECT_EQ(applied->Node, sticker.get());
    const glm::vec2 start = tracker->TrackingData->GetStartCenter();
    EXPECT_EQ(sticker->Transform()->Pos()->EvalVec2(0.0f), start);
    // Hides the clip so that bright texture pixels cannot count as part of the white sticker.
    layer->Hided = true;
    double worst = 0;
    // Frame 30 is left out of the list: the square is back at its start there, and a sticker that
    // never moved would pass.
    for (int f : {5, 15, 25, 35, 44}) {
        // A quarter of a frame past the boundary, for example 5.25 / 30 = 0.175 s, keeps float
        // rounding from choosing the frame before.
        Logic::FrameDraw::DrawRoot((f + 0.25f) / 30.0f);
        const cv::Point2d at = WhiteCentre(OutputImage(Output(), kW, kH));
        const cv::Point2d truth = SquareAt(f) + cv::Point2d(kSide / 2.0, kSide / 2.0);
        worst = std::max(worst, cv::norm(at - truth));
    }
    std::printf("applied track: the sticker's largest distance from the square's centre %.3f px\n", worst);
    EXPECT_LT(worst, 2.0);
    layer->Hided = false;
    DrawWithFrame(*layer, 30.25f / 30.0f);
    Engine::UI::WritePngFile(QvTest::ScratchFile("vision-png/applied_track_sticker.png").string(), kW, kH, Output());

    // An undo now steps back past the apply: the sticker keeps the track and its new position.
    Ops::OPManager::Main().Undo();
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(sticker->Transform()->TrackingData, applied);
    EXPECT_EQ(sticker->Transform()->Pos()->EvalVec2(0.0f), start);

    // As a stabiliser the panel has no target and moves its own layer against the motion.
    tracker->Type = Data::DataMotionTracker::EType::Stabilizer;
    // The type was changed directly on the data, so the panel is activated again to lay itself out
    // for a stabiliser.
    editor->Activate(nullptr, tracker);
    ui->Step(2);
    EXPECT_EQ(editor->LayoutHeight(), 250.0f);
    EXPECT_FALSE(editor->Target->ActiveSelf());
    EXPECT_EQ(editor->ApplyBtn->color, editor->FillColor) << "a record is enough";
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/stabilizer_panel.png").string()));
    ui->Tap(editor->Menu->FindChild("ApplyBtn"));
    Ops::OPManager::Main().RunAll();
    auto stabilised = layer->Transform()->TrackingData;
    ASSERT_NE(stabilised, nullptr);
    EXPECT_EQ(stabilised->Node, layer.get());
    // The sticker still follows the square and would cover part of the texture being searched for.
    sticker->Hided = true;
    worst = 0;
    for (int f : {5, 15, 25, 35, 44}) {
        DrawWithFrame(*layer, (f + 0.25f) / 30.0f);
        // Compared with frame 0 and not frame f, since a stabilised square should stay at (128,
        // 88). Without the correction it would be 60 px away at frame 15.
        worst = std::max(worst, cv::norm(FindSquare(OutputImage(Output(), kW, kH)) - SquareAt(0)));
        if (f == 25)
            Engine::UI::WritePngFile(QvTest::ScratchFile("vision-png/stabilised_frame25.png").string(), kW, kH,
                                     Output());
    }
    std::printf("stabilised: the square's largest distance from where it started %.3f px\n", worst);
    EXPECT_LT(worst, 2.0);
    EXPECT_EQ(Ops::OPManager::Main().UndoCount(), undoBefore) << "stabilising is no undo step either";
    Ops::OPManager::Main().Undo();
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(layer->Transform()->TrackingData, stabilised) << "undo leaves the stabiliser on";
    Engine::SceneObject::DestroyImmediate(canvas);
}

TEST_F(TrackingDriver, AGlowStrokeTakesTheTrackInItsLayersOwnTime) {
    auto* record = tracker->TrackingData.get();
    record->AssetSize = {kW, kH};
    record->NormSize = {1, 1};
    // A record made by hand in the shape the driver leaves, with the start time entered twice.
    for (float t : {0.0f, 0.0f, 0.5f, 1.0f})
        record->Add(
            std::make_shared<Data::DataMotion>(Data::EMotionType::Translation, t, Data::WarpParams4{2, 1, 0, 0}));
    auto stroke = Fill(root, {1, 1, 1, 1}, "Stroke");
    stroke->TimeLine->Pos = 3.0f; // starts 3 s into the project
    auto saber = std::make_shared<Data::DataSaber>(stroke.get());
    stroke->Props->push_back(saber);
    Engine::SceneObject* canvas = nullptr;
    auto* editor = OpenPanel(canvas);
    ASSERT_NE(editor, nullptr);
    // The option is chosen through the picker's handlers, so the picker has to be opened first.
    editor->OnPickNode();
    editor->OnClickTargetOption("target/stroke"); // the picker's path, matched without case
    ASSERT_EQ(editor->MotionTarget(), stroke);
    ui->Tap(editor->Menu->FindChild("ApplyBtn"));
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(stroke->Transform()->TrackingData, nullptr) << "the stroke, not the layer, follows";
    ASSERT_NE(saber->TrackingData.get(), record);
    ASSERT_EQ(saber->TrackingData->Motion.size(), 4u);
    EXPECT_EQ(saber->TrackingData->Node, stroke.get());
    std::vector<float> times;
    for (const auto& m : saber->TrackingData->Motion) times.push_back(m->Time);
    // The stroke's layer starts 3 s into the project, so each time moves back by 3: 0.5 becomes
    // -2.5. Times before the layer's own start are kept as negative values, not dropped.
    EXPECT_EQ(times, (std::vector<float>{-3.0f, -3.0f, -2.5f, -2.0f}));
    EXPECT_EQ(record->Motion[2]->Time, 0.5f) << "the tracker's own record is untouched";
    EXPECT_EQ(Ops::OPManager::Main().UndoCount(), 0u) << "written directly, no undo step";
    Engine::SceneObject::DestroyImmediate(canvas);
}

TEST_F(TrackingDriver, ATrackedMaskKeepsTheWholeFrameOfACroppedLayer) {
    auto t = layer->Transform();
    t->Get<Data::PFloat>("_more/_crop/_range")->Set(0.5f, false);
    // A crop range of 0.5 keeps the middle half, from 0.25 to 0.75.
    EXPECT_EQ(t->CropRange(), glm::vec3(0.25f, 0.75f, 0.0f));
    auto grading = std::make_shared<Data::DataColorGrading>(layer.get());
    auto mask = std::make_shared<Data::DataInnerMask>(layer.get(), std::vector<glm::vec2>{{0, 0}, {1, 0}, {1, 1}});
    grading->Mask = mask;
    layer->Props->push_back(grading);
    EXPECT_EQ(t->CropRange(), glm::vec3(0.25f, 0.75f, 0.0f)) << "a mask that does not track";
    // One motion, even with default parameters, makes the mask count as tracked, and the range
    // opens to the full 0 to 1 while the crop setting itself is unchanged.
    mask->TrackingData->Add(std::make_shared<Data::DataMotion>(Data::EMotionType::Translation));
    EXPECT_EQ(t->CropRange(), glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST(TrackingTolerance, SetsTheMinimumCorrelation) {
    struct Case {
        float tolerance, correlation;
    };
    // The expected values lie on 0.9 - 0.8 * tolerance, with the tolerance held to 0..1 first: 0.5
    // gives 0.5, while 3 counts as 1 and gives 0.1.
    for (const Case& c : {Case{0.0f, 0.9f}, Case{0.5f, 0.5f}, Case{1.0f, 0.1f}, Case{3.0f, 0.1f}, Case{-1.0f, 0.9f}})
        EXPECT_NEAR(Logic::TrackingUpdater::MinCorrelation(c.tolerance), c.correlation, 1e-6f) << c.tolerance;
}

TEST(TrackingTolerance, ATrackerWithoutContextSaysSo) {
    std::vector<std::string> errors;
    const int id = Engine::Log::AddListener([&](Engine::LogType type, std::string_view m, std::string_view) {
        if (type == Engine::LogType::Error) errors.emplace_back(m);
    });
    // A size of 0 by 0 yields no native tracker. Track then has to return false without needing
    // the mask, which is null here.
    Native::QVTracker t(0, 0, 100, 0.5f);
    float p[4];
    std::vector<std::uint8_t> frame(12, 0);
    EXPECT_FALSE(t.Valid());
    EXPECT_FALSE(t.Track(frame.data(), nullptr, 0, p));
    // The listener refers to the local error list, so it is removed before that list goes out of
    // scope.
    Engine::Log::RemoveListener(id);
    // Exactly one message: neither the constructor nor Valid() reports an error, only the Track
    // call.
    EXPECT_EQ(errors, (std::vector<std::string>{"QVTracker not inited, something wrong"}));
}
