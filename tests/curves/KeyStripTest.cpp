/*
 * Taps, drags and modifier clicks go through the simulated pointer to the key strip in the easy
 * curve editor's header, and the results are read back from the model: key times, selection, play
 * head and undo count. The fixture keys the position at 0.2 and 0.6 before it opens the panel,
 * then takes the strip from the open editor. Drags that edit keys queue their work, so
 * Ops().RunAll() has to run before the keys or the undo count are read. The last test builds its
 * own strip on the canvas to check the range frame of a clip inside a group.
 */
#include "CurvesFixture.h"

#include "engine/ui/Image.h"
#include "ui/curves/UICurveEditorSimple.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/curves/UIParamKey.h"
#include "ui/curves/UIParamTimeLine.h"

#include <cmath>

using namespace QvTest;
using Quorvel::EUIState;
using Quorvel::UI::UIParamKey;

namespace {

class KeyStripTest : public CurvesTest {
protected:
    void SetUp() override {
        CurvesTest::SetUp();
        KeyPosition(0.2f, {0.2f, 0.2f});
        KeyPosition(0.6f, {0.8f, 0.8f});
        // Past both keys, so a tap that jumps to 0.2 or 0.6 shows up as a change of time.
        layer->SetLocalTimeP(0.9f);
        Open(EUIState::Curve);
        strip = panel->_CurveEditorSimple->Header()->TimeLine;
        ASSERT_EQ(strip->Markers().size(), 2u);
    }
    // Looked up again on each call, so a marker that has moved is still hit; at() throws if the
    // marker does not exist.
    glm::vec2 MarkerAt(int i) { return strip->Markers().at(i)->WorldPos(); }
    Quorvel::UI::UIParamTimeLine* strip = nullptr;
};

TEST_F(KeyStripTest, MarkersSitAtTheirKeysAndATapMovesThePlayHead) {
    const auto content = strip->Content->WorldRect();
    EXPECT_NEAR(MarkerAt(0).x, content.x + 0.2f * content.width, 0.5f);
    EXPECT_NEAR(MarkerAt(1).x, content.x + 0.6f * content.width, 0.5f);
    ui->Tap(MarkerAt(1));
    EXPECT_FLOAT_EQ(layer->GetLocalTimeP(), 0.6f) << "a release without a drag jumps to the key";
    EXPECT_TRUE(strip->Markers()[1]->PK->Selected());
    EXPECT_FALSE(strip->Markers()[0]->PK->Selected());
    EXPECT_EQ(Ops().UndoCount(), 0u) << "selection and the jump are no edits";
}

TEST_F(KeyStripTest, ShiftOrCtrlClicksAddMarkersToTheSelectionAndTakeThemOut) {
    ui->Tap(MarkerAt(0));
    // The plain tap has put the play head on the first key at 0.2; a modifier click that wrongly
    // jumped would change it to 0.6.
    const float time = layer->GetLocalTimeP();
    for (Engine::Key held : {Engine::Key::LeftShift, Engine::Key::LeftControl}) {
        SCOPED_TRACE(held == Engine::Key::LeftShift ? "shift" : "ctrl");
        ui->HoldKey(held, true);
        ui->Tap(MarkerAt(1));
        EXPECT_TRUE(strip->Markers()[0]->PK->Selected()) << "the first stays";
        EXPECT_TRUE(strip->Markers()[1]->PK->Selected()) << "the second joins";
        EXPECT_FLOAT_EQ(layer->GetLocalTimeP(), time) << "adding does not move the play head";
        // Besides testing removal, this leaves the first marker alone selected, which is the state
        // the next pass of the loop starts from.
        ui->Tap(MarkerAt(1));
        EXPECT_FALSE(strip->Markers()[1]->PK->Selected()) << "a second click takes it out";
        EXPECT_TRUE(strip->Markers()[0]->PK->Selected());
        ui->HoldKey(held, false);
    }
    ui->Tap(MarkerAt(1));
    EXPECT_FALSE(strip->Markers()[0]->PK->Selected()) << "a plain click selects one alone";
    EXPECT_TRUE(strip->Markers()[1]->PK->Selected());
}

TEST_F(KeyStripTest, DraggingAMarkerLandsOnAFrameAndIsOneUndoStep) {
    ui->Tap(MarkerAt(0));
    // The tap moved the play head onto the dragged key; back at 0.9 it is too far off for the drag
    // to snap to it.
    layer->SetLocalTimeP(0.9f);
    const glm::vec2 from = MarkerAt(0);
    ui->Drag(from, from + glm::vec2(47.0f, 0.0f), 10);
    ASSERT_TRUE(Ops().RunAll());
    EXPECT_EQ(Ops().UndoCount(), 1u);
    const float frames = static_cast<float>(layer->GetTotalFrame());
    const float x = position->Params[0]->KeyFrames[0]->X();
    EXPECT_GT(x, 0.22f);
    // The key time is a fraction of the layer, so times the frame count it gives a frame number; a
    // key between two frames would leave a remainder here.
    EXPECT_NEAR(x * frames, std::round(x * frames), 1e-3f) << "on a frame of the layer";
    EXPECT_FLOAT_EQ(position->Params[1]->KeyFrames[0]->X(), x) << "the other component's key follows";
    Undo();
    EXPECT_FLOAT_EQ(position->Params[0]->KeyFrames[0]->X(), 0.2f);
    EXPECT_FLOAT_EQ(position->Params[1]->KeyFrames[0]->X(), 0.2f);
}

TEST_F(KeyStripTest, AMarkerDraggedNearThePlayHeadSnapsOntoIt) {
    layer->SetLocalTimeP(0.3f);
    strip->UpdateIndicatorPos(0.3f);
    ui->Tap(MarkerAt(0));
    // The tap that selects the marker also jumps the play head to 0.2, so it has to return to 0.3
    // or the drag has nothing there to snap to.
    layer->SetLocalTimeP(0.3f);
    const auto content = strip->Content->WorldRect();
    const glm::vec2 from = MarkerAt(0);
    // The pointer stops more than 8 px to the right of the play head, so a key that merely
    // followed it would not end on 0.3.
    ui->Drag(from, {content.x + 0.302f * content.width + 8.0f, from.y}, 10);
    ASSERT_TRUE(Ops().RunAll());
    EXPECT_FLOAT_EQ(position->Params[0]->KeyFrames[0]->X(), 0.3f);
}

TEST_F(KeyStripTest, RubberBandSelectsOnlyTheMarkersStrictlyInside) {
    strip->RefreshCorners();
    const float y = (strip->BL().y + strip->TL().y) * 0.5f;
    struct Case {
        float from, to;
        bool first, second;
    } cases[] = {
        {MarkerAt(0).x - 30, MarkerAt(1).x + 30, true, true},
        {MarkerAt(0).x - 30, MarkerAt(0).x + 30, true, false},
        {MarkerAt(0).x + 15, MarkerAt(1).x, false, false}, // ends exactly on the second marker
    };
    // The order matters: each band replaces the selection left by the one before, from both
    // markers to the first alone to none. Every drag starts beside a marker, because one that
    // starts on a marker moves its key instead.
    for (const auto& c : cases) {
        ui->Drag({c.from, y}, {c.to, y}, 6);
        EXPECT_EQ(strip->Markers()[0]->PK->Selected(), c.first) << c.from;
        EXPECT_EQ(strip->Markers()[1]->PK->Selected(), c.second) << c.to;
        EXPECT_FALSE(strip->Band->Owner()->ActiveSelf()) << "the band hides when the drag ends";
    }
    EXPECT_EQ(Ops().UndoCount(), 0u);
}

} // namespace

namespace {

// A strip of the property panel showing a clip's parameter while its group is the selected layer.
TEST_F(CurvesTest, RangeFrameShowsTheClipSpanOnTheGroupAxis) {
    auto group = Quorvel::Logic::Node::New<Quorvel::Logic::NodeGroup>(Quorvel::Logic::ENode::Normal);
    group->TimeLine->Duration = group->TimeLine->End = 10.0f;
    root->AddChild(group);
    auto clip = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
    clip->TimeLine->Pos = 2.0f;
    clip->TimeLine->Duration = 4.0f;
    clip->TimeLine->Start = 1.0f;
    clip->TimeLine->End = 3.0f;
    group->AddChild(clip);
    auto backdrop = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
    backdrop->TimeLine->Duration = backdrop->TimeLine->End = 10.0f; // the group spans 0 to 10 s
    group->AddChild(backdrop);
    Ctx().Node = group;
    auto param = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(clip->Transform()->GetParam("_position"));
    // Set before Activate, as the range shows for an expanded row; the end of the test collapses
    // it again.
    param->Expanded = true;
    auto* strip = Quorvel::UI::UIParamTimeLine::Create(canvas);
    Engine::UI::RectTransform* r = strip->Rect();
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetSizeDelta({500, 40});
    ui->Step();
    strip->Activate(param);
    const float c = strip->ContentWidth();
    // With a width of 0 the expected offsets and sizes below would all be 0 and prove nothing.
    ASSERT_GT(c, 0.0f);
    ASSERT_TRUE(strip->Dark->Owner()->ActiveSelf());
    // The dark part is the whole clip on the group's 10 s axis: it starts at 2 / 10 = 0.2 and is 4
    // / 10 = 0.4 wide.
    EXPECT_NEAR(Engine::UI::RectOf(strip->Dark->Owner())->AnchoredPosition().x, 0.2f * c, 0.01f);
    EXPECT_NEAR(Engine::UI::RectOf(strip->Dark->Owner())->SizeDelta().x, 0.4f * c, 0.01f);
    // The highlight is the kept part, 1 s to 3 s of the clip: it starts at (2 + 1) / 10 = 0.3 and
    // is (3 - 1) / 10 = 0.2 wide.
    EXPECT_NEAR(Engine::UI::RectOf(strip->Highlight->Owner())->AnchoredPosition().x, 0.3f * c, 0.01f);
    EXPECT_NEAR(Engine::UI::RectOf(strip->Highlight->Owner())->SizeDelta().x, 0.2f * c, 0.01f);
    param->Expanded = false;
    strip->RefreshRangeFrame();
    EXPECT_FALSE(strip->Dark->Owner()->ActiveSelf()) << "a collapsed row shows no range";
}

} // namespace
