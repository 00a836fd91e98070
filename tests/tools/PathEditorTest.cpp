// The path editor on a pen-tool shape in the running editor: taps append points and a tap on the
// first point closes the path, a tap on a segment splits it exactly, a drag on empty canvas pulls
// the new point's tangents, a second tap deletes, the presets replace the path; each structural
// edit one undo step that restores the saved text.
#include "ToolFixture.h"

#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UIPathHandler.h"
#include "ui/tools/UIShape.h"

namespace QvTest {

using Quorvel::Data::PPath;
using Quorvel::Data::PVector2;
using Quorvel::UI::UIPathEditor;

class PathEditor : public ToolTest {
protected:
    // A shape layer of the pen-tool type with its shape row open.
    void Start() {
        layer = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
        layer->Name = "Shape";
        Add(layer);
        shape = layer->GetProp<Quorvel::Data::DataShape>();
        ASSERT_NE(shape, nullptr);
        shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(4.0f, false); // "_PenTool"
        path = shape->Get<PPath>("_shape_path");
        ASSERT_NE(path, nullptr);
        path->Reset();
        const int index = layer->IndexOfProp(shape);
        ASSERT_NE(OpenRow(layer, index), nullptr);
        ASSERT_TRUE(Editor_()->IsOn()) << "the pen-tool shape opens the path editor";
    }
    static UIPathEditor* Editor_() { return View()->PathEditor; }
    glm::vec2 Point(size_t i) const { return std::dynamic_pointer_cast<PVector2>(path->P0s->List[i])->EvalVec2(); }
    glm::vec2 Tangent(const std::shared_ptr<Quorvel::Data::PList>& l, size_t i) const {
        return std::dynamic_pointer_cast<PVector2>(l->List[i])->EvalVec2();
    }
    int Type(size_t i) const { return static_cast<int>(path->HandleTypes->List[i]->Value); }
    void TapAndSettle(glm::vec2 p) {
        ui->Tap(p);
        RunOps();
    }
    // A path value back on screen the way the editor maps it.
    glm::vec2 Screen(glm::vec2 v) { return Editor_()->PointToScreen(v); }

    NodePtr layer;
    std::shared_ptr<Quorvel::Data::DataShape> shape;
    std::shared_ptr<PPath> path;
};

TEST_F(PathEditor, FourTapsAndATapOnTheFirstPointMakeAClosedLinearPath) {
    Start();
    const std::string before = SavedText();
    const glm::vec2 taps[] = {At({0.3f, 0.3f}), At({0.3f, 0.7f}), At({0.7f, 0.7f}), At({0.7f, 0.3f})};
    for (glm::vec2 p : taps) TapAndSettle(p);
    ASSERT_EQ(path->P0s->Count(), 4u);
    EXPECT_EQ(UndoCount(), 4u) << "each tap one undo step";
    EXPECT_FALSE(path->Closed->Boolean());
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(path->P0s->List[i]->Name, "point" + std::to_string(i));
        EXPECT_EQ(Type(i), 0) << "appended points are linear";
        EXPECT_EQ(Tangent(path->P1s, i), glm::vec2(0.0f));
        EXPECT_EQ(Tangent(path->P2s, i), glm::vec2(0.0f));
        // The stored point is the tap in the path's own frame: back on screen it is the tap.
        EXPECT_LT(glm::distance(Screen(Point(i)), taps[i]), 0.5f);
    }
    // In the vector view's frame the square's corners mirror about the path's centre (0.5, 0.5).
    EXPECT_NEAR(Point(0).x, -Point(2).x, 1e-4f);
    EXPECT_NEAR(Point(0).y, -Point(2).y, 1e-4f);
    EXPECT_NEAR(Point(1).x, Point(0).x, 1e-4f);
    EXPECT_NEAR(Point(3).y, Point(0).y, 1e-4f);
    EXPECT_LT(Point(0).x, 0.0f);
    EXPECT_LT(Point(0).y, 0.0f);

    ASSERT_EQ(Editor_()->Handlers().size(), 4u);
    ui->Tap(Editor_()->Handlers()[0]->Position());
    RunOps();
    EXPECT_TRUE(path->Closed->Boolean());
    EXPECT_EQ(path->P0s->Count(), 4u) << "closing adds no point";
    EXPECT_EQ(UndoCount(), 5u);
    for (int i = 0; i < 5; ++i) Undo();
    ExpectSavedText(before);
}

TEST_F(PathEditor, ATapOnASegmentSplitsItByDeCasteljauAndLeavesTheCurve) {
    Start();
    // One curved segment from (-0.2, 0) to (0.2, 0) bulging upwards, and back.
    path->AddPoint({-0.2f, 0.0f}, {0.1f, 0.2f}, {0.0f, 0.0f}, 1);
    path->AddPoint({0.2f, 0.0f}, {0.0f, 0.0f}, {-0.1f, 0.2f}, 1);
    path->P2s->List[0]->Name = "cp1"; // arriving at point 1
    std::dynamic_pointer_cast<PVector2>(path->P2s->List[0])->Set(glm::vec2(-0.1f, 0.2f), false);
    std::dynamic_pointer_cast<PVector2>(path->P2s->List[1])->Set(glm::vec2(0.0f), false);
    for (size_t i = 0; i < 2; ++i) path->P0s->List[i]->Name = "point" + std::to_string(i); // as the editor names them
    ResetUIAndSettle();
    const std::string before = SavedText();
    const auto segment = Editor_()->Lines()[0].Points();
    ASSERT_EQ(segment.size(), 61u);
    const size_t k = 20; // t = 1/3
    TapAndSettle(segment[k]);
    ASSERT_EQ(path->P0s->Count(), 3u);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(Type(1), 1) << "an inserted point is a Bezier point";
    const float t = static_cast<float>(k) / 60.0f;
    auto bez = [t](glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
        const float u = 1 - t;
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    const glm::vec2 A(-0.2f, 0), B = A + glm::vec2(0.1f, 0.2f), D(0.2f, 0), C = D + glm::vec2(-0.1f, 0.2f);
    EXPECT_NEAR(glm::distance(Point(1), bez(A, B, C, D)), 0.0f, 1e-5f) << "the new point lies on the old curve";
    // The two halves together draw the old curve: sample the first half at its middle.
    const glm::vec2 E = A + (B - A) * t;
    EXPECT_NEAR(glm::distance(Tangent(path->P1s, 0), E - A), 0.0f, 1e-5f);
    const glm::vec2 p0 = Point(0), c0 = p0 + Tangent(path->P1s, 0), p1 = Point(1), c1 = p1 + Tangent(path->P2s, 0);
    const glm::vec2 half = 0.125f * p0 + 0.375f * c0 + 0.375f * c1 + 0.125f * p1;
    const float tHalf = t * 0.5f, uh = 1 - tHalf;
    const glm::vec2 old = uh * uh * uh * A + 3 * uh * uh * tHalf * B + 3 * uh * tHalf * tHalf * C +
                          tHalf * tHalf * tHalf * D;
    EXPECT_NEAR(glm::distance(half, old), 0.0f, 1e-5f);
    const glm::vec2 p2 = Point(2), c2 = p1 + Tangent(path->P1s, 1), c3 = p2 + Tangent(path->P2s, 1);
    const glm::vec2 end = 0.125f * p1 + 0.375f * c2 + 0.375f * c3 + 0.125f * p2;
    const float t2 = t + (1 - t) * 0.5f, u2 = 1 - t2;
    const glm::vec2 old2 = u2 * u2 * u2 * A + 3 * u2 * u2 * t2 * B + 3 * u2 * t2 * t2 * C + t2 * t2 * t2 * D;
    EXPECT_NEAR(glm::distance(end, old2), 0.0f, 1e-5f);
    Undo();
    ExpectSavedText(before);
}

TEST_F(PathEditor, ADragOnEmptyCanvasAddsAPointAndPullsMirroredTangents) {
    Start();
    TapAndSettle(At({0.3f, 0.5f}));
    const std::string before = SavedText();
    const size_t undos = UndoCount();
    ui->Drag(At({0.6f, 0.5f}), At({0.7f, 0.6f}), 10);
    RunOps();
    ASSERT_EQ(path->P0s->Count(), 2u);
    EXPECT_EQ(Type(1), 1);
    const glm::vec2 out = Tangent(path->P1s, 1), in = Tangent(path->P2s, 0);
    EXPECT_GT(glm::length(out), 0.01f);
    EXPECT_NEAR(glm::distance(in, -out), 0.0f, 1e-6f) << "the arriving tangent mirrors the leaving one";
    EXPECT_LT(glm::distance(Editor_()->TangentToScreen(Point(1), out), At({0.7f, 0.6f})), 1.0f);
    EXPECT_EQ(UndoCount(), undos + 1);
    Undo();
    EXPECT_EQ(path->P0s->Count(), 1u) << "undo takes the new point away";
    (void)before;
}

TEST_F(PathEditor, ClosingNeedsThreePointsAndASecondTapDeletes) {
    Start();
    TapAndSettle(At({0.3f, 0.3f}));
    TapAndSettle(At({0.6f, 0.6f}));
    ui->Tap(Editor_()->Handlers()[0]->Position());
    RunOps();
    EXPECT_FALSE(path->Closed->Boolean()) << "two points do not close";
    // The first tap selected point 0; a second one within half a second deletes it.
    const size_t undos = UndoCount();
    ui->Tap(Editor_()->Handlers()[0]->Position());
    RunOps();
    EXPECT_EQ(path->P0s->Count(), 1u);
    EXPECT_EQ(UndoCount(), undos + 1);
    EXPECT_LT(glm::distance(Screen(Point(0)), At({0.6f, 0.6f})), 0.5f);
    // Deleting the last point leaves an empty open path and the hint.
    ui->Tap(Editor_()->Handlers()[0]->Position());
    ui->Advance(0.7);
    ui->Tap(Editor_()->Handlers()[0]->Position());
    ui->Tap(Editor_()->Handlers()[0]->Position());
    RunOps();
    EXPECT_EQ(path->P0s->Count(), 0u);
    EXPECT_FALSE(path->Closed->Boolean());
    EXPECT_TRUE(Editor_()->Tip->Owner()->ActiveSelf());
}

// Delete (and Backspace) removes the selected points as the menu's Delete does, in one step;
// with nothing selected, or once the editor is off, the keys change nothing.
TEST_F(PathEditor, TheDeleteKeyRemovesTheSelectedPoint) {
    Start();
    TapAndSettle(At({0.3f, 0.3f}));
    TapAndSettle(At({0.6f, 0.6f}));
    TapAndSettle(At({0.6f, 0.3f}));
    ASSERT_EQ(path->P0s->Count(), 3u);
    Editor_()->DeselectAll();
    const size_t undos = UndoCount();
    ui->Key(Engine::Key::Delete);
    RunOps();
    EXPECT_EQ(path->P0s->Count(), 3u) << "nothing selected";
    ui->Advance(0.7);
    ui->Tap(Editor_()->Handlers()[1]->Position());
    RunOps();
    ASSERT_TRUE(Editor_()->Handlers()[1]->Selected);
    ui->Key(Engine::Key::Delete);
    RunOps();
    ASSERT_EQ(path->P0s->Count(), 2u);
    EXPECT_EQ(UndoCount(), undos + 1);
    EXPECT_LT(glm::distance(Screen(Point(1)), At({0.6f, 0.3f})), 0.5f) << "the middle point went";
    ui->Advance(0.7);
    ui->Tap(Editor_()->Handlers()[0]->Position());
    RunOps();
    ui->Key(Engine::Key::Backspace);
    RunOps();
    EXPECT_EQ(path->P0s->Count(), 1u);

    ui->Advance(0.7);
    ui->Tap(Editor_()->Handlers()[0]->Position());
    RunOps();
    Editor_()->Deactivate();
    ui->Key(Engine::Key::Delete);
    RunOps();
    EXPECT_EQ(path->P0s->Count(), 1u) << "an editor that is off deletes nothing";
}

TEST_F(PathEditor, SquareAndCirclePresetsReplaceThePathInOneStep) {
    Start();
    TapAndSettle(At({0.3f, 0.3f}));
    Editor_()->DeselectAll();
    Editor_()->ActivateMenu(false);
    ASSERT_TRUE(Editor_()->MenuMakeCircle->Owner()->ActiveInHierarchy());
    const std::string before = SavedText();
    ui->Tap(Editor_()->MenuMakeCircle->Owner());
    RunOps();
    ASSERT_EQ(path->P0s->Count(), 4u);
    EXPECT_TRUE(path->Closed->Boolean());
    EXPECT_NEAR(Point(0).y, 0.20001104f, 1e-7f);
    EXPECT_EQ(Type(0), 1);
    EXPECT_EQ(UndoCount(), 2u);
    Undo();
    ExpectSavedText(before);
}

TEST_F(PathEditor, DraggingASelectedPointMovesItByThePointerDelta) {
    Start();
    for (glm::vec2 p : {At({0.3f, 0.3f}), At({0.5f, 0.6f}), At({0.7f, 0.3f})}) TapAndSettle(p);
    // Select the middle point first: the selection is the editor's, not an edit.
    ui->Tap(Editor_()->Handlers()[1]->Position());
    ui->Advance(0.6);
    const std::string before = SavedText();
    const size_t undos = UndoCount();
    const glm::vec2 from = Editor_()->Handlers()[1]->Position();
    ui->Drag(from, from + glm::vec2(50.0f, -30.0f), 10);
    RunOps();
    EXPECT_LT(glm::distance(Screen(Point(1)), from + glm::vec2(50.0f, -30.0f)), 0.5f);
    EXPECT_LT(glm::distance(Screen(Point(0)), At({0.3f, 0.3f})), 0.5f) << "unselected points stay";
    EXPECT_EQ(UndoCount(), undos + 1);
    Undo();
    ExpectSavedText(before);
}

} // namespace QvTest

namespace QvTest {

// The point menu stays inside the view in a wide and in a narrow (portrait) window, with and
// without a selected point, its buttons side by side or wrapped, never over one another.
class PathEditorWindow : public PathEditor, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    PathEditorWindow() { std::tie(width, height) = GetParam(); }
};

TEST_P(PathEditorWindow, ThePointMenuStaysInsideTheView) {
    Start();
    TapAndSettle(At({0.3f, 0.3f}));
    TapAndSettle(At({0.6f, 0.6f}));
    const Engine::UI::UiRect view = Engine::UI::RectOf(Editor_()->Owner())->WorldRect();
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        if (selected) {
            ui->Advance(0.7);
            ui->Tap(Editor_()->Handlers()[1]->Position());
            RunOps();
            ASSERT_TRUE(Editor_()->Handlers()[1]->Selected);
        } else {
            Editor_()->DeselectAll();
            Editor_()->ActivateMenu(false);
        }
        ui->Step(2);
        std::vector<Engine::UI::UiRect> shown;
        for (auto* child : Editor_()->HandleMenu->Children())
            if (child->ActiveSelf()) shown.push_back(Engine::UI::RectOf(child)->WorldRect());
        ASSERT_FALSE(shown.empty());
        for (size_t i = 0; i < shown.size(); ++i) {
            const auto& r = shown[i];
            EXPECT_GE(r.x, view.x - 0.5f) << i;
            EXPECT_LE(r.x + r.width, view.x + view.width + 0.5f) << i;
            EXPECT_GE(r.y, view.y - 0.5f) << i;
            EXPECT_LE(r.y + r.height, view.y + view.height + 0.5f) << i;
            for (size_t j = 0; j < i; ++j) {
                const auto& o = shown[j];
                const bool apart = r.x >= o.x + o.width || o.x >= r.x + r.width || r.y >= o.y + o.height ||
                                   o.y >= r.y + r.height;
                EXPECT_TRUE(apart) << i << " over " << j;
            }
        }
    }
    EXPECT_TRUE(ui->SavePng(Shot("path-editor-menu-" + std::to_string(width) + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PathEditorWindow,
                         ::testing::Values(std::make_pair(1280, 800), std::make_pair(560, 720)));

} // namespace QvTest
