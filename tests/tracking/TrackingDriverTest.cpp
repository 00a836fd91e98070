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
#include "model/playback/PlaybackServices.h"
#include "engine/app/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"
#include "support/Text.h"
#include "ui/vision/MotionTrackerEditor.h"
#include "support/SyntheticVideo.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/TrackingUpdater.h"

namespace fs = std::filesystem;
using namespace Quorvel;

namespace {

constexpr int kW = 320, kH = 240, kSide = 64, kFrames = 45;

// Top-left corner of the square at frame i.
cv::Point2d SquareAt(int i) {
    const double a = 2.0 * std::numbers::pi * i / 60.0;
    return {kW / 2.0 - kSide / 2.0 + 60.0 * std::sin(a), kH / 2.0 - kSide / 2.0 + 40.0 * std::sin(2 * a)};
}

// A clip of the square on its path, encoded at a high quality so the texture survives.
const fs::path& SquareClip() {
    static const fs::path path = [] {
        const fs::path p = fs::temp_directory_path() / ("quorvel-tracking-" + std::to_string(::getpid()) + ".mp4");
        const cv::Mat background = QvTest::Texture(kW, kH, 7, 60);
        const cv::Mat patch = QvTest::Texture(kSide, kSide, 11, 120);
        qv_enc_params e{};
        const std::string name = p.string();
        e.path = name.c_str();
        e.width = kW;
        e.height = kH;
        e.fps = 30.0;
        e.codec = QV_CODEC_H264;
        e.crf = 8;
        e.preset = "ultrafast";
        e.pixel_format = QV_PIXEL_RGB24;
        qv_enc* enc = qv_enc_open(&e);
        for (int i = 0; enc && i < kFrames; ++i) {
            const auto bytes = QvTest::Bytes(QvTest::SquareFrame(background, patch, SquareAt(i).x, SquareAt(i).y));
            qv_enc_frame(enc, i, bytes.data(), nullptr, 0);
        }
        if (enc) qv_enc_close(enc);
        return p;
    }();
    return path;
}

// Where the record carries the start centre by each motion, against the square's true centre in
// the frame at that motion's time: within 2 px all along.
void ExpectCentreFollows(const Data::DataTracking& record) {
    double worst = 0;
    float last = -1.0f;
    for (int i = 0; i < int(record.Motion.size()); ++i) {
        EXPECT_GE(record.Motion[size_t(i)]->Time, last) << "in time order";
        last = record.Motion[size_t(i)]->Time;
        const glm::vec2 px = record.ToTexSpace(record.ApplyTo(record.GetStartCenter(), i));
        const cv::Point2d truth = SquareAt(int(std::lround(last * 30.0f))) + cv::Point2d(kSide / 2.0, kSide / 2.0);
        worst = std::max(worst, std::hypot(px.x - truth.x, px.y - truth.y));
    }
    std::printf("tracked centre: largest error %.3f px over %zu motions\n", worst, record.Motion.size());
    EXPECT_LT(worst, 2.0);
}

class TrackingDriver : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        SetResolution(2 * kW, 2 * kH);                                              // the render size is the clip's
        Logic::NodeServices::Get().ViewportSize = [] { return glm::vec2(kW, kH); }; // and so is the viewport
        auto video = std::make_shared<Native::QVAssetVideo>();
        ASSERT_TRUE(video->Init(SquareClip().string()));
        layer = Logic::Node::New<Logic::NodeMediaVideo>(video, std::make_shared<Native::QVAssetAudio>());
        layer->ResetTimeLineData();
        root->AddChild(layer);
        // The region: the square at frame 0, in canvas UV (y up).
        tracker = std::make_shared<Data::DataMotionTracker>(layer.get(), Data::DataMotionTracker::EType::MotionTracker);
        const cv::Point2d c = SquareAt(0) + cv::Point2d(kSide / 2.0, kSide / 2.0);
        tracker->Get<Data::PVector2>("_shape_center")->Set(glm::vec2(c.x / kW, 1.0 - c.y / kH), false);
        // Sizes are fractions of the shorter side, on a canvas of the clip's shape.
        const float side = 0.9f * kSide / kH;
        tracker->Get<Data::PVector2>("_shape_size")->Set(glm::vec2(side, side), false);
    }
    void TearDown() override {
        Logic::TrackingUpdater::Main().Stop();
        Logic::PlaybackServices::Reset();
        QvTest::DrawTest::TearDown();
    }
    // Steps the driver like the frame loop does, until it stops or `steps` run out.
    void Run(Logic::TrackingUpdater& u, int steps) {
        for (int i = 0; i < steps && u.Running(); ++i) {
            u.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::shared_ptr<Logic::NodeMediaVideo> layer;
    std::shared_ptr<Data::DataMotionTracker> tracker;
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
    EXPECT_EQ(record.Motion[1]->Time, 0.0f);
    EXPECT_EQ(record.AssetSize, glm::vec2(kW, kH));
    EXPECT_EQ(record.NormSize, glm::vec2(1.0f, 1.0f)) << "the clip fills a viewport of its shape";
    ExpectCentreFollows(record);
    EXPECT_EQ(tracker->GetPath().size(), record.Motion.size() + 1);
    EXPECT_NEAR(u.Progress(), 1.0f, 0.05f);
}

TEST_F(TrackingDriver, AStopKeepsWholeMotionsAndARestartReplacesTheRest) {
    auto& u = Logic::TrackingUpdater::Main();
    ASSERT_TRUE(u.Begin(*tracker, *layer));
    while (u.Running() && tracker->TrackingData->Motion.size() < 10) Run(u, 1);
    u.Stop();
    const size_t kept = tracker->TrackingData->Motion.size();
    EXPECT_GE(kept, 10u);
    for (const auto& m : tracker->TrackingData->Motion) EXPECT_EQ(m->WarpParams.size(), 4u);
    // The layer shows the last tracked frame; tracking again from there keeps what lies before.
    EXPECT_EQ(layer->GetCurTime(), tracker->TrackingData->Motion.back()->Time);
    ASSERT_TRUE(u.Begin(*tracker, *layer));
    Run(u, 20000);
    ASSERT_FALSE(u.Running());
    EXPECT_NEAR(tracker->TrackingData->Motion.back()->Time, (kFrames - 1) / 30.0f, 1e-4f);
    ExpectCentreFollows(*tracker->TrackingData);
}

TEST_F(TrackingDriver, TheViewportShowsTheFrameBeingTrackedAndTheTimeBarItsEnd) {
    auto& playback = Logic::PlaybackServices::Get();
    std::vector<std::shared_ptr<Engine::Texture>> shown;
    std::vector<float> indicator;
    int refreshes = 0;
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
    ASSERT_TRUE(u.Running());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), u.PreviewTarget()) << "the viewport shows the driver's own picture";
    // The preview is the frame being tracked, placed as the layer shows it (here: filling the canvas).
    const auto preview = u.PreviewTarget()->ReadRGBA8();
    Engine::UI::WritePngFile("/tmp/vision-png/tracking_preview.png", kW, kH, preview);
    const int frame = int(std::lround(tracker->TrackingData->CurTrackingTime * 30.0f));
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
    diff /= double(kW) * kH * 3;
    std::printf("preview against frame %d: mean difference %.2f\n", frame, diff);
    EXPECT_LT(diff, 8.0);
    // The mask the tracker read: the region, in the frame's pixels.
    const auto mask = u.MaskTarget()->ReadRGBA8();
    QvTest::WriteMaskPng("tracking_mask.png", kW, kH, mask);
    EXPECT_GT(refreshes, 1) << "the tracker's tool follows every tracked frame";
    u.Stop();
    EXPECT_EQ(shown.back(), nullptr) << "the viewport's own preview is back";
    ASSERT_EQ(indicator.size(), 1u);
    EXPECT_NEAR(indicator[0], layer->GetCurTime() / layer->GetTimeLineDuration(), 1e-4f) << "the selected layer's time";
}

TEST_F(TrackingDriver, TheRowPanelTracksStopsAndClearsAsAPersonUsesIt) {
    QvTest::UseEnglishStrings();
    Engine::Application::ResetForTests();
    auto ui = std::make_unique<Engine::UI::UiHarness>(420, 260);
    Quorvel::UI::MotionTrackerEditor::RegisterTemplate();
    Engine::SceneObject* canvas = Engine::UI::CreateUiObject("Canvas", nullptr);
    canvas->AddComponent<Engine::UI::Canvas>();
    Engine::UI::RectOf(canvas)->StretchToParent();
    auto* editor = dynamic_cast<Quorvel::UI::MotionTrackerEditor*>(
        Quorvel::UI::UIpropEditor::Create(nullptr, tracker, canvas));
    ASSERT_NE(editor, nullptr) << "the prop's editor template makes its panel";
    auto* r = Engine::UI::RectOf(editor->Owner());
    r->SetAnchors({0, 1}, {1, 1});
    r->SetPivot({0.5f, 1});
    r->SetAnchoredPosition({0, 0});
    r->SetSizeDelta({0, editor->GetHeight()});
    ui->Step(2);
    EXPECT_EQ(editor->TypeName->Text(), "Motion: Position");
    EXPECT_EQ(editor->ToleranceText->Text(), "Tolerance: 0.50");
    EXPECT_TRUE(editor->Menu->ActiveSelf());

    // Track forward: the menu gives way to the progress bar and the stop button.
    ui->Tap(editor->Menu->FindChild("TrackBtn"));
    ui->Step();
    ASSERT_TRUE(Logic::TrackingUpdater::IsTracking());
    auto& u = Logic::TrackingUpdater::Main();
    while (u.Running() && tracker->TrackingData->Motion.size() < 12) {
        Run(u, 1);
        ui->Step();
    }
    EXPECT_FALSE(editor->Menu->ActiveSelf());
    EXPECT_TRUE(editor->Progress->Owner()->ActiveInHierarchy());
    EXPECT_GT(editor->Progress->Value(), 0.0f);
    EXPECT_TRUE(ui->SavePng("/tmp/vision-png/motion_tracker_panel_tracking.png"));
    ui->Tap(editor->Owner()->FindChild("Running")->FindChild("StopBtn"));
    ui->Step(2);
    EXPECT_FALSE(Logic::TrackingUpdater::IsTracking());
    EXPECT_TRUE(editor->Menu->ActiveSelf());
    // The strip marks the tracked frames: 12 or so frames of a 1.5 s layer, from its start.
    const auto& strip = editor->StatusTex()->RawData();
    const float duration = layer->GetTimeLineDuration();
    const float last = tracker->TrackingData->Motion.back()->Time;
    EXPECT_EQ(strip[3], 255);
    EXPECT_EQ(strip[size_t(int(last / duration * 128.0f)) * 4 + 1], 235) << "yellow at the last tracked frame";
    EXPECT_EQ(strip[size_t(int(last / duration * 128.0f) + 3) * 4 + 3], 0) << "nothing after it";
    EXPECT_TRUE(ui->SavePng("/tmp/vision-png/motion_tracker_panel.png"));

    // Clear: the record goes and the region stays where the tracked region was at the play head.
    const glm::vec2 tracked = tracker->TrackingData->GetCenter(tracker->Get<Data::PVector2>("_shape_center").get());
    ui->Tap(editor->Menu->FindChild("ClearBtn"));
    ui->Step();
    EXPECT_TRUE(tracker->TrackingData->Empty());
    const glm::vec2 now = tracker->Get<Data::PVector2>("_shape_center")->EvalVec2(layer->GetCurTime());
    EXPECT_NEAR(glm::distance(now, tracked), 0.0f, 1e-5f);
    EXPECT_GT(glm::distance(now, glm::vec2(SquareAt(0).x / kW, 1.0 - SquareAt(0).y / kH)), 0.01f) << "it moved";
    EXPECT_EQ(editor->StatusTex()->RawData()[3], 0) << "an empty strip";
    Engine::SceneObject::DestroyImmediate(canvas);
}

TEST(TrackingTolerance, SetsTheMinimumCorrelation) {
    struct Case {
        float tolerance, correlation;
    };
    for (const Case& c : {Case{0.0f, 0.9f}, Case{0.5f, 0.5f}, Case{1.0f, 0.1f}, Case{3.0f, 0.1f}, Case{-1.0f, 0.9f}})
        EXPECT_NEAR(Logic::TrackingUpdater::MinCorrelation(c.tolerance), c.correlation, 1e-6f) << c.tolerance;
}

TEST(TrackingTolerance, ATrackerWithoutContextSaysSo) {
    std::vector<std::string> errors;
    const int id = Engine::Log::AddListener([&](Engine::LogType type, std::string_view m, std::string_view) {
        if (type == Engine::LogType::Error) errors.emplace_back(m);
    });
    Native::QVTracker t(0, 0, 100, 0.5f);
    float p[4];
    std::vector<std::uint8_t> frame(12, 0);
    EXPECT_FALSE(t.Valid());
    EXPECT_FALSE(t.Track(frame.data(), nullptr, 0, p));
    Engine::Log::RemoveListener(id);
    EXPECT_EQ(errors, (std::vector<std::string>{"QVTracker not inited, something wrong"}));
}
