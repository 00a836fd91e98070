/*
 * The easy curve editor is worked through its menus, tabs and Bezier handles, and the outcome is
 * checked as evaluated values, handle types and undo steps. The editor shapes the segment between
 * two keys around the play head, so the tests that need one key the position and set the time
 * before they open the panel. A menu choice or handle drag queues an edit; Ops().RunAll() must
 * finish before the curve is read. Linked components change together, unlinked ones through the
 * tab that is chosen.
 */
#include "CurvesFixture.h"

#include "engine/ui/Label.h"
#include "ui/curves/UICurveEditorSimple.h"
#include "engine/ui/Button.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/kit/UIPopMenu.h"
#include "model/playback/PlaybackServices.h"

#include <vector>

using namespace QvTest;
using Quorvel::EUIState;

namespace {

class SimpleCurveEditorTest : public CurvesTest {
protected:
    // Stays the easy editor even after the panel has switched modes, unlike panel->CurveEditor(),
    // which gives the one in use.
    Quorvel::UI::UICurveEditorSimple* Editor() { return panel->_CurveEditorSimple; }
};

TEST_F(SimpleCurveEditorTest, EasingTheSegmentChangesTheValueHalfWayAsOneUndoStep) {
    KeyPosition(0.0f, {0.2f, 0.1f});
    KeyPosition(1.0f, {0.8f, 0.9f});
    layer->SetLocalTimeP(0.5f);
    Open(EUIState::Curve);
    ASSERT_EQ(panel->CurveEditor(), Editor()) << "the easy editor is the default";
    ASSERT_TRUE(Editor()->HasSegment());
    EXPECT_FLOAT_EQ(X(0.5f), 0.5f);
    EXPECT_FALSE(Editor()->MenuEase->ActiveSelf()) << "a linear segment offers no ease";

    ui->Tap(Find("Editor/ParamEditor/CurveEditorSimple/MenuCurve/_curve_quad"));
    ASSERT_TRUE(Ops().RunAll());
    // The ease entries appear once the segment is no longer linear, so the next tap depends on the
    // curve edit having run.
    ASSERT_TRUE(Editor()->MenuEase->ActiveSelf());
    ui->Tap(Find("Editor/ParamEditor/CurveEditorSimple/MenuEase/_easein"));
    ASSERT_TRUE(Ops().RunAll());
    // Quadratic ease-in half-way covers a quarter of the way: 0.2 + 0.6 * 0.25.
    EXPECT_NEAR(X(0.5f), 0.35f, 1e-5f);
    // 5.0 is the half-way moment here: 0.1 + 0.8 * 0.25 = 0.3.
    EXPECT_NEAR(position->Params[1]->Eval(5.0f), 0.3f, 1e-5f) << "the linked component takes the shape too";
    EXPECT_EQ(Ops().UndoCount(), 2u);

    Undo();
    // The first undo takes back the ease choice alone. Quadratic ease-out covers three quarters by
    // half-way: 0.2 + 0.6 * 0.75 = 0.65.
    EXPECT_NEAR(X(0.5f), 0.65f, 1e-5f) << "quadratic with the default ease out";
    Undo();
    EXPECT_FLOAT_EQ(X(0.5f), 0.5f);
}

TEST_F(SimpleCurveEditorTest, AnEaseChoiceRefreshesTheCanvasToolsWithTheNewValue) {
    KeyPosition(0.0f, {0.2f, 0.1f});
    KeyPosition(1.0f, {0.8f, 0.9f});
    layer->SetLocalTimeP(0.5f);
    Open(EUIState::Curve);
    auto& playback = Quorvel::Logic::PlaybackServices::Get();
    const auto installed = playback.RefreshTool;
    std::vector<float> seen;
    // Reads the curve at the moment of the call, so the list records whether the refresh came
    // before or after the value changed.
    playback.RefreshTool = [&](float) { seen.push_back(X(0.5f)); };
    ui->Tap(Find("Editor/ParamEditor/CurveEditorSimple/MenuCurve/_curve_quad"));
    ASSERT_TRUE(Ops().RunAll());
    // Put back ahead of the assertions: a failing ASSERT returns at once and would leave the
    // shared hook pointing at this test's local list.
    playback.RefreshTool = installed;
    ASSERT_FALSE(seen.empty()) << "the handles over the preview are redrawn";
    EXPECT_NEAR(seen.back(), 0.65f, 1e-5f) << "after the value took the new shape";
}

TEST_F(SimpleCurveEditorTest, WithoutASegmentOnlyTheHintShows) {
    // A single key has no neighbour to form a segment with.
    KeyPosition(0.5f, {0.3f, 0.3f});
    Open(EUIState::Curve);
    EXPECT_FALSE(Editor()->HasSegment());
    EXPECT_TRUE(Editor()->AddKeyInfo->Owner()->ActiveSelf());
    EXPECT_FALSE(Editor()->MenuCurve->ActiveSelf());
    EXPECT_FALSE(Editor()->CP0->Owner()->ActiveSelf());
    EXPECT_FLOAT_EQ(Editor()->GridRatio, 0.0f);
}

TEST_F(SimpleCurveEditorTest, BezierHandleDragIsOneUndoStepAndSnapsToTheEdges) {
    KeyPosition(0.2f, {0.2f, 0.2f});
    KeyPosition(0.6f, {0.8f, 0.8f});
    layer->SetLocalTimeP(0.4f);
    Open(EUIState::Curve);
    ui->Tap(Find("Editor/ParamEditor/CurveEditorSimple/MenuCurve/_curve_bezier"));
    ASSERT_TRUE(Ops().RunAll());
    auto k0 = position->Params[0]->KeyFrames[0];
    const auto k1 = position->Params[0]->KeyFrames[1];
    EXPECT_EQ(k1->Handle, PKeyFrame::EHandle::Bezier);
    // Control points are offsets from their own key. The keys are 0.4 apart, so the new handles
    // reach half the span, 0.2 forwards and 0.2 backwards.
    EXPECT_NEAR(k0->CP1.x, 0.2f, 1e-6f);
    EXPECT_NEAR(k1->CP0.x, -0.2f, 1e-6f);
    ASSERT_TRUE(Editor()->CP0->Owner()->ActiveInHierarchy());
    // Choosing the Bezier curve was an edit too, so the drag is counted from here.
    const size_t before = Ops().UndoCount();

    const glm::vec4 a = Editor()->Area();
    const glm::vec2 from = Engine::UI::UiHarness::CenterOf(Editor()->CP0->Owner());
    const float w = a.z - a.x, h = a.w - a.y;
    // A quarter across and within a tenth of the top: the height snaps to the top edge.
    ui->Drag(from, {a.x + 0.25f * w, a.w - 0.05f * h}, 8);
    ASSERT_TRUE(Ops().RunAll());
    EXPECT_EQ(Ops().UndoCount(), before + 1);
    EXPECT_NEAR(k0->CP1.x, 0.4f * 0.25f, 2e-3f);
    // Relative to the first key again: 0.8 - 0.2 = 0.6. The tolerance is tighter than for x, which
    // follows the pointer's pixels.
    EXPECT_NEAR(k0->CP1.y, 0.6f, 1e-4f) << "snapped to the next key's height";
    Undo();
    k0 = position->Params[0]->KeyFrames[0]; // undo restores the keys from the edit's snapshot
    EXPECT_NEAR(k0->CP1.x, 0.2f, 1e-6f);
    EXPECT_NEAR(k0->CP1.y, 0.0f, 1e-6f);
}

} // namespace

namespace {

TEST_F(SimpleCurveEditorTest, UnlinkedVectorOffersTabsAndTheMenuSwitchesToTheGraph) {
    // Unlinked before the panel opens, as the tabs are offered for components with separate
    // curves; a position has two, so the third tab stays hidden.
    position->Sync = false;
    KeyPosition(0.0f, {0.2f, 0.9f});
    KeyPosition(1.0f, {0.8f, 0.1f});
    layer->SetLocalTimeP(0.5f);
    Open(EUIState::Curve);
    ASSERT_TRUE(Editor()->ParamTabs[0]->Owner()->ActiveSelf());
    ASSERT_TRUE(Editor()->ParamTabs[1]->Owner()->ActiveSelf());
    EXPECT_FALSE(Editor()->ParamTabs[2]->Owner()->ActiveSelf());
    ui->Tap(Editor()->ParamTabs[1]->Owner());
    EXPECT_EQ(Editor()->ParamIndex(), 1);
    // The tab switches the edited segment to Y, whose first key starts it.
    EXPECT_EQ(Editor()->Cur(), position->Params[1]->KeyFrames[0]);
    ui->Tap(Find("Editor/ParamEditor/CurveEditorSimple/MenuCurve/_curve_cubic"));
    ASSERT_TRUE(Ops().RunAll());
    EXPECT_EQ(position->Params[1]->KeyFrames[0]->Handle, PKeyFrame::EHandle::Interpolation);
    EXPECT_EQ(position->Params[0]->KeyFrames[0]->Handle, PKeyFrame::EHandle::Linear) << "unlinked: only Y";

    ui->Tap(Editor()->MenuIcon->Owner());
    ui->Step(2);
    auto* menu = canvas->GetComponentInChildren<Quorvel::UI::UIPopMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemList().size(), 4u);
    ui->Tap(menu->ItemList()[0]->Owner()); // "_switch_to_full_mode"
    ui->Step(4);
    EXPECT_EQ(Quorvel::PlayerConfig::CurveEditorMode(), Quorvel::ECurveEditorMode::Full);
    // The easy editor has closed, and the full one must have taken over the same parameter.
    EXPECT_FALSE(Editor()->IsOpen());
    EXPECT_TRUE(panel->CurveEditor()->IsOpen());
    EXPECT_EQ(panel->CurveEditor()->Param(), position);
    EXPECT_TRUE(Quorvel::UI::UIParamEditor::IsShown()) << "the panel stays open";
}

} // namespace
