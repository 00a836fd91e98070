// The camera tracker's canvas tool: before a solve the masking path is drawn with the path
// editor and what it covers is left out of the solve; after a solve the tool shows the best
// points, a tap selects the nearest one and its menu places a new layer at it in 3D.
#include "ToolFixture.h"

#include "core/Context.h"
#include "engine/gpu/ReadBack.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/ui/Slider.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PBool.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "engine/render3d/Camera.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"
#include "tracking/RoomClip.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIPopMenuItem.h"
#include "ui/tools/UICameraTracker.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UIPathHandler.h"
#include "ui/vision/CameraTrackerEditor.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/SFMUpdater.h"
#include "vision/tracking/SfmData.h"
#include "vision/tracking/TrackerServices.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace QvTest {

using Quorvel::Data::DataCameraTracker;
using Quorvel::Data::TrackerServices;
using Quorvel::UI::UICameraTracker;

// Fixture that puts a video layer with a camera tracker in the editor and opens the tracker's row,
// so each test starts with the tool on, masking enabled, an empty path and no solve. Tests either
// run a real analysis through Solve() or assign SfmData by hand and reset the UI so that the tool
// takes it up.
class CameraTrackerTool : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        auto video = std::make_shared<Quorvel::Native::QVAssetVideo>();
        ASSERT_TRUE(video->Init(RoomClip().string()));
        layer = Node::New<Quorvel::Logic::NodeMediaVideo>(video, std::make_shared<Quorvel::Native::QVAssetAudio>());
        layer->Name = "Room";
        tracker = std::make_shared<DataCameraTracker>(layer.get());
        layer->Props->push_back(tracker);
        tracker->OnFixRef(layer.get());
        // The clip's focal length is 300 px on a 240 px short side.
        tracker->Get<Quorvel::Data::PFloat>("_focal_length")->Set(1.2f, false);
        tracker->Get<Quorvel::Data::PFloat>("_advance_settings/_match_dist")->Set(0.7f, false);
        tracker->Get<Quorvel::Data::PBool>("_masking/_enable")->SetBoolean(true);
        // The path must start empty: the mask test taps four times and then expects exactly four
        // handlers.
        tracker->Get<Quorvel::Data::PPath>("_masking/_shape_path")->Reset();
        Add(layer);
        // The row is opened last, after the layer is in the project and the parameters are set, so
        // the tool comes up on the finished setup.
        ASSERT_NE(OpenRow(layer, layer->IndexOfProp(tracker)), nullptr);
        ASSERT_TRUE(Tool()->IsOn());
    }
    void TearDown() override {
        // The updater is shared by the whole process, and a test that stops at a failed assertion
        // may leave a solve running. It is stopped before the base class takes the project down.
        Quorvel::Logic::SFMUpdater::Main().Stop();
        ToolTest::TearDown();
    }
    // Looked up on every call, so no test keeps a tool pointer across ResetUIAndSettle(). The
    // result is null if the view's tool is of another type, and callers use it unchecked after
    // SetUp has asserted that it is on.
    static UICameraTracker* Tool() { return dynamic_cast<UICameraTracker*>(View()->CameraTracker); }
    Quorvel::UI::CameraTrackerEditor* Panel() {
        return RowOf(tracker)->Owner()->GetComponentInChildren<Quorvel::UI::CameraTrackerEditor>();
    }
    // Takes a normalised layer point, 0 to 1 on both axes, and goes through the layer's transform,
    // so taps land on the picture wherever the view places it.
    glm::vec2 OnLayer(glm::vec2 uv) const { return Quorvel::UI::ToolSpace::ToScreen(layer->Transform().get(), uv); }
    // Runs the panel's analysis to its end.
    void Solve() {
        ui->Tap(Panel()->Owner()->FindChild("Buttons/AnalyzeBtn"));
        // One step lets the tap be handled before IsTracking() is first read; otherwise the loop
        // could end before the analysis has begun.
        ui->Step(1);
        // Steps the editor while the solve works. The limit of 60000 rounds with a 2 ms sleep is
        // at least 120 s; running out of rounds reports nothing here, so callers assert SfmData
        // afterwards.
        for (int i = 0; i < 60000 && Quorvel::Logic::SFMUpdater::Main().IsTracking(); ++i) {
            ui->Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ui->Step(4);
    }
    // The masking shape as the solve gets it: opaque white where it covers the clip.
    std::vector<std::uint8_t> Mask() {
        auto rt = Quorvel::Renderer::RenderManager::CreateRT(kRoomW, kRoomH);
        auto tex = Engine::Texture2D::Create(kRoomW, kRoomH, Engine::TextureFormat::RGBA8);
        Quorvel::Renderer::RenderManager::BeginRender();
        tracker->RenderMask(rt, 0.0f, 0);
        Quorvel::Renderer::RenderManager::EndRender();
        std::vector<std::uint8_t> px;
        // The pixels are read after EndRender and before the target is destroyed. If the read
        // fails the vector stays empty, which the caller's size check catches.
        if (Engine::ReadBack::ReadPixels(rt, *tex)) px = tex->RawData();
        Quorvel::Renderer::RenderManager::DestroyRT(rt);
        return px;
    }
    std::shared_ptr<Quorvel::Logic::NodeMediaVideo> layer;
    std::shared_ptr<DataCameraTracker> tracker;
};

// Solves the same clip twice, first with a drawn mask and then without, and compares the point
// counts. Between the two, the path editor has to go away with the solve and come back when it is
// cleared.
TEST_F(CameraTrackerTool, AMaskDrawnWithThePathEditorIsLeftOutOfTheSolve) {
    Quorvel::UI::UIPathEditor* editor = View()->PathEditor;
    ASSERT_TRUE(editor->IsOn()) << "masking on and no solve: the masking path is edited";
    EXPECT_EQ(editor->Data().data, tracker);
    EXPECT_TRUE(TrackerServices::Get().MaskingEdited());
    EXPECT_FALSE(Tool()->SliderShown()) << "no points to filter yet";

    // Most of the picture's left part (what the view shows of it), four taps and a tap on the first point.
    for (glm::vec2 uv :
         {glm::vec2(0.05f, 0.2f), glm::vec2(0.05f, 0.8f), glm::vec2(0.7f, 0.8f), glm::vec2(0.7f, 0.2f)}) {
        ui->Tap(OnLayer(uv));
        // Each tap's edit is carried out before the next tap, so every new point is added to a
        // path that already holds the earlier ones.
        RunOps();
    }
    ASSERT_EQ(editor->Handlers().size(), 4u);
    // Tapping the first handler closes the path instead of adding a fifth point. The handler count
    // is asserted just before, so the index is valid.
    ui->Tap(editor->Handlers()[0]->Position());
    RunOps();
    auto path = tracker->Get<Quorvel::Data::PPath>("_masking/_shape_path");
    ASSERT_TRUE(path->Closed->Boolean());
    ui->SavePng(Shot("camera-tracker-mask.png"));
    const auto mask = Mask();
    ASSERT_EQ(mask.size(), size_t(kRoomW) * kRoomH * 4);
    // Reads the red byte of a pixel, four bytes each. The shape spans 0.05 to 0.7 across and 0.2
    // to 0.8 up, so a quarter of the width is inside and nine tenths is outside; at half height it
    // makes no difference which way up the rows are stored.
    auto at = [&](int x, int y) { return mask[(size_t(y) * kRoomW + size_t(x)) * 4]; };
    EXPECT_GT(at(kRoomW / 4, kRoomH / 2), 200) << "inside the drawn shape";
    EXPECT_LT(at(kRoomW * 9 / 10, kRoomH / 2), 50) << "outside it";

    Solve();
    ASSERT_TRUE(tracker->SfmData);
    // Kept now because clearing the panel and solving again replaces the result.
    const size_t masked = tracker->SfmData->Points3D.size();
    EXPECT_FALSE(Tool()->SolvingObj->ActiveSelf());
    EXPECT_FALSE(editor->IsOn()) << "a solve ends the masking";
    EXPECT_TRUE(Tool()->SliderShown());
    EXPECT_EQ(TrackerServices::Get().ShownSolve(), tracker->SfmData) << "the 3D camera follows the shown solve";

    // The same clip unmasked finds points all over the picture: more of them.
    Panel()->Clear();
    ui->Step(2);
    EXPECT_TRUE(editor->IsOn()) << "cleared: the masking path is back";
    tracker->Get<Quorvel::Data::PBool>("_masking/_enable")->SetBoolean(false);
    // The switch was set on the parameter itself, not through its row, so the UI is reset before
    // the editor's state is checked.
    ResetUIAndSettle();
    EXPECT_FALSE(editor->IsOn());
    Solve();
    ASSERT_TRUE(tracker->SfmData);
    const size_t all = tracker->SfmData->Points3D.size();
    std::printf("solved points: %zu masked, %zu unmasked\n", masked, all);
    // The shape covers about 0.65 x 0.6 = 39 % of the picture, but points need not be spread
    // evenly, so the test asks only for a clear drop: with 1000 unmasked points, fewer than 850
    // masked ones.
    EXPECT_LT(double(masked), 0.85 * double(all));
}

// Sets the states through the service hooks without running a solve. SetState switches the
// overlays directly, while Refresh works out what to show from the real situation, which here is
// masking on and nothing being solved.
TEST_F(CameraTrackerTool, TheSolveDriverSwitchesTheOverlays) {
    using State = TrackerServices::CameraTool::EState;
    auto& hooks = TrackerServices::Get().CameraTracker;
    hooks.SetState(State::Solving);
    EXPECT_TRUE(Tool()->SolvingObj->ActiveSelf());
    EXPECT_FALSE(Tool()->SolveFailedObj->ActiveSelf());
    hooks.SetState(State::Failed);
    EXPECT_FALSE(Tool()->SolvingObj->ActiveSelf());
    EXPECT_TRUE(Tool()->SolveFailedObj->ActiveSelf());
    Tool()->Refresh();
    EXPECT_FALSE(Tool()->SolveFailedObj->ActiveSelf()) << "a refresh takes the failure notice away";
    hooks.SetState(State::Solving);
    Tool()->Refresh();
    EXPECT_FALSE(Tool()->SolvingObj->ActiveSelf()) << "no solve runs: nothing to show";
    EXPECT_TRUE(View()->PathEditor->IsOn());
    // No SfmData is set here, so the state alone is what turns the path editor off.
    hooks.SetState(State::Success);
    EXPECT_FALSE(View()->PathEditor->IsOn()) << "a solved clip needs no masking path";
}

TEST_F(CameraTrackerTool, ATapSelectsTheNearestPointAndItsMenuMakesA3DTextThere) {
    // A solve made here: one camera at the origin looking along +z, ten points ahead of it,
    // the best first.
    std::vector<std::shared_ptr<Quorvel::Data::QVSfMPoint3D>> points;
    // Two rows of five: x runs from -0.8 to 0.8 in steps of 0.4, y is 0.3 for the first five and
    // -0.3 for the rest. The error grows with the index; point 7, for example, is at (0, -0.3, 5)
    // with an RMSE of 0.7.
    for (int i = 0; i < 10; ++i) {
        auto p = std::make_shared<Quorvel::Data::QVSfMPoint3D>();
        p->x = 0.4f * float(i % 5) - 0.8f;
        p->y = i < 5 ? 0.3f : -0.3f;
        p->z = 5.0f;
        p->RMSE = 0.1f * float(i);
        points.push_back(p);
    }
    auto camera = std::make_shared<Quorvel::Data::QVSfMCamera>();
    tracker->SfmData = std::make_shared<Quorvel::Data::SfmData>(
        points, std::vector<std::shared_ptr<Quorvel::Data::QVSfMCamera>>{camera}, layer->UID,
        std::map<int, double>{{0, 0.0}}, 0.5, 1.0, 35.0f, 36.0f, 24.0f);
    ResetUIAndSettle();
    ASSERT_TRUE(Tool()->IsOn());
    EXPECT_FALSE(View()->PathEditor->IsOn()) << "a solve: no masking path";
    // The share kept is the square of the filter value: 0.6 x 0.6 x 10 = 3.6, which gives three
    // points, indices 0 to 2.
    ASSERT_EQ(Tool()->FilteredPoints().size(), 3u) << "filter 0.6 keeps the best 36 %";
    ui->Step(3);
    EXPECT_EQ(Tool()->DrawnMarkers(), 3) << "the kept points are drawn";
    {
        // The best point's marker in the root's picture: red (hue 1) where the camera sees it.
        Tool()->PoseCamera();
        // A copy, so fitting the aspect to the root's picture leaves the shared camera as it was.
        // Without that fit the viewport position would not match the picture's pixels.
        Engine::Camera cam = Quorvel::Renderer::GlobalCamera::Camera;
        const auto& rt = Project().Root->RT;
        cam.aspect = float(rt->Width()) / float(rt->Height());
        const glm::vec3 v = cam.WorldToViewportPoint(points[0]->Pos());
        auto tex = Engine::Texture2D::Create(rt->Width(), rt->Height(), Engine::TextureFormat::RGBA8);
        ASSERT_TRUE(Engine::ReadBack::ReadPixels(rt, *tex));
        const auto& px = tex->RawData();
        const int x = int(v.x * float(rt->Width())), y = int(v.y * float(rt->Height()));
        const std::uint8_t* p = &px[(size_t(y) * size_t(rt->Width()) + size_t(x)) * 4];
        std::printf("marker pixel %d %d %d at %d,%d of %dx%d\n", p[0], p[1], p[2], x, y, rt->Width(), rt->Height());
        EXPECT_GT(p[0], 200);
        EXPECT_LT(p[1], 60);
    }
    ui->SavePng(Shot("camera-tracker-points.png"));
    EXPECT_TRUE(Tool()->SliderShown());

    // The camera is posed right before projecting, since the screen position depends on it.
    Tool()->PoseCamera();
    glm::vec2 second;
    ASSERT_TRUE(Tool()->Project(points[1]->Pos(), second));
    // About 3.6 pixels off the marker, so the tap has to find the nearest point rather than hit
    // one exactly.
    ui->Tap(second + glm::vec2(3.0f, -2.0f));
    ui->Step(2);
    ASSERT_EQ(Tool()->Selection(), std::vector<int>{1});
    Quorvel::UI::UIPopMenu* menu = Tool()->Menu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> rows;
    // The cast is unchecked and holds only while every entry of this menu is a UIPopMenuItem.
    for (auto* item : menu->ItemList()) rows.push_back(static_cast<Quorvel::UI::UIPopMenuItem*>(item)->Text->Text());
    EXPECT_EQ(rows, (std::vector<std::string>{"Create text here", "Create 3D text here", "Create group here",
                                              "Copy 3D position"}));
    EXPECT_LT(glm::distance(Tool()->Anchor(), points[1]->Pos()), 1e-5f);

    const size_t before = Project().Root->Children().size();
    // Row 1 is "Create 3D text here", going by the order checked above; a change in the menu's
    // order must be followed here.
    ui->Tap(menu->ItemList()[1]->Owner());
    RunOps();
    ui->Step(3);
    ASSERT_EQ(Project().Root->Children().size(), before + 1) << "a new layer in the tracker's parent";
    auto made = Project().Root->Children().back();
    ASSERT_NE(made->Transform(), nullptr);
    EXPECT_TRUE(made->Transform()->Enable3D);
    // The layer's local position can be compared with the point directly because the solve's
    // coordinates are used unchanged under the root.
    EXPECT_LT(glm::distance(made->Transform()->GetLocalPos3D(), points[1]->Pos()), 1e-4f);

    // The filter slider shows more points and forgets the selection.
    ResetUIAndSettle();
    // At 1.0 the squared share is the whole set, so all ten points come back.
    Tool()->FilterSlider->SetValue(1.0f);
    ui->Step(2);
    EXPECT_EQ(Tool()->FilteredPoints().size(), 10u);
    EXPECT_TRUE(Tool()->Selection().empty());
}

TEST_F(CameraTrackerTool, ARubberBandSelectsThePointsInsideIt) {
    std::vector<std::shared_ptr<Quorvel::Data::QVSfMPoint3D>> points;
    // Points 0 and 1 are on the left at x = -1, points 2 and 3 on the right at x = 1; within each
    // pair the even index has y = -0.5 and the odd one 0.5.
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_shared<Quorvel::Data::QVSfMPoint3D>();
        p->x = i < 2 ? -1.0f : 1.0f;
        p->y = i % 2 ? 0.5f : -0.5f;
        p->z = 5.0f;
        points.push_back(p);
    }
    tracker->SfmData = std::make_shared<Quorvel::Data::SfmData>(
        points,
        std::vector<std::shared_ptr<Quorvel::Data::QVSfMCamera>>{std::make_shared<Quorvel::Data::QVSfMCamera>()},
        layer->UID, std::map<int, double>{{0, 0.0}}, 0.5, 1.0, 35.0f, 36.0f, 24.0f);
    ResetUIAndSettle();
    // All four points must be selectable: at 0.6 only 36 % of four, a single point, would be left.
    Tool()->FilterSlider->SetValue(1.0f);
    Tool()->PoseCamera();
    glm::vec2 a, b;
    ASSERT_TRUE(Tool()->Project(points[0]->Pos(), a));
    ASSERT_TRUE(Tool()->Project(points[1]->Pos(), b));
    // A band around the two left points only.
    const glm::vec2 lo = glm::min(a, b) - glm::vec2(20.0f), hi = glm::max(a, b) + glm::vec2(20.0f);
    // The left points share one x and depth, so the 20 pixel margin is what gives the band its
    // width. Taking the minimum and maximum makes the corners right whichever point is higher on
    // screen.
    ui->Drag(lo, hi, 8);
    ui->Step(2);
    auto selected = Tool()->Selection();
    // Sorted because the test checks which points were selected, not in what order.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int>{0, 1}));
    EXPECT_NE(Tool()->Menu(), nullptr);
    EXPECT_EQ(UndoCount(), 0u) << "selecting points edits nothing";
}

} // namespace QvTest
