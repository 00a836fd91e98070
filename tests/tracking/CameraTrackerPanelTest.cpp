/*
 * Runs the camera-tracker panel as a user would, by tapping its buttons and picker rows on a
 * harness canvas and reading its labels, visibility and status strip. The fixture builds the layer
 * and its tracker, Open makes the panel, and Frame advances the solver and the interface together
 * until a solve ends. The solver, the undo manager, the tracker services and the panel's rate flag
 * are global, so they are set up or reset around each test. Some panel refreshes come a few frames
 * late, which is why checks often follow extra steps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "support/UiShotsAndTaps.h"
#include "support/ScratchDataFolder.h"
#include "RoomClip.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "draw/DrawFixture.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"
#include "engine/ui/UiPool.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/CameraTrans.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PFloat.h"
#include "ops/OPManager.h"
#include "render/GlobalCamera.h"
#include "support/Text.h"
#include "ui/kit/ShellTemplates.h"
#include "ui/explorer/ExplorerTemplates.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/props/UIWarningBox.h"
#include "ui/vision/CameraTrackerEditor.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/SFMUpdater.h"
#include "vision/tracking/TrackerServices.h"

using namespace Quorvel;
using Quorvel::UI::CameraTrackerEditor;

namespace {

// The frame number is the key into a solve's time map, and it also serves as the x position, so
// cameras of different frames stand apart.
std::shared_ptr<Data::QVSfMCamera> CameraAt(int frame) {
    auto c = std::make_shared<Data::QVSfMCamera>();
    c->frame = frame;
    c->x = float(frame);
    return c;
}

// The camera-tracker panel of a video layer of the synthetic room at the top of a harness canvas
// as wide as a prop row (its pickers cover the canvas), with the dispatcher that posts the panel's late refreshes.
class CameraTrackerPanel : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        QvTest::UseEnglishStrings();
        Engine::Application::ResetForTests();
        Engine::UI::UiPool::Clear();
        ui = std::make_unique<Engine::UI::UiHarness>(440, 520);
        UI::RegisterShellTemplates();
        UI::RegisterExplorerTemplates();
        CameraTrackerEditor::RegisterTemplate();
        // Paired with ResetEditorHooks in TearDown, so the hooks do not outlast the test.
        CameraTrackerEditor::InstallSolveHooks();
        // A static flag that outlives the panel; a test that picks a rate leaves it true, which
        // would change the default rate in the next one.
        CameraTrackerEditor::HasChangedFPS = false;
        Ops::OPManager::Main().Reset();
        dispatcher = Engine::SceneObject::Create("Dispatcher")->AddComponent<Dispatcher>();
        Dispatcher::SetMain(dispatcher);
        services = Data::TrackerServices::Get(); // the shapes folder's view stays installed
        tool.clear();
        // Records each state the panel reports, so tool.back() is the latest. The function holds a
        // pointer to this fixture, so TearDown must put the saved services back before the fixture
        // goes.
        Data::TrackerServices::Get().CameraTracker.SetState = [this](auto s) { tool.push_back(s); };

        auto video = std::make_shared<Native::QVAssetVideo>();
        ASSERT_TRUE(video->Init(QvTest::RoomClip().string()));
        layer = Logic::Node::New<Logic::NodeMediaVideo>(video, std::make_shared<Native::QVAssetAudio>());
        layer->ResetTimeLineData();
        layer->Name = "Room";
        root->AddChild(layer);
        tracker = std::make_shared<Data::DataCameraTracker>(layer.get());
        layer->Props->push_back(tracker);
        // The clip's focal length is 300 px on a 240 px short side.
        tracker->Get<Data::PFloat>("_focal_length")->Set(1.2f, false);
        tracker->Get<Data::PFloat>("_advance_settings/_match_dist")->Set(0.7f, false);
    }
    void TearDown() override {
        // The solver stops first, while the layer, the tracker and the panel it may still work
        // with are alive.
        Logic::SFMUpdater::Main().Stop();
        Logic::SFMUpdater::ResetEditorHooks();
        Data::TrackerServices::Get() = services;
        Ops::OPManager::Main().Reset();
        // Null when a test never opened the panel or has already destroyed the canvas itself.
        if (canvas) Engine::SceneObject::DestroyImmediate(canvas);
        // The main dispatcher is cleared before its object is destroyed, so the global never
        // points at a dead component.
        Dispatcher::SetMain(nullptr);
        Engine::SceneObject::DestroyImmediate(dispatcher->Owner());
        ui.reset();
        Engine::UI::UiPool::Clear();
        Logic::ApplyCameraTrans(0.0f, nullptr);
        QvTest::DrawTest::TearDown();
    }

    // Returns null when the created editor is not a camera-tracker panel; callers must check it.
    // The canvas is kept in the fixture either way, for TearDown to destroy.
    CameraTrackerEditor* Open() {
        canvas = Engine::UI::CreateUiObject("Canvas", nullptr);
        canvas->AddComponent<Engine::UI::Canvas>();
        Engine::UI::RectOf(canvas)->StretchToParent();
        auto* e = dynamic_cast<CameraTrackerEditor*>(UI::UIpropEditor::Create(nullptr, tracker, canvas));
        if (!e) return nullptr;
        auto* r = Engine::UI::RectOf(e->Owner());
        // Anchored along the top edge with a width delta of 0, the panel takes the full canvas
        // width and hangs down by its own height.
        r->SetAnchors({0, 1}, {1, 1});
        r->SetPivot({0.5f, 1});
        r->SetAnchoredPosition({0, 0});
        r->SetSizeDelta({0, e->GetHeight()});
        ui->Step(2);
        return e;
    }
    void Tap(Engine::SceneObject* o) { QvTest::TapAndSettle(*ui, o); }
    Engine::SceneObject* Button(CameraTrackerEditor* e, const std::string& path) { return e->Owner()->FindChild(path); }
    // Taps the option row `name` of the panel's open picker.
    void Pick(CameraTrackerEditor* e, const std::string& name) {
        // A fatal assertion in a helper ends only the helper; the calling test goes on.
        ASSERT_NE(e->OpenPicker(), nullptr);
        ui->SavePng(QvTest::ScratchFile("vision-png/camera_tracker_picker.png").string());
        Tap(e->OpenPicker()->Owner()->FindChild("Content/Navigation/Viewport/Rows/" + name));
        EXPECT_EQ(e->OpenPicker(), nullptr) << "a pick closes the picker";
    }
    // One engine frame: the solve driver's late step and the harness frame.
    void Frame() {
        // The solver moves first, so the interface step after it can show the new state. The short
        // sleep gives background work time, which makes a loop of 60000 frames a limit of at least
        // two minutes.
        Logic::SFMUpdater::Main().Update();
        ui->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A missing label gives a text no check expects, so the comparison fails instead of crashing.
    static std::string Text(Engine::UI::Label* l) { return l ? l->Text() : "<none>"; }
    // A null object counts as hidden, just like an inactive one.
    static bool Shown(Engine::SceneObject* o) { return o && o->ActiveInHierarchy(); }

    std::unique_ptr<Engine::UI::UiHarness> ui;
    Engine::SceneObject* canvas = nullptr;
    Dispatcher* dispatcher = nullptr;
    Data::TrackerServices services;
    std::vector<Data::TrackerServices::CameraTool::EState> tool;
    std::shared_ptr<Logic::NodeMediaVideo> layer;
    std::shared_ptr<Data::DataCameraTracker> tracker;
};

} // namespace

TEST_F(CameraTrackerPanel, AnalysesCancelsSolvesAppliesAndClearsAsAPersonUsesIt) {
    using State = Data::TrackerServices::CameraTool::EState;
    // A group with its own 3D camera, to apply the solve to.
    auto scene = Logic::Node::New<Logic::NodeGroup>(Logic::ENode::Normal);
    scene->Name = "Scene";
    root->AddChild(scene);
    auto sceneCamera = std::make_shared<Data::Data3DSettings>(scene.get());
    scene->Props->push_back(sceneCamera);

    CameraTrackerEditor* e = Open();
    ASSERT_NE(e, nullptr) << "the prop's editor template makes its panel";
    EXPECT_EQ(e->SamplingFPS, 1) << "a 30 fps clip samples every second frame";
    EXPECT_EQ(Text(e->BtnText), "Analyze");
    EXPECT_EQ(Text(e->CameraName), "Root");
    EXPECT_EQ(Text(e->SampingResName), "720P");
    EXPECT_TRUE(Shown(e->Options));
    EXPECT_FALSE(Shown(e->DataMenu));
    EXPECT_FALSE(Shown(e->ReAnalyze)) << "the solver holds no frames yet";
    EXPECT_FALSE(Shown(e->ProgressBar->Owner()));

    // The sampling options through their pickers.
    Tap(Button(e, "Options/FPSBtn"));
    Pick(e, "100%");
    EXPECT_EQ(Text(e->SampingFPSName), "100%");
    EXPECT_TRUE(CameraTrackerEditor::HasChangedFPS);
    Tap(Button(e, "Options/ResBtn"));
    Pick(e, "360P");
    EXPECT_EQ(Text(e->SampingResName), "360P");
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/camera_tracker_panel_idle.png").string()));

    // Analyse: sampling shows its count of the clip's 36 frames and the main button cancels.
    auto& u = Logic::SFMUpdater::Main();
    Tap(Button(e, "Buttons/AnalyzeBtn"));
    ASSERT_TRUE(u.IsTracking());
    // The rfind with position 0 matches only at the start of the text, so this waits for the
    // sampling count to appear, for at most 5000 frames. Six more frames then let the sampling get
    // going before the cancel.
    for (int i = 0; i < 5000 && Text(e->State).rfind("Initializing:[", 0) != 0; ++i) Frame();
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_NE(Text(e->State).find("/36]"), std::string::npos) << Text(e->State);
    EXPECT_EQ(Text(e->BtnText), "Cancel");
    EXPECT_TRUE(Shown(e->ProgressBar->Owner()));
    EXPECT_FALSE(Shown(e->Options));
    EXPECT_EQ(e->ProgressBackground->color, glm::vec4(0, 0, 0, 1));
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/camera_tracker_panel_sampling.png").string()));
    // The same button starts and cancels, depending on the state, so this second tap on the same
    // path stops the sampling.
    Tap(Button(e, "Buttons/AnalyzeBtn"));
    EXPECT_FALSE(u.IsTracking());
    ui->Step(3); // the panel refreshes two frames after the cancel
    EXPECT_EQ(Text(e->BtnText), "Analyze");
    EXPECT_TRUE(Shown(e->Options));
    EXPECT_FALSE(tracker->SfmData);
    ASSERT_FALSE(tool.empty());
    EXPECT_EQ(tool.back(), State::Success) << "a cancel takes the tool's overlays away";

    // Analyse to the end: the solve runs in the background with no way to cancel it.
    Tap(Button(e, "Buttons/AnalyzeBtn"));
    bool solving = false;
    for (int i = 0; i < 60000 && u.IsTracking(); ++i) {
        Frame();
        // The flag lets the checks run once, on the first frame with this text, and proves after
        // the loop that the solving stage was seen at all.
        if (!solving && Text(e->State) == "Solving in the background") {
            solving = true;
            EXPECT_FALSE(Shown(Button(e, "Buttons/AnalyzeBtn")));
            EXPECT_EQ(tool.back(), State::Solving);
            EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/camera_tracker_panel_solving.png").string()));
        }
    }
    EXPECT_TRUE(solving);
    ui->Step(3);
    ASSERT_TRUE(tracker->SfmData) << "error " << u.LastError();
    // Kept to compare by pointer later: applying, clearing and undoing must hand round this very
    // record, not an equal one.
    const auto solve = tracker->SfmData;
    EXPECT_EQ(tool.back(), State::Success);
    EXPECT_TRUE(Shown(e->DataMenu));
    EXPECT_TRUE(Shown(e->ReAnalyze)) << "the solver keeps its frames";
    char want[64];
    std::snprintf(want, sizeof want, "Error: %.3f", solve->Error);
    EXPECT_EQ(Text(e->Error), want);
    std::snprintf(want, sizeof want, "Completeness: %.0f%%", solve->Completeness * 100.0);
    EXPECT_EQ(Text(e->Completeness), want);
    ASSERT_TRUE(Shown(e->WarnText->Owner()));
    // Either limit alone is enough for a warning: completeness 0.9 with error 1.2 warns, while 0.9
    // with 0.8 only informs.
    const bool low = solve->Completeness<0.7, high = solve->Error> 1.0;
    EXPECT_EQ(e->WarnText->GetType(), low || high ? UI::UIWarningBox::Type::Warning : UI::UIWarningBox::Type::Info);
    // A green mark at each solved frame of the 1.2 s clip, nothing elsewhere.
    std::set<int> marks;
    const double start = layer->TimeLine->Start, end = layer->TimeLine->End;
    // The time's share of the trimmed range is scaled to 128 pixels and cut to a whole number.
    // With a range of 0 to 1.2 s, a camera at 0.5 s gives 53.3 and marks pixel 53. Cameras that
    // fall on the same pixel leave one entry in the set.
    for (const auto& c : solve->Cameras) marks.insert(int((solve->TimeMap.at(c->frame) - start) / (end - start) * 128));
    const auto& strip = e->StatusTex()->RawData();
    // Pixels have four bytes and the second is green, so pixel 2 is read at byte 9.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(strip[size_t(i) * 4 + 1], marks.count(i) ? 255 : 0) << "pixel " << i;
    std::printf("panel solve: %zu cameras, error %.3f, completeness %.2f\n", solve->Cameras.size(), solve->Error,
                solve->Completeness);
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/camera_tracker_panel_solved.png").string()));

    // Apply to the group's camera, picked from the layers with a 3D camera (the root first).
    Tap(Button(e, "Camera/CameraBtn"));
    // The rows are read while the picker is still open, since the pick below closes it.
    auto* rows = e->OpenPicker()->Owner()->FindChild("Content/Navigation/Viewport/Rows");
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->FindChild("Root") && rows->FindChild("Scene"));
    EXPECT_FALSE(rows->FindChild("Room")) << "the video layer has no 3D camera";
    Pick(e, "Scene");
    EXPECT_EQ(Text(e->CameraName), "Scene");
    EXPECT_EQ(e->CameraTarget(), scene);
    Tap(Button(e, "Camera/ApplyBtn"));
    EXPECT_EQ(sceneCamera->SfmData, solve) << "one record, shared";
    // The group's 3D camera now stands where the solve puts it.
    auto& cam = Renderer::GlobalCamera::Camera;
    // A known place to start from, so the distance check below can tell that the pose was really
    // applied.
    cam.position = {0, 0, -10};
    // The middle camera's own time, so the pose is asked for at a moment the solve covers.
    const float t = float(solve->TimeMap.at(solve->Cameras[solve->Cameras.size() / 2]->frame));
    glm::vec3 pos;
    glm::quat rot;
    solve->GetCameraPose(t, pos, rot);
    Logic::ApplyCameraTrans(t, sceneCamera.get());
    EXPECT_NEAR(glm::distance(cam.position, pos), 0.0f, 1e-4f);
    EXPECT_GT(glm::distance(cam.position, glm::vec3(0, 0, -10)), 0.01f) << "the camera moved";
    Ops::OPManager::Main().RunAll();

    // Clear drops the solve from the prop and the chosen camera in one undoable edit.
    Tap(Button(e, "DataMenu/ClearBtn"));
    Ops::OPManager::Main().RunAll();
    EXPECT_FALSE(tracker->SfmData);
    EXPECT_FALSE(sceneCamera->SfmData);
    EXPECT_FALSE(Shown(e->DataMenu));
    EXPECT_EQ(Text(e->BtnText), "Analyze");
    // One undo must restore both the prop and the group's camera. The second undo then takes back
    // only the apply, so the tracker keeps its solve.
    Ops::OPManager::Main().Undo();
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(tracker->SfmData, solve);
    EXPECT_EQ(sceneCamera->SfmData, solve) << "the undo puts the shared record back";
    Ops::OPManager::Main().Undo(); // and the apply
    Ops::OPManager::Main().RunAll();
    EXPECT_FALSE(sceneCamera->SfmData);
    EXPECT_EQ(tracker->SfmData, solve);
}

TEST_F(CameraTrackerPanel, ReSolveRemovesTheMarkedPointsAndSolvesTwoFramesLater) {
    CameraTrackerEditor* e = Open();
    ASSERT_NE(e, nullptr);
    // Set on the panel directly, without the pickers, and before the tap that starts the analysis.
    e->SamplingFPS = 2;
    e->SamplingRes = 0;
    auto& u = Logic::SFMUpdater::Main();
    Tap(Button(e, "Buttons/AnalyzeBtn"));
    for (int i = 0; i < 60000 && u.IsTracking(); ++i) Frame();
    ui->Step(3);
    ASSERT_TRUE(tracker->SfmData);
    // Holding the first record also keeps its address in use, so the pointer comparison at the end
    // cannot mistake a new record for it.
    const auto first = tracker->SfmData;
    Data::TrackerServices::Get().CameraTracker.GetTobeDeletedPoints = [] { return std::vector<int>{0, 1}; };
    // The plain harness tap is used instead of the fixture's settling one, so that the next check
    // sees the moment before the delayed start.
    ui->Tap(Button(e, "Buttons/ReAnalyze"));
    EXPECT_FALSE(u.IsTracking()) << "not yet";
    // Only the interface is stepped here and not the solver's Update, so the state read below is
    // the one the new solve begins in.
    ui->Step(3);
    EXPECT_TRUE(u.IsTracking());
    EXPECT_EQ(u.State(), "_WaitSolving") << "the held frames are solved again";
    for (int i = 0; i < 60000 && u.IsTracking(); ++i) Frame();
    ui->Step(3);
    ASSERT_TRUE(tracker->SfmData);
    EXPECT_NE(tracker->SfmData, first) << "a new record";
    EXPECT_TRUE(Shown(e->DataMenu));
}

TEST_F(CameraTrackerPanel, TheReadoutWarnsAndTheStripFollowsTheTrim) {
    // A clip trimmed to 0.2..1.0 s: cameras at 0.2 s and 0.99 s mark the strip's first pixel and
    // pixel 126.
    layer->TimeLine->Start = 0.2f;
    layer->TimeLine->End = 1.0f;
    struct Case {
        double completeness, error;
        const char* text;
        UI::UIWarningBox::Type type;
    };
    // The first row fails only on completeness, the second only on error and the third on neither,
    // so each message is tied to its own cause.
    const Case cases[] = {
        {0.65, 0.4, "_info_cameratacker_completenesslow", UI::UIWarningBox::Type::Warning},
        {0.9, 1.2, "_info_cameratacker_error_high", UI::UIWarningBox::Type::Warning},
        {0.9, 0.8, "_info_cameratacker_complete", UI::UIWarningBox::Type::Info},
    };
    CameraTrackerEditor* e = Open();
    ASSERT_NE(e, nullptr);
    for (const Case& c : cases) {
        // The solve has no points and two cameras; their frames 0 and 1 must both be in the time
        // map, which gives them 0.2 s and 0.99 s.
        tracker->SfmData = std::make_shared<Data::SfmData>(std::vector<std::shared_ptr<Data::QVSfMPoint3D>>{},
                                                           std::vector<std::shared_ptr<Data::QVSfMCamera>>{CameraAt(0),
                                                                                                           CameraAt(1)},
                                                           layer->UID, std::map<int, double>{{0, 0.2}, {1, 0.99}},
                                                           c.error, c.completeness, 300.0f, 800.0f, 480.0f);
        // The solve was put on the prop directly, without an analysis, so the panel is told to
        // read it again.
        e->Refresh();
        ui->Step();
        EXPECT_EQ(e->WarnText->Info->Text(), Extension::LocString(c.text)) << c.text;
        EXPECT_EQ(e->WarnText->GetType(), c.type) << c.text;
    }
    const auto& strip = e->StatusTex()->RawData();
    // One check after the loop is enough, as the three solves share the same cameras and times.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(strip[size_t(i) * 4 + 1], i == 0 || i == 126 ? 255 : 0) << "pixel " << i;
    EXPECT_FALSE(Shown(e->Options)) << "with a solve the sampling options give way to the result";
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/camera_tracker_panel_readout.png").string()));

    // The play-head mark moves over the same range as the strip.
    const float width = Engine::UI::RectOf(e->StatusImage->Owner())->Width();
    const float duration = layer->GetTimeLineDuration();
    for (float at : {0.2f, 0.6f, 1.0f}) {
        // The panel takes a fraction of the layer's duration, but the mark is placed within the
        // trimmed range: 0.2 s lands at 0, 0.6 s at half the strip's width and 1.0 s at its full
        // width.
        e->UpdateIndicatorPos(at / duration);
        EXPECT_NEAR(Engine::UI::RectOf(e->Indicator->Owner())->AnchoredPosition().x, (at - 0.2f) / 0.8f * width, 1e-3f);
    }
}

TEST_F(CameraTrackerPanel, ARateAbove40FpsSamplesEveryThirdFrameUntilTheUserPicks) {
    struct Case {
        float fps;
        bool picked;
        int want;
    };
    // One rate on each side of the limit without a pick, then the high rate again with one.
    for (const Case c : {Case{60.0f, false, 0}, Case{30.0f, false, 1}, Case{60.0f, true, 2}}) {
        layer->AssetVideo->FPS = c.fps;
        CameraTrackerEditor::HasChangedFPS = c.picked;
        auto* e = dynamic_cast<CameraTrackerEditor*>(Open());
        ASSERT_NE(e, nullptr);
        // Neither default is 2, so after Activate the value tells what happened: 0 or 1 means the
        // default replaced it, 2 means the user's pick was kept.
        e->SamplingFPS = 2;
        e->Activate(nullptr, tracker);
        EXPECT_EQ(e->SamplingFPS, c.picked ? 2 : c.want) << c.fps;
        Engine::SceneObject::DestroyImmediate(canvas);
        // Cleared so that TearDown does not destroy the last canvas a second time.
        canvas = nullptr;
    }
}
