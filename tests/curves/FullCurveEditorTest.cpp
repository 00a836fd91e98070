/*
 * Checks the full curve editor on a two-component position: how data and screen coordinates map,
 * what is drawn, and what taps, drags and the wheel change. The main fixture keys the layer and
 * opens the panel in full mode; the two tests at the end use the base fixture and set up their own
 * case. Pointer positions are worked out from the graph's current mapping, so they must be read
 * again after a zoom, a pan or an edit. Edits are queued operations, which is why tests run them
 * with RunAll before they read keys or count undo steps.
 */
#include "CurvesFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLineRenderer.h"
#include "model/params/PBool.h"
#include "ui/curves/CurveLines.h"
#include "ui/curves/UICurveEditor.h"
#include "ui/curves/UICurveHandler.h"
#include "ui/curves/UIParamKey.h"
#include "ui/kit/UIPopMenu.h"

using namespace QvTest;
using Quorvel::EUIState;
using Quorvel::UI::UICurveHandler;

namespace {

// Three keys at 0.1, 0.5 and 0.9, with x values 0.2, 0.6, 0.4 and y values 0.3, 0.7, 0.5. Many
// expected numbers in the tests follow from these.
class FullCurveEditorTest : public CurvesTest {
protected:
    // The mode has to be set before Open, since the panel picks its curve editor when it opens.
    // The keys and the layer time are also in place by then, so the editor opens on them.
    void SetUp() override {
        CurvesTest::SetUp();
        Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Full);
        KeyPosition(0.1f, {0.2f, 0.3f});
        KeyPosition(0.5f, {0.6f, 0.7f});
        KeyPosition(0.9f, {0.4f, 0.5f});
        layer->SetLocalTimeP(0.3f);
        Open(EUIState::Curve);
    }
    Quorvel::UI::UICurveEditor* Editor() { return panel->_CurveEditor; }
    // Channel 0 is the x component and 1 the y component; keys count from 0 in time order. The
    // pointer may not outlive a rebuild of the handles, so tests mostly fetch it anew.
    UICurveHandler* Handle(int channel, int key) { return (*Editor()->CurveHandlers.at(channel)).at(key); }
    glm::vec2 At(int channel, int key) { return Handle(channel, key)->ScreenPos(); }
};

TEST_F(FullCurveEditorTest, GraphMapsKeysBothWaysAndFitsTheirValues) {
    ASSERT_EQ(panel->CurveEditor(), Editor());
    ASSERT_EQ(Editor()->CurveHandlers.size(), 2u);
    EXPECT_EQ(Editor()->CurveSegs[0].size(), 4u) << "two outer segments and two inner ones";
    // The range covers both channels together: 0.2 is x at the first key and 0.7 is y at the
    // second.
    EXPECT_FLOAT_EQ(Editor()->Min(), 0.2f);
    EXPECT_FLOAT_EQ(Editor()->Max(), 0.7f);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k) {
            const auto& key = *Handle(c, k)->KeyFrame;
            // Takes the handle's place on screen back to data. Agreement with the key's time and
            // value shows that the handle's placement and the inverse mapping match.
            const glm::vec2 back = Editor()->ScreenToData(At(c, k));
            EXPECT_NEAR(back.x, key.X(), 1e-3f);
            EXPECT_NEAR(back.y, key.Y(), 1e-3f);
        }
    const auto view = Editor()->Viewport->WorldRect();
    const float pad = Editor()->Pad();
    EXPECT_NEAR(At(0, 0).y, view.y + pad, 0.5f) << "the lowest value sits on the lower margin";
    EXPECT_NEAR(At(1, 1).y, view.Max().y - pad, 0.5f) << "the highest on the upper one";
    EXPECT_TRUE(Editor()->CurveMenu->ActiveSelf()) << "nothing selected: the curve menu";
}

// Each drawn segment is the curve the value follows: a falling value falls on the graph, for every
// key kind (the fixture's keys rise from 0.2 to 0.6, then fall to 0.4).
TEST_F(FullCurveEditorTest, TheDrawnCurveFollowsTheValueUpAndDown) {
    using H = PKeyFrame::EHandle;
    // Each case pairs a key kind with an interpolation; the ease is in-out for all five.
    struct Case {
        const char* name;
        H handle;
        Quorvel::EInterpolation interpolation;
    } cases[] = {
        {"linear", H::Linear, Quorvel::EInterpolation::Linear},
        {"bezier", H::Bezier, Quorvel::EInterpolation::Linear},
        {"cubic", H::Interpolation, Quorvel::EInterpolation::Cubic},
        {"back", H::Interpolation, Quorvel::EInterpolation::Back},
        {"hold", H::Hold, Quorvel::EInterpolation::Linear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first component's keys are changed, because only CurveSegs[0] is compared
        // below.
        for (const auto& k : position->Params[0]->KeyFrames) {
            k->Handle = c.handle;
            k->Interpolation = c.interpolation;
            k->Ease = Quorvel::EEasing::InOut;
        }
        // The keys were written directly, without an operation, so the lines have to be rebuilt by
        // hand before they are read.
        Editor()->RefreshCurve();
        ui->Step();
        // Segments 0 and 3 are the outer ones before the first key and after the last. Segment 1
        // joins the first two keys and segment 2 the last two.
        for (int seg = 1; seg <= 2; ++seg) {
            SCOPED_TRACE(seg == 1 ? "rising" : "falling");
            const auto pts = Quorvel::UI::CurveLines::ScreenPoints(Editor()->CurveSegs[0][seg]->Line);
            // Too few points would leave the comparison below with little or nothing to check.
            ASSERT_GT(pts.size(), 10u);
            const auto first = Editor()->ScreenToData(pts.front()), last = Editor()->ScreenToData(pts.back());
            EXPECT_NEAR(first.y, seg == 1 ? 0.2f : 0.6f, 0.01f);
            EXPECT_NEAR(last.y, seg == 1 ? 0.6f : 0.4f, 0.01f);
            // A hold's jump stands at the segment's end, where the value takes the next key's.
            const size_t upTo = c.handle == H::Hold ? pts.size() - 2 : pts.size();
            // Compared on screen: beyond the band (a Back ease's overshoot) the graph reads slower.
            const float tolerance = 0.01f * Editor()->Viewport->WorldRect().height;
            // The end points are left out, as they were checked above. With 20 points the loop
            // covers 1 to 18; for a hold it covers 1 to 16, stopping short of the jump.
            for (size_t i = 1; i + 1 < upTo; ++i) {
                // Each drawn point gives its time, the parameter is evaluated at that time, and
                // the result is mapped back to the screen to be compared with the point's height.
                const float x = Editor()->ScreenToData(pts[i]).x;
                EXPECT_NEAR(pts[i].y, Editor()->DataToScreen({x, X(x)}).y, tolerance) << "point " << i << " at " << x;
            }
        }
    }
}

TEST_F(FullCurveEditorTest, ThePlayHeadLineStandsAtTheLayersTimeOnTheGraph) {
    // Both helpers measure anew at each call, so they follow any change of the mapping. The 0.5 is
    // an arbitrary value, as only x is used.
    const auto at = [&](float p) { return Editor()->DataToScreen({p, 0.5f}).x; };
    const auto line = [&] {
        // The indicator has a width of its own; its centre, not its left edge, marks the time.
        const auto r = Engine::UI::RectOf(Editor()->Indicator->Owner())->WorldRect();
        return r.x + r.width * 0.5f;
    };
    EXPECT_NEAR(line(), at(0.3f), 1.5f) << "placed on opening, before the graph had its width";
    Editor()->UpdateIndicatorPos(0.8f);
    EXPECT_NEAR(line(), at(0.8f), 1.5f);
    Editor()->SyncScroll();
    EXPECT_NEAR(line(), at(0.8f), 1.5f) << "a re-synchronised scroll keeps it on its time";
}

TEST_F(FullCurveEditorTest, TheWheelZoomsTheValuesAndADragOnTheBackgroundPansThem) {
    const auto view = Editor()->Viewport->WorldRect();
    // Between the keys' values, away from every handle and line.
    const glm::vec2 empty = Editor()->DataToScreen({0.75f, 0.25f});
    ASSERT_TRUE(view.Contains(empty));
    // The screen distance between the lowest key value, 0.2, and the highest, 0.7. It grows with
    // the zoom.
    const float span = At(1, 1).y - At(0, 0).y;
    ui->Wheel(empty, glm::vec2(0.0f, 2.0f));
    EXPECT_FLOAT_EQ(Editor()->Zoom, 0.1f) << "two notches in";
    EXPECT_GT(At(1, 1).y - At(0, 0).y, span * 1.2f) << "the keys' values spread out";
    // Two notches gave 0.1, or 0.05 each. At that rate twenty notches back would reach -0.9, so
    // the zoom must be held at 0.
    ui->Wheel(empty, glm::vec2(0.0f, -20.0f));
    EXPECT_FLOAT_EQ(Editor()->Zoom, 0.0f) << "zooming out stops at the whole band";

    const auto keysBefore = position->Params[0]->KeyFrames[1]->Val();
    const glm::vec2 key = At(0, 1);
    // The value under the pointer before the drag. After a pan of 60 units the same value has to
    // lie 60 units higher.
    const float valueThere = Editor()->ScreenToData(empty).y;
    ui->Drag(empty, empty + glm::vec2(0.0f, 60.0f), 10);
    EXPECT_NE(Editor()->Offset, 0.0f);
    EXPECT_NEAR(Editor()->ScreenToData(empty + glm::vec2(0.0f, 60.0f)).y, valueThere, 0.01f)
        << "the value under the pointer followed it";
    EXPECT_NEAR(At(0, 1).y, key.y + 60.0f, 1.0f) << "the curve moved with it";
    EXPECT_EQ(position->Params[0]->KeyFrames[1]->Val(), keysBefore) << "panning edits nothing";
    // Panning changes the view and not the parameter, so it must leave nothing to undo.
    EXPECT_EQ(Ops().UndoCount(), 0u);
    ui->Tap(Editor()->CurveMenu->FindChild("Reset"));
    EXPECT_FLOAT_EQ(Editor()->Offset, 0.0f);
}

TEST_F(FullCurveEditorTest, AZoomedGraphKeepsItsLinesAndHandlesInsideIt) {
    Editor()->OnZoom(0.4f);
    ui->Step(2);
    const auto view = Editor()->Viewport->WorldRect();
    // Makes sure the zoom really pushes something out of the graph; otherwise clipping would not
    // matter here.
    ASSERT_LT(At(0, 0).y, view.y) << "the lowest key is zoomed out of sight";
    // Gathers the curve lines and every graphic of the six handles, tangent parts included, so
    // that one loop can check them all.
    std::vector<const Engine::UI::Graphic*> drawn;
    for (Engine::SceneObject* l : Editor()->LineRoot->Children())
        if (auto* g = l->GetComponent<Engine::UI::UiLineRenderer>()) drawn.push_back(g);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
            for (auto* g : Handle(c, k)->Owner()->GetComponentsInChildren<Engine::UI::Graphic>()) drawn.push_back(g);
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GT(drawn.size(), 6u);
    for (const Engine::UI::Graphic* g : drawn) {
        Engine::UI::UiRect clip;
        // A graphic with no clip at all would be drawn outside the graph, so having one is
        // required first. Only the lower and upper edges are compared, since the zoom spreads
        // values vertically.
        ASSERT_TRUE(g->ClipRect(clip)) << g->Owner()->Name();
        EXPECT_NEAR(clip.y, view.y, 0.5f) << g->Owner()->Name();
        EXPECT_NEAR(clip.Max().y, view.Max().y, 0.5f) << g->Owner()->Name();
    }
}

TEST_F(FullCurveEditorTest, DraggingAKeyIsOneUndoStepAndSnapsToThePlayHead) {
    ui->Tap(At(0, 1));
    ASSERT_TRUE(Handle(0, 1)->KeyFrame->Selected());
    EXPECT_TRUE(Handle(1, 1)->KeyFrame->Selected()) << "the same key of every visible channel";
    EXPECT_TRUE(Editor()->HandlerMenu->ActiveSelf());
    layer->SetLocalTimeP(0.3f);
    // Empties the stack so that the count after the drag belongs to the drag alone.
    Ops().ClearUndoStack();
    // Copies every key's time and value, the x channel first and then y, so the lists before the
    // drag and after the undo can be compared exactly.
    const auto keysOf = [&] {
        std::vector<glm::vec2> v;
        for (auto& c : position->Params)
            for (auto& k : c->KeyFrames) v.push_back(k->Val());
        return v;
    };
    const auto before = keysOf();

    const glm::vec2 from = At(0, 1);
    const glm::vec2 head = Editor()->DataToScreen({0.3f, 0.6f});
    // Ends 3 units beside the play head, near enough to snap to 0.3, and 40 units up, so that the
    // value has to rise above 0.6. Twelve moves make it a real drag, yet it must count as one
    // edit.
    ui->Drag(from, {head.x + 3.0f, from.y + 40.0f}, 12);
    ASSERT_TRUE(Ops().RunAll());
    EXPECT_EQ(Ops().UndoCount(), 1u) << "the whole drag is one edit";
    const auto& moved = *position->Params[0]->KeyFrames[1];
    EXPECT_FLOAT_EQ(moved.X(), 0.3f) << "within 2% of the visible width of the play head";
    EXPECT_GT(moved.Y(), 0.6f);
    // Only the x handle was dragged. The y key has to take the same time, because the two
    // components of a vector are keyed together.
    EXPECT_FLOAT_EQ(position->Params[1]->KeyFrames[1]->X(), 0.3f) << "the vector's keys keep one time";

    Undo();
    EXPECT_EQ(keysOf(), before);
}

TEST_F(FullCurveEditorTest, TangentDragStopsAtTheNextKeyAndMirrorsAnAutoBezierKey) {
    ui->Tap(At(0, 1));
    // The tangents mirror each other only for this key kind, so it is set before the drag and its
    // own undo step is cleared below.
    ui->Tap(Find("Editor/ParamEditor/CurveEditor/Tools/HandlerMenu/_curve_auto_bezier"));
    ASSERT_TRUE(Ops().RunAll());
    const auto& key = *position->Params[0]->KeyFrames[1];
    ASSERT_EQ(key.Handle, PKeyFrame::EHandle::AutoBezier);
    UICurveHandler* h = Handle(0, 1);
    ASSERT_TRUE(h->CP1->Owner()->ActiveSelf());
    Ops().ClearUndoStack();
    position->CanSync = true; // a vector with the link toggle, linked
    const glm::vec2 from = Engine::UI::UiHarness::CenterOf(h->CP1->Owner());
    const glm::vec2 beyond = Editor()->DataToScreen({0.97f, 0.65f}); // past the next key at 0.9
    ui->Drag(from, beyond, 10);
    ASSERT_TRUE(Ops().RunAll());
    EXPECT_EQ(Ops().UndoCount(), 1u);
    // CP1 is an offset from its key, not a position. The key stands at 0.5 and the next at 0.9, so
    // the offset can reach 0.4 at most, though the pointer went on to 0.97.
    EXPECT_NEAR(key.X() + key.CP1.x, 0.9f, 1e-4f) << "its time stops at the next key";
    EXPECT_NEAR(key.CP0.x, -key.CP1.x, 1e-6f) << "the other tangent mirrors it";
    EXPECT_NEAR(key.CP0.y, -key.CP1.y, 1e-6f);
    EXPECT_NEAR(position->Params[1]->KeyFrames[1]->CP1.x, key.CP1.x, 1e-6f) << "linked: same tangent";
}

TEST_F(FullCurveEditorTest, KeyKindsAndInterpolationsFromTheMenus) {
    using H = PKeyFrame::EHandle;
    // Holds the button to tap, the kind expected on the tapped key, and the kind expected on the
    // key before it.
    struct Case {
        const char* button;
        H key, prev;
    } cases[] = {
        {"_curve_hold", H::Hold, H::Linear},
        {"_curve_linear", H::Linear, H::Linear},
        {"_curve_bezier", H::Bezier, H::Bezier},
    };
    // The cases build on each other, as the keys are not reset between them. Hold and linear leave
    // the previous key linear, while bezier turns both ends of the segment into Bezier keys.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ui->Tap(At(0, 1));
        ui->Step();
        ui->Tap(Find(std::string("Editor/ParamEditor/CurveEditor/Tools/HandlerMenu/") + c.button));
        ASSERT_TRUE(Ops().RunAll());
        EXPECT_EQ(position->Params[0]->KeyFrames[1]->Handle, c.key);
        EXPECT_EQ(position->Params[0]->KeyFrames[0]->Handle, c.prev);
    }
    // A selected Bezier key shows both tangent handles; the first key never its incoming one.
    EXPECT_TRUE(Handle(0, 1)->CP0->Owner()->ActiveSelf());
    EXPECT_TRUE(Handle(0, 1)->CP1->Owner()->ActiveSelf());

    // A tap on the first channel's curve between the last two keys selects that segment only.
    ui->Tap(Quorvel::UI::CurveLines::ScreenPoints(Editor()->CurveSegs[0][2]->Line)[30]);
    ui->Step();
    ASSERT_EQ(Editor()->GetSelectedSegs().size(), 1u);
    // Segment 2 runs from the key at 0.5 to the key at 0.9. The y channel's segment over the same
    // time must stay unselected.
    EXPECT_EQ(Editor()->GetSelectedSegs()[0], Editor()->CurveSegs[0][2].get());
    EXPECT_TRUE(Editor()->SegMenu->ActiveSelf());
    // Selecting a segment drops the key selection left over from the loop, so the segment menu
    // takes the place of the key menu.
    EXPECT_TRUE(Editor()->GetSelectedHandlers().empty());
    ui->Tap(Find("Editor/ParamEditor/CurveEditor/Tools/SegMenu/_curve_cubic"));
    ui->Step(2);
    // The ease pop-up opens; ease in-out is its third entry.
    auto* menu = canvas->GetComponentInChildren<Quorvel::UI::UIPopMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemList().size(), 3u);
    ui->Tap(menu->ItemList()[2]->Owner());
    ASSERT_TRUE(Ops().RunAll());
    // A segment's interpolation and ease are stored on the key that starts it, here the one at
    // 0.5.
    const auto& start = *position->Params[0]->KeyFrames[1];
    EXPECT_EQ(start.Handle, H::Interpolation);
    EXPECT_EQ(start.Interpolation, Quorvel::EInterpolation::Cubic);
    EXPECT_EQ(start.Ease, Quorvel::EEasing::InOut);
}

} // namespace

namespace {

TEST_F(CurvesTest, SwitchingFromTheEasyEditorPutsThePlayHeadLineOnTheLayersTime) {
    KeyPosition(0.1f, {0.2f, 0.3f});
    KeyPosition(0.9f, {0.4f, 0.5f});
    layer->SetLocalTimeP(0.5f);
    Open(EUIState::Curve);
    ASSERT_TRUE(panel->CurveEditor()->IsOpen());
    // Closes the current editor and activates the full one directly, without going through the
    // panel, so the full editor has to place its line on its own.
    panel->CurveEditor()->Deactivate();
    Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Full);
    auto* full = panel->_CurveEditor;
    full->Activate(position, panel);
    ui->Step(4);
    const auto r = Engine::UI::RectOf(full->Indicator->Owner())->WorldRect();
    // Only the time matters for x; the second 0.5 is just some value for the mapping to take.
    EXPECT_NEAR(r.x + r.width * 0.5f, full->DataToScreen({0.5f, 0.5f}).x, 1.5f);
}

// A selected key normally brings up the key menu. For a parameter whose keys can only hold there
// is nothing to choose, so all three menus stay hidden.
TEST_F(CurvesTest, AHoldOnlyParameterShowsNoMenuBar) {
    Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Full);
    auto flag = std::make_shared<Quorvel::Data::PBool>("_flag", false, nullptr, layer->Transform().get(), false);
    // Gives two hold keys: 0 at time 0.2 and 1 at time 0.7.
    for (float x : {0.2f, 0.7f}) {
        auto k = std::make_shared<PKeyFrame>(x, flag.get());
        k->y_ = x > 0.5f ? 1.0f : 0.0f;
        k->Handle = PKeyFrame::EHandle::Hold;
        flag->KeyFrames.push_back(k);
    }
    // The parameter is handed to the panel directly, because it is not the layer's position that
    // the other tests edit.
    panel->Activate(Quorvel::EUIState::Curve, flag, false);
    ui->Step(4);
    auto* editor = panel->_CurveEditor;
    ASSERT_EQ(editor->CurveHandlers.at(0)->size(), 2u);
    ui->Tap((*editor->CurveHandlers[0])[1]->ScreenPos());
    ui->Step(2);
    // The key can still be selected. This shows the tap landed, so the hidden menus are not merely
    // the result of a miss.
    EXPECT_TRUE(flag->KeyFrames[1]->Selected());
    EXPECT_FALSE(editor->HandlerMenu->ActiveSelf());
    EXPECT_FALSE(editor->SegMenu->ActiveSelf());
    EXPECT_FALSE(editor->CurveMenu->ActiveSelf());
}

} // namespace
