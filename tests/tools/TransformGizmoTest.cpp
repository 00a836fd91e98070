// The 2D transform gizmo in the running editor: the box outline, the motion path, the edge,
// corner, rotation and pivot handles and the move by the preview, each drag one undo step.
#include "ToolFixture.h"

#include "model/nodes/DataProjectSetting.h"
#include "model/params/AnimParam.h"
#include "model/params/ConstParams.h"
#include "model/params/PKeyFrame.h"
#include "core/Config.h"
#include "engine/scene/Handle.h"
#include "engine/ui/UiLineRenderer.h"
#include "ui/tools/UIBoundViewer.h"
#include "ui/tools/UITransform.h"

#include <cmath>

namespace QvTest {

using Quorvel::UI::UITransform;

// Fixture for the gizmo tests: Start puts up one layer and opens its transform row, which switches
// the gizmo on. Tests then read handle positions and the transform's world corners in the same
// screen space, drag with the pointer, and call RunOps before counting or undoing steps.
class TransformGizmo : public ToolTest {
protected:
    // A layer with its transform row open; its transform.
    Quorvel::Data::DataTransform* Start(glm::vec2 scale = glm::vec2(1.0f), float rot = 0.0f) {
        // Kept in the member because the returned transform is a raw pointer. A second call to
        // Start puts a new layer here, so a test that loops must use the transform of the latest
        // call.
        layer = AddLayer();
        auto* t = layer->Transform().get();
        // Scale and rotation go in before the row opens, so the gizmo is first laid out from them.
        t->Scale()->Set(scale, false);
        t->Rot()->Set(rot, false);
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function
        // returning a pointer cannot do. A failed start is therefore reported, but the test goes
        // on.
        EXPECT_NE(OpenRow(layer, 0), nullptr);
        EXPECT_TRUE(Gizmo()->IsOn());
        return t;
    }
    // Asked of the view at each call, so a test that has the view laid out again reads the gizmo
    // of that moment.
    static UITransform* Gizmo() { return View()->Trans; }
    // Direction of a vector in degrees, counterclockwise from the +x axis, from -180 to 180.
    static float Angle(glm::vec2 v) { return std::atan2(v.y, v.x) * 57.29578f; }
    NodePtr layer;
};

// The layer is both scaled and turned, so a handle placed from the unscaled or upright box would
// miss its corner by far more than the half pixel allowed.
TEST_F(TransformGizmo, HandlesSitOnTheBoxAndTheOutlineFollowsIt) {
    auto* t = Start(glm::vec2(0.5f), 20.0f);
    UITransform* g = Gizmo();
    EXPECT_LT(glm::distance(g->RotHandler->Position(), t->WTR()), 0.5f);
    EXPECT_LT(glm::distance(g->ScaleSyncHandler->Position(), t->WBL()), 0.5f);
    EXPECT_LT(glm::distance(g->PivotHandler->Position(), t->WPIVOT()), 0.5f);
    EXPECT_LT(glm::distance(g->ScaleTopHandler->Position(), (t->WTL() + t->WTR()) * 0.5f), 0.5f);
    // The first dashed line is the left edge, sampled from the bottom left corner to the top left
    // one: 61 points make 60 segments. Checking both ends fixes its direction too.
    const auto left = g->DashLines()[0].Points();
    ASSERT_EQ(left.size(), 61u);
    EXPECT_LT(glm::distance(left.front(), t->WBL()), 0.5f);
    EXPECT_LT(glm::distance(left.back(), t->WTL()), 0.5f);
    // Handles of a half-size layer shrink to sqrt(0.5) x 0.8.
    EXPECT_NEAR(g->RotHandler->Scale(), std::sqrt(0.5f) * 0.8f, 1e-4f);
    EXPECT_TRUE(View()->BoundViewer->IsOn()) << "the root's box shows with the gizmo";
    EXPECT_TRUE(View()->BoundViewer->RootLines()[0].Active());
    EXPECT_FALSE(View()->BoundViewer->GroupLines()[0].Active()) << "the parent is the root";
}

// A layer moved past the viewer's bottom edge: its outline and handles are drawn only inside the
// viewer, and the panels below it keep their pixels.
TEST_F(TransformGizmo, TheOutlineAndHandlesPastTheViewerLeaveThePanelsBelowAlone) {
    auto* t = Start(glm::vec2(0.6f), 30.0f);
    // The y axis points up with 0 at the picture's bottom, so -0.05 puts the layer's centre just
    // under that edge, with part of the box still in view.
    t->Pos()->Set(glm::vec2(0.5f, -0.05f), false);
    // The position was set on the parameter and not by a drag, so the tool is refreshed by hand
    // before its lines are read.
    View()->RefreshTool(0.0f);
    ui->Step(3);
    const Engine::UI::UiRect view = Engine::UI::RectOf(View()->Owner())->WorldRect();
    // Starting from the view's own bottom edge means an outline that stays inside leaves this
    // unchanged, and the check below fails.
    float lowest = view.y;
    for (const auto& line : Gizmo()->DashLines())
        for (glm::vec2 p : line.Points()) lowest = std::min(lowest, p.y);
    // Without this the pixel comparison could pass simply because no line came near the compared
    // band.
    ASSERT_LT(lowest, view.y - 40.0f) << "the outline reaches well below the viewer";
    std::vector<unsigned char> with, without;
    ASSERT_TRUE(ui->Capture(with));
    EXPECT_TRUE(ui->SavePng(Shot("outline-past-the-viewer.png")));
    // Switching the tool off is the one change between the two captures, so a differing pixel in
    // the band would come from the gizmo.
    View()->DeactivateTool();
    ui->Step(3);
    ASSERT_TRUE(ui->Capture(without));
    const int w = width;
    int changed = 0;
    // The band is the 40 rows under the view, less those touching its edge, and is cut off at the
    // window's bottom. World y is used directly as the row number, so the capture must have its
    // bottom row first.
    for (int y = std::max(0, static_cast<int>(view.y) - 40); y < static_cast<int>(view.y) - 1; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // Four bytes a pixel; the loop stops at the third, leaving alpha out of the
                // comparison.
                const size_t i = (static_cast<size_t>(y) * w + x) * 4 + c;
                changed += with[i] != without[i];
            }
    EXPECT_EQ(changed, 0) << "the band below the viewer shows no line or handle";
}

// The project turning portrait while the gizmo shows: its handles follow the new picture.
TEST_F(TransformGizmo, HandlesFollowThePictureWhenTheProjectTurnsPortrait) {
    auto* t = Start(glm::vec2(0.5f));
    auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    auto res = std::dynamic_pointer_cast<Quorvel::Data::PResConst>(settings->GetParam("_resolution"));
    auto preset = std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(settings->GetParam("_resolution_preset"));
    ASSERT_TRUE(res && preset);
    const glm::vec2 before = Gizmo()->RotHandler->Position();
    // Both sides are set before the preset, because the preset's change is what starts the new
    // layout and it has to find the full size.
    res->SetWidth(720.0f);
    res->SetHeight(1280.0f);
    preset->Set(3.0f, false); // custom: the setting's change lays the viewer out again
    ui->Step(5);
    const glm::vec2 bl = View()->Viewport->BL(), size = View()->Viewport->ScreenSize();
    ASSERT_LT(size.x, size.y) << "the picture is portrait";
    UITransform* g = Gizmo();
    // Shows that a new layout took place. Handle and corner could also agree if neither had been
    // updated.
    EXPECT_GT(glm::distance(g->RotHandler->Position(), before), 1.0f) << "the handle moved";
    EXPECT_LT(glm::distance(g->RotHandler->Position(), t->WTR()), 0.5f);
    EXPECT_LT(glm::distance(g->ScaleSyncHandler->Position(), t->WBL()), 0.5f);
    // A half-size layer in the middle lies well within the picture, so its handles must fall
    // between the picture's left and right edges, give or take half a pixel.
    for (glm::vec2 p : {g->RotHandler->Position(), g->ScaleSyncHandler->Position(), g->PivotHandler->Position()}) {
        EXPECT_GE(p.x, bl.x - 0.5f);
        EXPECT_LE(p.x, bl.x + size.x + 0.5f);
    }
}

TEST_F(TransformGizmo, RotationHandleTurnsByTheAngleSweptAboutThePivot) {
    auto* t = Start(glm::vec2(0.5f), 30.0f);
    // Taken after the row is open, so undoing both drags has to give back exactly this text.
    const std::string before = SavedText();
    const glm::vec2 pivot = t->WPIVOT(), from = Gizmo()->RotHandler->Position();
    // The handle sits on a corner, so its direction from the pivot is not the layer's rotation.
    // Only the difference between two pointer directions may be added to the angle.
    const float r = glm::distance(from, pivot), a0 = Angle(from - pivot);
    // Along the arc to thirty degrees further round: the layer ends at 60 degrees.
    const float a1 = (a0 + 30.0f) * 0.017453292f;
    // Twelve moves along the way still have to count as a single undo step.
    ui->Drag(from, pivot + r * glm::vec2(std::cos(a1), std::sin(a1)), 12);
    EXPECT_NEAR(t->Rot()->Eval(), 60.0f, 0.1f);
    RunOps();
    EXPECT_EQ(UndoCount(), 1u);
    // Straight up from the pivot: the starting angle plus what the pointer swept.
    const glm::vec2 now = Gizmo()->RotHandler->Position();
    // The release point is twice as far out, which must not matter, as only its direction counts.
    // With the handle at 80 degrees, for example, the sweep to 90 is 10 and the layer ends at 70.
    ui->Drag(now, pivot + glm::vec2(0.0f, 2.0f * r), 12);
    EXPECT_NEAR(t->Rot()->Eval(), 60.0f + 90.0f - Angle(now - pivot), 0.1f);
    RunOps();
    Undo();
    Undo();
    ExpectSavedText(before);
}

TEST_F(TransformGizmo, EdgeHandleStretchesOneAxisAboutThePivotWithinThree) {
    struct Case {
        float reach; // how far above the pivot, in top-edge distances
        float scaleY;
    };
    // The reach equals the wanted scale until the limit. If the top edge is 20 px above the pivot
    // at scale 0.2, it is 100 px at scale 1, so a pointer 150 px up gives 1.5. A pointer 50 px
    // below the pivot turns the layer over at -0.5, and a reach of 20 stops at 3.
    for (const Case c : {Case{1.5f, 1.5f}, Case{-0.5f, -0.5f}, Case{20.0f, 3.0f}}) {
        SCOPED_TRACE(c.reach);
        auto* t = Start(glm::vec2(0.2f, 0.2f));
        const glm::vec2 pivot = t->WPIVOT(), top = Gizmo()->ScaleTopHandler->Position();
        // The layer is not turned, so the top handle is straight above the pivot and the
        // difference in y is the whole distance.
        const float h = top.y - pivot.y; // the top edge at scale 0.2
        // The 15 px sideways must have no effect: this handle follows only the pointer's y.
        ui->Drag(top, glm::vec2(top.x + 15.0f, pivot.y + h * c.reach / 0.2f), 12);
        EXPECT_NEAR(t->Scale()->EvalVec2().y, c.scaleY, 0.01f);
        EXPECT_NEAR(t->Scale()->EvalVec2().x, 0.2f, 1e-5f) << "the other axis stays";
        RunOps();
    }
}

TEST_F(TransformGizmo, CornerScalesBothAxesKeepingTheirRatio) {
    // Unequal scales, two to one, so that a corner drag that set both axes to the same value would
    // show.
    auto* t = Start(glm::vec2(0.2f, 0.1f));
    const std::string before = SavedText();
    const glm::vec2 pivot = t->WPIVOT(), corner = Gizmo()->ScaleSyncHandler->Position();
    // Twice the distance from the pivot along the same line doubles both axes: 0.2 and 0.1 become
    // 0.4 and 0.2.
    ui->Drag(corner, pivot + (corner - pivot) * 2.0f, 12);
    EXPECT_NEAR(t->Scale()->EvalVec2().x, 0.4f, 0.01f);
    EXPECT_NEAR(t->Scale()->EvalVec2().y, 0.2f, 0.01f);
    RunOps();
    // Far out: x stops at 3 and y keeps half of it.
    const glm::vec2 c2 = Gizmo()->ScaleSyncHandler->Position();
    // Thirty times out would be 12 by 6. Limiting each axis by itself would give 3 by 3 and lose
    // the ratio, so y has to follow the limited x: 3 x 0.2 / 0.4 = 1.5.
    ui->Drag(c2, pivot + (c2 - pivot) * 30.0f, 12);
    EXPECT_NEAR(t->Scale()->EvalVec2().x, 3.0f, 1e-4f);
    EXPECT_NEAR(t->Scale()->EvalVec2().y, 1.5f, 1e-3f);
    RunOps();
    EXPECT_EQ(UndoCount(), 2u);
    Undo();
    Undo();
    ExpectSavedText(before);
}

TEST_F(TransformGizmo, DragOnThePreviewMovesTheLayerWithinTwoViewsOfTheCentre) {
    auto* t = Start(glm::vec2(0.3f));
    // The press is away from the layer's centre. The layer must not jump to the pointer but add
    // its travel: 0.5 - 0.1 = 0.4 and 0.5 - 0.2 = 0.3.
    const glm::vec2 from = At({0.8f, 0.8f});
    ui->Drag(from, from + Quorvel::UI::ToolSpace::DeNormScreen({-0.1f, -0.2f}), 10);
    EXPECT_NEAR(t->Pos()->EvalVec2().x, 0.4f, 0.002f);
    EXPECT_NEAR(t->Pos()->EvalVec2().y, 0.3f, 0.002f);
    RunOps();
    EXPECT_EQ(UndoCount(), 1u);
    // Unlimited, this would end at 4.4 and -4.7. Each axis stops two views from the centre at 0.5,
    // so at 2.5 and -1.5.
    ui->Drag(At({0.8f, 0.8f}), At({0.8f, 0.8f}) + Quorvel::UI::ToolSpace::DeNormScreen({4.0f, -5.0f}), 10);
    EXPECT_NEAR(t->Pos()->EvalVec2().x, 2.5f, 1e-4f);
    EXPECT_NEAR(t->Pos()->EvalVec2().y, -1.5f, 1e-4f);
    RunOps();
    // The secondary button pans the view instead.
    const glm::vec2 pos = t->Pos()->EvalVec2();
    ui->Drag(At({0.5f, 0.5f}), At({0.7f, 0.5f}), 10, 1);
    // Compared exactly, since a pan must not write the position at all.
    EXPECT_EQ(t->Pos()->EvalVec2(), pos);
    EXPECT_GT(View()->Viewport->CurrentPan().x, 0.55f);
}

TEST_F(TransformGizmo, PivotMovesWithoutMovingThePictureAndStaysInTheBox) {
    // With the layer scaled and turned, a new pivot alone would shift the picture, so the drag has
    // to correct the position as well.
    auto* t = Start(glm::vec2(0.5f), 15.0f);
    const glm::vec2 bl = t->WBL();
    const glm::vec2 from = Gizmo()->PivotHandler->Position();
    ui->Drag(from, from + glm::vec2(60.0f, 25.0f), 10);
    EXPECT_LT(glm::distance(t->WBL(), bl), 0.05f) << "the picture stays";
    EXPECT_LT(glm::distance(t->WPIVOT(), from + glm::vec2(60.0f, 25.0f)), 1.0f);
    RunOps();
    // The pivot and the position that makes up for it are undone together.
    EXPECT_EQ(UndoCount(), 1u);
    // Far past the box's side. The pivot is measured in the box, 0 to 1 on each axis, and has to
    // stop at the side while the picture still stays put.
    ui->Drag(Gizmo()->PivotHandler->Position(), from + glm::vec2(2000.0f, 0.0f), 10);
    const glm::vec2 p = t->Pivot()->EvalVec2();
    EXPECT_LE(p.x, 1.0f + 1e-5f);
    EXPECT_GE(p.x, 0.0f);
    EXPECT_LT(glm::distance(t->WBL(), bl), 0.05f);
}

TEST_F(TransformGizmo, ATinyLayerMovesWhenAnyHandleIsDragged) {
    // Only the width is tiny; one narrow axis is enough to turn a handle drag into a move.
    auto* t = Start(glm::vec2(0.04f, 0.5f));
    const glm::vec2 rot = Gizmo()->RotHandler->Position();
    // The press is on the rotation handle, yet the travel of 0.1 goes to the position, 0.5 to 0.6,
    // and the rotation stays exactly 0.
    ui->Drag(rot, rot + Quorvel::UI::ToolSpace::DeNormScreen({0.1f, 0.0f}), 10);
    EXPECT_NEAR(t->Pos()->EvalVec2().x, 0.6f, 0.003f);
    EXPECT_EQ(t->Rot()->Eval(), 0.0f);
}

TEST_F(TransformGizmo, MotionPathHasOneLinePerKeyGap) {
    layer = AddLayer();
    auto* t = layer->Transform().get();
    // Sets a position key at local time x, then puts the layer's time back to 0 so that the next
    // step starts from the same moment.
    auto key = [&](float x, glm::vec2 p) {
        layer->SetLocalTimeP(x);
        t->Pos()->Set(p, false);
        t->Pos()->AddKeyFrame(x);
        layer->SetLocalTimeP(0.0f);
    };
    key(0.0f, {0.3f, 0.3f});
    ASSERT_NE(OpenRow(layer, 0), nullptr);
    EXPECT_TRUE(Gizmo()->PathLines().empty()) << "one key, no path";
    key(0.5f, {0.5f, 0.6f});
    key(1.0f, {0.7f, 0.3f});
    // The keys were added behind the gizmo's back, so the path is rebuilt by hand.
    View()->RefreshTool(-1);
    ASSERT_EQ(Gizmo()->PathLines().size(), 2u);
    // The first line covers the first gap only, from the key at 0 to the key at 0.5.
    const auto pts = Gizmo()->PathLines()[0].Points();
    ASSERT_EQ(pts.size(), 50u);
    EXPECT_LT(glm::distance(pts.front(), At({0.3f, 0.3f})), 0.5f);
    EXPECT_LT(glm::distance(pts.back(), At({0.5f, 0.6f})), 0.5f);
    // X and Y keep separate key lists, so the last key has to leave both to be gone from the
    // position.
    t->Pos()->X()->KeyFrames.pop_back();
    t->Pos()->Y()->KeyFrames.pop_back();
    View()->RefreshTool(-1);
    EXPECT_EQ(Gizmo()->PathLines().size(), 1u);
}

} // namespace QvTest

namespace QvTest {

// The window turned upright while the gizmo shows: the editor builds its regions again with the
// root selected, and no outline of the old view is left over the new panels.
TEST_F(TransformGizmo, ATurnedWindowLeavesNoOutlineOfTheOldView) {
    Start(glm::vec2(0.5f));
    // A handle and not a plain pointer: it reads null once the object is destroyed, which is what
    // the test looks for after the turn.
    const Engine::Handle<Engine::SceneObject> outline(Gizmo()->DashLines()[0].Renderer()->Owner());
    ASSERT_TRUE(outline.Get() && outline.Get()->ActiveInHierarchy());
    ui->SetScreenSize(600, 1000);
    // Waits until the portrait regions exist and the cover over them is off. The limit of 60 steps
    // lets a rebuild that never comes end in the checks below and not in a hang.
    for (int i = 0; i < 60 && !(Find("EditorCanvas/Portrait/Prop") && !Editor()->Cover->Owner()->ActiveSelf()); ++i)
        ui->Step();
    ui->Step(3);
    ASSERT_EQ(Quorvel::Config::Instance().Orientation(), Quorvel::EOrientation::Portrait);
    EXPECT_EQ(outline.Get(), nullptr) << "the old view's outline is gone with it";
    int shown = 0;
    // Lines that are switched off may stay in the containers; only those that would be drawn are
    // counted.
    for (Engine::UI::RectTransform* c :
         {Editor()->LineContainerLeft, Editor()->LineContainerRight, Editor()->LineContainerFull})
        for (auto* line : c->Owner()->GetComponentsInChildren<Engine::UI::UiLineRenderer>())
            if (line->Owner()->ActiveInHierarchy()) ++shown;
    EXPECT_EQ(shown, 0) << "the root is selected: no tool draws";
}

} // namespace QvTest

#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropItem.h"

namespace QvTest {

// While the layer moves, its position row shows it: highlighted when the row is open or the
// position has no key; a collapsed row of a keyed position opens, so the moved key shows.
TEST_F(TransformGizmo, AMoveHighlightsThePositionRowAndOpensItWhenKeyed) {
    struct Case {
        bool keyed, expanded;
    } cases[] = {{false, false}, {false, true}, {true, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyed ? "keyed" : "not keyed") + (c.expanded ? ", open" : ", collapsed"));
        auto* t = Start(glm::vec2(0.3f));
        if (c.keyed) t->Pos()->AddKeyFrame(layer->GetLocalTimeP());
        // Looks the row up at each use and gives null while the gizmo has no property panel, so no
        // row pointer is held across steps that may change the list.
        auto row = [&]() -> Quorvel::UI::UIParamItem* {
            Quorvel::UI::UIPropItem* prop = Gizmo()->PropUI();
            return prop ? prop->FindParam(t->GetParam("_position")) : nullptr;
        };
        ASSERT_NE(row(), nullptr);
        // OnExpand toggles, so it is called only when the row is not yet in the wanted state.
        if (row()->Expanded() != c.expanded) row()->OnExpand();
        ui->Step(2);
        ASSERT_EQ(row()->Expanded(), c.expanded);
        const glm::vec2 from = At({0.6f, 0.6f});
        // Press, moves and release are sent one by one because the row has to be checked while the
        // button is still down.
        ui->Press(from);
        for (int i = 1; i <= 6; ++i) {
            ui->Move(from + glm::vec2(6.0f * static_cast<float>(i), 0.0f));
            ui->Step();
        }
        // Only the keyed, collapsed case changes state here. A collapsed row without a key stays
        // shut and is merely highlighted.
        EXPECT_EQ(row()->Expanded(), c.keyed || c.expanded) << "a keyed position's row opens";
        EXPECT_EQ(row()->Bkg->color, row()->HighlightInfo);
        ui->Release();
        ui->Step(2);
        EXPECT_EQ(row()->Bkg->color, row()->RestingColor()) << "the highlight ends with the move";
        RunOps();
    }
}

} // namespace QvTest
