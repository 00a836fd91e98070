/*
 * Drives the mask tracker and motion tracker panels on a headless UI canvas and checks the panel,
 * the tracked property and the drawn picture against each other. The fixture builds a video layer
 * of a moving square with an ellipse mask on it, and the tests open an editor for a property, tap
 * its controls and step the harness so that the effects show. Picks of a motion type go through
 * the operation queue, so a test runs the queue before it reads the result. Tracking advances when
 * a test calls the updater, which lets one test stop part way and look at the progress. The
 * updater, the operation manager, the hooks and the UI pool are shared by the whole process, so
 * the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/UiShotsAndTaps.h"
#include "support/ScratchDataFolder.h"
#include "SquareClip.h"
#include "draw/DrawFixture.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PngFile.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHarness.h"
#include "engine/ui/UiPool.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/draw/FrameDraw.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/playback/PlaybackServices.h"
#include "ops/EditorHooks.h"
#include "ops/OPManager.h"
#include "props/shapes/DataInnerMask.h"
#include "props/shapes/DataShapeMask.h"
#include "support/Text.h"
#include "ui/explorer/ExplorerTemplates.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/vision/MaskTrackerEditor.h"
#include "ui/vision/MotionTrackerEditor.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/TrackingUpdater.h"

using namespace Quorvel;
using QvTest::SquareClip;
using UI::MaskTrackerEditor;

namespace {

constexpr int kW = SquareClip::kW, kH = SquareClip::kH;
// Rows of the picker are found by their visible label appended to this path, so the lookups depend
// on the English strings chosen in SetUp.
constexpr const char* kRows = "Canvas/Explorer/Content/Navigation/Viewport/Rows/";

std::vector<glm::vec2> StartPoints() {
    const auto points = Logic::NodeShape::InitialPoints(0.25f);
    return {points.begin(), points.end()};
}

// The parameter holds the chosen option as its position in the enum's list, stored as a float, so
// the name is looked up in that list first.
void SetType(Data::NData& prop, const std::string& option) {
    auto type = prop.Get<Data::PEnum>("_shape_type");
    const auto& options = *type->Enums;
    type->Set(float(std::find(options.begin(), options.end(), option) - options.begin()), false);
}

// The centre of what the mask leaves of the layer in the output (read back bottom row first) on
// its black background, upright, in clip pixels. The clip's texture has no black of its own.
cv::Point2d DrawnCentre(const std::vector<std::uint8_t>& px) {
    // Averages the centres of the pixels whose red, green and blue add up to more than 24, which
    // leaves out near-black noise of the background. Row y counted from the top is row kH - 1 - y
    // of the read-back. The half pixel puts a lone lit pixel at (0, 0) at (0.5, 0.5). With nothing
    // lit the result is (-1, -1), a point outside the picture.
    cv::Point2d sum(0, 0);
    double n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (const std::uint8_t* p = &px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4]; p[0] + p[1] + p[2] > 24) {
                sum += cv::Point2d(x + 0.5, y + 0.5);
                n += 1;
            }
    return n > 0 ? sum / n : cv::Point2d(-1, -1);
}

// An ellipse mask over the moving square of a video layer, with its panel on a harness canvas as
// wide as a prop row. The editor's re-show hook activates the panel again, as the property panel does.
class MaskTrackerPanel : public QvTest::DrawTest {
protected:
    // The base fixture comes first because it provides the root that the layer is added to. The
    // services, strings, templates and hooks are in place before a test opens its first panel.
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        SetResolution(2 * kW, 2 * kH); // the render size is the clip's
        Logic::NodeServices::Get().ViewportSize = [] { return glm::vec2(kW, kH); };
        QvTest::UseEnglishStrings();
        Engine::Application::ResetForTests();
        Engine::UI::UiPool::Clear();
        ui = std::make_unique<Engine::UI::UiHarness>(440, 520);
        MaskTrackerEditor::RegisterTemplate();
        UI::MotionTrackerEditor::RegisterTemplate();
        UI::RegisterExplorerTemplates();
        Ops::OPManager::Main().Reset();
        // The panels show again after an edit, whether an operation or the panel made it.
        Ops::EditorHooks::Get().ResetUI = UI::EditorEvents::RaiseEdited;
        // The callback captures the fixture, so its handle is kept and TearDown removes it. It is
        // registered before the assertion on the clip, which can end SetUp early; TearDown still
        // runs then and finds a handle to remove.
        reshowListener = UI::EditorEvents::Get().Edited.AddListener([this](const auto&, bool) { Reshow(); });

        auto video = std::make_shared<Native::QVAssetVideo>();
        ASSERT_TRUE(video->Init(SquareClip::Path().string()));
        layer = Logic::Node::New<Logic::NodeMediaVideo>(video, std::make_shared<Native::QVAssetAudio>());
        layer->ResetTimeLineData();
        root->AddChild(layer);
        mask = std::make_shared<Data::DataShapeMask>(layer.get(), StartPoints());
        layer->Props->push_back(mask);
        SetType(*mask, "_Ellipse");
        // The square at frame 0, in canvas UV (y up); sizes are fractions of the shorter side.
        const cv::Point2d c = SquareClip::CentreAt(0);
        // Clip rows count downwards and canvas UV upwards, hence the 1 minus: a centre a quarter
        // of the way down the clip gets y = 0.75.
        mask->Get<Data::PVector2>("_shape_center")->Set(glm::vec2(c.x / kW, 1.0 - c.y / kH), false);
        // Both sizes are measured against the same side of the clip, so equal values give a circle
        // in pixels and not an ellipse stretched by the aspect ratio.
        const float side = 0.9f * SquareClip::kSide / kH;
        mask->Get<Data::PVector2>("_shape_size")->Set(glm::vec2(side, side), false);
    }
    // Takes things down from the users to what they use: tracking stops while the layer and the
    // mask still exist, and the listener goes before the panels it would show again. The canvas is
    // destroyed while the harness is still there, then the pool is emptied, and the base fixture
    // goes last.
    void TearDown() override {
        Logic::TrackingUpdater::Main().Stop();
        Logic::PlaybackServices::Reset();
        UI::EditorEvents::Get().Edited.RemoveListener(reshowListener);
        Ops::EditorHooks::Reset();
        Ops::OPManager::Main().Reset();
        if (canvas) Engine::SceneObject::DestroyImmediate(canvas);
        ui.reset();
        Engine::UI::UiPool::Clear();
        QvTest::DrawTest::TearDown();
    }

    // Makes the canvas on the first call, unless the test has already put its own in place, and
    // uses it again afterwards. The new editor becomes the one that Reshow refreshes. When the
    // property gets no editor the result is null and the panel shown before stays the current one.
    UI::UIpropEditor* Open(const std::shared_ptr<Data::NData>& prop) {
        if (!canvas) {
            canvas = Engine::UI::CreateUiObject("Canvas", nullptr);
            canvas->AddComponent<Engine::UI::Canvas>();
            Engine::UI::RectOf(canvas)->StretchToParent();
        }
        auto* e = UI::UIpropEditor::Create(nullptr, prop, canvas);
        if (!e) return nullptr;
        shown = e;
        Layout();
        return e;
    }
    // Stretches the panel across the canvas and pins its top edge, with the pivot on that edge, so
    // that a change of height from 50 to 300 grows it downwards. The height is read from the panel
    // each time, so this has to run again after the panel folds or unfolds.
    void Layout() {
        auto* r = Engine::UI::RectOf(shown->Owner());
        r->SetAnchors({0, 1}, {1, 1});
        r->SetPivot({0.5f, 1});
        r->SetAnchoredPosition({0, 0});
        r->SetSizeDelta({0, shown->GetHeight()});
        ui->Step(2);
    }
    int reshowListener = 0;
    // Edits can be raised before a test has opened a panel, and those are ignored. Activating
    // again binds the panel to the property it already has, and the layout follows because the
    // height may have changed with it.
    void Reshow() {
        if (!shown) return;
        shown->Activate(nullptr, shown->Data());
        Layout();
    }
    // A tap on the header toggles the panel, so it is sent only to a collapsed one. The result is
    // null when the mask's editor is not the mask tracker, which the callers assert on.
    MaskTrackerEditor* OpenExpanded() {
        auto* e = dynamic_cast<MaskTrackerEditor*>(Open(mask));
        if (e && !e->Expanded()) Tap(e->Owner()->FindChild("Header"));
        return e;
    }
    void Tap(Engine::SceneObject* o) { QvTest::TapAndSettle(*ui, o); }
    // Runs the track to its end as the frame loop does, the panel stepping along.
    void TrackToTheEnd() {
        // The count is a limit against a hang: 20000 rounds of at least a millisecond, so 20
        // seconds or more. Reaching it raises no failure here; the caller has to check what the
        // track recorded.
        auto& u = Logic::TrackingUpdater::Main();
        for (int i = 0; i < 20000 && u.Running(); ++i) {
            u.Update();
            ui->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Draws the project at frame f with the clip's frame for it decoded and uploaded.
    void DrawFrame(int f) {
        if (!prepared_) Prepare();
        prepared_ = true;
        // A quarter of a frame past its start keeps rounding from slipping to the frame before:
        // frame 20 gives 0.675 s, inside its span of 0.667 to 0.7 s.
        const float t = (float(f) + 0.25f) / 30.0f;
        // The order matters: the fetch asks for the frame, the wait lets it finish loading, the
        // refresh uploads it, and the draw then uses it. Drawing sooner could show the picture of
        // an earlier frame.
        layer->Fetch(t);
        for (int i = 0; i < 5000 && layer->IsLoading(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        layer->RefreshNativeTex(t);
        Logic::FrameDraw::DrawRoot(t);
    }

    std::shared_ptr<Logic::NodeMediaVideo> layer;
    std::shared_ptr<Data::DataShapeMask> mask;
    std::unique_ptr<Engine::UI::UiHarness> ui;
    Engine::SceneObject* canvas = nullptr;
    // Points at the panel opened last without owning it. The object lives under the canvas and
    // goes with it.
    UI::UIpropEditor* shown = nullptr;
    // Keeps Prepare to one call per test, however many frames are drawn.
    bool prepared_ = false;
};

} // namespace

TEST_F(MaskTrackerPanel, TheHeaderCollapsesAndExpandsThePanel) {
    auto* e = dynamic_cast<MaskTrackerEditor*>(Open(mask));
    ASSERT_NE(e, nullptr) << "an ellipse mask on a video opens the mask tracker panel";
    // Looks the rectangle up at each call, so the same expression gives the icon's turn before and
    // after a tap.
    auto turn = [&] { return Engine::UI::RectOf(e->HeaderIcon->Owner()); };
    EXPECT_EQ(e->LayoutHeight(), 50.0f) << "collapsed at first";
    EXPECT_FALSE(e->Bottom->ActiveSelf());
    EXPECT_EQ(turn()->LocalZRotation(), 0.0f);
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/mask_tracker_panel_collapsed.png").string()));

    Tap(e->Owner()->FindChild("Header"));
    EXPECT_TRUE(e->Expanded());
    EXPECT_EQ(e->LayoutHeight(), 300.0f);
    // The layout made by Open ran while the panel was still collapsed, so a real height of 300 can
    // only come from what the tap set off. LayoutHeight alone is just the height the panel asks
    // for.
    EXPECT_EQ(Engine::UI::RectOf(e->Owner())->Height(), 300.0f) << "the tap sized the panel";
    EXPECT_TRUE(e->Bottom->ActiveSelf());
    // A half turn may be reported as 180 or as -180 degrees, and both look the same.
    EXPECT_EQ(std::abs(turn()->LocalZRotation()), 180.0f);
    EXPECT_EQ(e->TypeName->Text(), "Motion: Position");
    EXPECT_EQ(e->ToleranceText->Text(), "Tolerance: 0.50");
    EXPECT_TRUE(e->Menu->ActiveSelf());
    EXPECT_EQ(e->ClearBtn->color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f)) << "nothing to clear";
    EXPECT_EQ(e->Menu->FindChild("ApplyBtn"), nullptr) << "no apply step";
    EXPECT_EQ(e->Owner()->FindChild("Target"), nullptr) << "no target";
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/mask_tracker_panel_expanded.png").string()));

    // The tolerance slider writes the prop's tolerance.
    ui->Tap(e->ToleranceSlider->Owner()); // a press jumps to the pointer: the middle
    ui->Step(2);
    EXPECT_NEAR(mask->Tolerance, 0.5f, 0.02f);
    const auto* slider = Engine::UI::RectOf(e->ToleranceSlider->Owner());
    const glm::vec2 c = Engine::UI::UiHarness::CenterOf(e->ToleranceSlider->Owner());
    // The middle of the slider stands for 0.5, and three tenths of its width further right gives
    // 0.5 + 0.3 = 0.8.
    ui->Tap({c.x + slider->Width() * 0.3f, c.y});
    ui->Step(2);
    EXPECT_NEAR(mask->Tolerance, 0.8f, 0.02f);
    EXPECT_EQ(e->ToleranceText->Text(), "Tolerance: 0.80");

    Tap(e->Owner()->FindChild("Header"));
    EXPECT_EQ(e->GetHeight(), 50.0f);
    EXPECT_FALSE(e->Bottom->ActiveSelf());
    EXPECT_EQ(turn()->LocalZRotation(), 0.0f);
}

// Each pick differs from the type before it, so each one is a real change with its own step to
// undo. The picks end on the type the mask began with, which makes the later undo steps tell the
// history apart from a plain reset.
TEST_F(MaskTrackerPanel, ThePickerSetsTheMotionTypeUndoablyAndBackKeepsIt) {
    auto* e = OpenExpanded();
    ASSERT_NE(e, nullptr);
    using Data::EMotionType;
    struct Case {
        const char* row;
        EMotionType type;
    };
    for (const Case& c :
         {Case{"Position and scale", EMotionType::SimilarityNoRot},
          Case{"Position and rotation", EMotionType::Euclidean},
          Case{"Position, rotation and scale", EMotionType::Similarity}, Case{"Position", EMotionType::Translation}}) {
        Tap(e->Owner()->FindChild("Bottom/TypeBtn"));
        EXPECT_NE(Engine::UI::UiHarness::Find("Canvas/Explorer"), nullptr);
        // One picture of the open picker is enough, so it is taken in the first round.
        if (c.type == EMotionType::SimilarityNoRot)
            EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/mask_tracker_motion_type_picker.png").string()));
        Tap(Engine::UI::UiHarness::Find(std::string(kRows) + c.row));
        Ops::OPManager::Main().RunAll();
        EXPECT_EQ(mask->MotionType, c.type) << c.row;
        EXPECT_EQ(e->TypeName->Text(), std::string("Motion: ") + c.row);
        EXPECT_EQ(Engine::UI::UiHarness::Find("Canvas/Explorer"), nullptr) << "the picker closes";
    }
    // Undo walks the picks back, one at a time.
    Ops::OPManager::Main().Undo();
    // The picks left the order position and scale, position and rotation, all three, position. The
    // first undo therefore returns to all three (Similarity), the second to position and rotation
    // (Euclidean), and the redo goes forward to Similarity again.
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(mask->MotionType, EMotionType::Similarity);
    Ops::OPManager::Main().Undo();
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(mask->MotionType, EMotionType::Euclidean);
    Ops::OPManager::Main().Redo();
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(mask->MotionType, EMotionType::Similarity);
    // Steps back to Euclidean, which is not the starting type, so the check on leaving the picker
    // would notice a fall back to Translation.
    Ops::OPManager::Main().Undo();
    Ops::OPManager::Main().RunAll();

    // Going back from the picker's top page keeps the type.
    Tap(e->Owner()->FindChild("Bottom/TypeBtn"));
    Tap(Engine::UI::UiHarness::Find("Canvas/Explorer/Header/Back"));
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(mask->MotionType, EMotionType::Euclidean);
    EXPECT_EQ(Engine::UI::UiHarness::Find("Canvas/Explorer"), nullptr);
}

TEST_F(MaskTrackerPanel, TheMotionTrackerPanelPicksItsTypeTheSameWay) {
    auto tracker = std::make_shared<Data::DataMotionTracker>(layer.get(),
                                                             Data::DataMotionTracker::EType::MotionTracker);
    auto* e = dynamic_cast<UI::MotionTrackerEditor*>(Open(tracker));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetHeight(), 330.0f) << "no header, always open";
    // The button hangs directly under this panel's own object, not under a Bottom part that folds
    // away as in the mask tracker.
    Tap(e->Owner()->FindChild("TypeBtn"));
    Tap(Engine::UI::UiHarness::Find(std::string(kRows) + "Position and rotation"));
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(tracker->MotionType, Data::EMotionType::Euclidean);
    EXPECT_EQ(e->TypeName->Text(), "Motion: Position and rotation");
    Ops::OPManager::Main().Undo();
    Ops::OPManager::Main().RunAll();
    EXPECT_EQ(tracker->MotionType, Data::EMotionType::Translation);
}

// With the canvas already made, Open skips making one, and its layout and binding run while the
// canvas is inactive. Showing the canvas and stepping is all that happens between that and the
// checks.
TEST_F(MaskTrackerPanel, APanelBuiltWhileHiddenShowsItsTextsOnceShown) {
    // As when a project opens with the row already open: the panel is made and bound to its prop
    // before its canvas is shown.
    canvas = Engine::UI::CreateUiObject("Canvas", nullptr);
    canvas->AddComponent<Engine::UI::Canvas>();
    Engine::UI::RectOf(canvas)->StretchToParent();
    canvas->SetActive(false);
    auto tracker = std::make_shared<Data::DataMotionTracker>(layer.get(),
                                                             Data::DataMotionTracker::EType::MotionTracker);
    // Set before the panel is bound and not touched later, so the text and the slider can show
    // 0.25 only if they are filled from the property.
    tracker->Tolerance = 0.25f;
    auto* e = dynamic_cast<UI::MotionTrackerEditor*>(Open(tracker));
    ASSERT_NE(e, nullptr);
    canvas->SetActive(true);
    ui->Step(2);
    ASSERT_NE(e->TypeName, nullptr);
    EXPECT_EQ(e->TypeName->Text(), "Motion: Position");
    EXPECT_EQ(e->ToleranceText->Text(), "Tolerance: 0.25");
    EXPECT_FLOAT_EQ(e->ToleranceSlider->Value(), 0.25f) << "the slider shows the tolerance";
    ASSERT_NE(e->MotionName, nullptr);
    EXPECT_EQ(e->MotionName->Text(), "None") << "no target chosen yet";
}

TEST_F(MaskTrackerPanel, TrackingMovesTheDrawnMaskWithTheSquareAndClearKeepsItThere) {
    auto* e = OpenExpanded();
    ASSERT_NE(e, nullptr);
    Tap(e->Owner()->FindChild("Bottom/Menu/TrackBtn"));
    ASSERT_TRUE(Logic::TrackingUpdater::IsTracking());
    auto& u = Logic::TrackingUpdater::Main();
    // Stops at 15 motions to catch the panel in the middle of a track. The test on Running ends
    // the loop if the tracker finishes or gives up sooner.
    while (u.Running() && mask->TrackingData->Motion.size() < 15) {
        u.Update();
        ui->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(e->Menu->ActiveSelf()) << "the progress bar replaces the menu";
    EXPECT_TRUE(e->Progress->Owner()->ActiveInHierarchy());
    EXPECT_GT(e->Progress->Value(), 0.2f);
    EXPECT_LT(e->Progress->Value(), 0.6f);
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/mask_tracker_panel_tracking.png").string()));
    TrackToTheEnd();
    ui->Step(2);
    ASSERT_EQ(mask->TrackingData->Motion.size(), size_t(SquareClip::kFrames) + 1);
    EXPECT_TRUE(e->Menu->ActiveSelf());
    EXPECT_EQ(e->ClearBtn->color, e->FillColor3);
    // The strip: a whole layer tracked, a yellow mark at every frame from the first pixel to the last.
    const auto& strip = e->StatusTex()->RawData();
    const float duration = layer->GetTimeLineDuration();
    for (int f : {0, 1, 22, 44}) {
        // Maps the frame's time to one of the strip's 128 pixels. On a layer of 1.5 s, for
        // example, frame 22 falls at 62.6 and so on pixel 62, while frame 23 falls on pixel 65.
        // Pixel 63 is then a gap. The checks read the green byte of the mark and the alpha byte of
        // the gap.
        const int i = int(float(f) / 30.0f / duration * 128.0f);
        EXPECT_EQ(strip[size_t(i) * 4 + 1], 235) << "frame " << f;
        EXPECT_EQ(strip[size_t(i + 1) * 4 + 3], 0) << "between frames " << f << " and " << f + 1;
    }
    EXPECT_TRUE(ui->SavePng(QvTest::ScratchFile("vision-png/mask_tracker_panel_tracked.png").string()));

    // The drawn mask (what is left of the layer) stays centred on the square.
    double worst = 0;
    for (int f : {8, 20, 33, 44}) {
        DrawFrame(f);
        // Keeps the largest distance over the sampled frames, so a mask that drifts off in one of
        // them is not hidden by good ones.
        worst = std::max(worst, cv::norm(DrawnCentre(Output()) - SquareClip::CentreAt(f)));
        if (f == 33)
            Engine::UI::WritePngFile(QvTest::ScratchFile("vision-png/mask_tracked_frame33.png").string(), kW, kH,
                                     Output());
    }
    std::printf("tracked mask: the drawn mask's largest distance from the square's centre %.3f px\n", worst);
    EXPECT_LT(worst, 2.0);

    // Clear at frame 20: the record goes and the ellipse stays where the square is then.
    DrawFrame(20);
    Tap(e->Owner()->FindChild("Bottom/Menu/ClearBtn"));
    EXPECT_TRUE(mask->TrackingData->Empty());
    EXPECT_EQ(e->ClearBtn->color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(e->StatusTex()->RawData()[3], 0) << "an empty strip";
    // With the record gone both frames must show the mask where the square was at frame 20. A mask
    // still following the track would have moved on by frame 40.
    for (int f : {20, 40}) {
        DrawFrame(f);
        EXPECT_LT(cv::norm(DrawnCentre(Output()) - SquareClip::CentreAt(20)), 2.0) << "frame " << f;
    }
}

// Clearing a record moves a rectangle's centre to where the track had carried it, so the mask does
// not jump, but leaves the centre of a pen tool path as it was. The record is filled by hand with
// one motion at 0 s, so no tracking has to run.
TEST_F(MaskTrackerPanel, ClearKeepsAPenToolPathsCentre) {
    struct Case {
        const char* type;
        bool moves;
    };
    for (const Case& c : {Case{"_Rectangle", true}, Case{"_PenTool", false}}) {
        SetType(*mask, c.type);
        auto center = mask->Get<Data::PVector2>("_shape_center");
        const glm::vec2 before = center->EvalVec2(0.0f);
        auto& record = *mask->TrackingData;
        record.AssetSize = {kW, kH};
        record.NormSize = {1, 1};
        record.StartPos = before;
        record.Add(
            std::make_shared<Data::DataMotion>(Data::EMotionType::Translation, 0.0f, Data::WarpParams4{32, 0, 0, 0}));
        // Read before the clear, because the emptied record no longer knows where it had carried
        // the region.
        const glm::vec2 tracked = record.GetCenter(center.get());
        ASSERT_GT(glm::distance(tracked, before), 0.05f) << "the record moves the region";
        auto* e = OpenExpanded();
        ASSERT_NE(e, nullptr);
        Tap(e->Owner()->FindChild("Bottom/Menu/ClearBtn"));
        EXPECT_TRUE(record.Empty()) << c.type;
        EXPECT_NEAR(glm::distance(center->EvalVec2(0.0f), c.moves ? tracked : before), 0.0f, 1e-5f) << c.type;
        // Both cases share one mask, so the centre is put back for the second to start from the
        // same place. The clear has already emptied the record they share.
        center->Set(before, false);
    }
}

// Calls the panel's exit directly while a track is running. The updater must have stopped by the
// time the call returns, and the menu takes the place of the progress bar again after the panel is
// stepped.
TEST_F(MaskTrackerPanel, LeavingTheRowStopsTracking) {
    auto* e = OpenExpanded();
    ASSERT_NE(e, nullptr);
    Tap(e->Owner()->FindChild("Bottom/Menu/TrackBtn"));
    ASSERT_TRUE(Logic::TrackingUpdater::IsTracking());
    e->DoExit();
    EXPECT_FALSE(Logic::TrackingUpdater::IsTracking());
    ui->Step(2);
    EXPECT_TRUE(e->Menu->ActiveSelf());
}

TEST_F(MaskTrackerPanel, OnlyATrackedShapeOnAVideoHasThePanel) {
    auto image = std::make_shared<Native::QVAssetImage>();
    // A small texture made in memory stands for the picture, so the still layer needs no image
    // file.
    image->Texture = Engine::Texture2D::Create(32, 32, Engine::TextureFormat::RGBA8);
    image->Width = image->Height = 32;
    auto still = Logic::Node::New<Logic::NodeMediaImage>(image);
    root->AddChild(still);
    struct Case {
        bool innerMask, onVideo;
        const char* type;
        const char* editor;
    };
    // The cases below keep pointers into this string, so it has to outlive the loop.
    const std::string tracked = MaskTrackerEditor::kTemplatePath;
    for (const Case& c :
         {Case{false, true, "_Rectangle", tracked.c_str()}, Case{false, true, "_Ellipse", tracked.c_str()},
          Case{false, true, "_PenTool", tracked.c_str()}, Case{false, true, "_Star", ""},
          Case{false, false, "_Ellipse", ""}, Case{true, true, "_Ellipse", tracked.c_str()},
          Case{true, true, "_PenTool", tracked.c_str()}, Case{true, false, "_Rectangle", ""}}) {
        Logic::NodeBase* node = c.onVideo ? static_cast<Logic::NodeBase*>(layer.get()) : still.get();
        std::shared_ptr<Data::NData> prop;
        if (c.innerMask) prop = std::make_shared<Data::DataInnerMask>(node, StartPoints());
        else prop = std::make_shared<Data::DataShapeMask>(node, StartPoints());
        // The editor depends on the shape type as well as on the node, so the type is set before
        // the editor is asked for. The star on the video and the ellipse on the image each change
        // one of the two.
        SetType(*prop, c.type);
        const std::string what = std::string(c.innerMask ? "inner " : "shape ") + c.type +
                                 (c.onVideo ? " on a video" : " on an image");
        EXPECT_EQ(prop->GetEditor(), c.editor) << what;
        auto* e = Open(prop);
        // Checks that opening agrees with the name: a panel is made exactly where the case names
        // an editor.
        EXPECT_EQ(e != nullptr, *c.editor != '\0') << what;
        if (e) EXPECT_NE(dynamic_cast<MaskTrackerEditor*>(e), nullptr) << what;
    }
}
