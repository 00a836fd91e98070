// The point viewers of asset effects in the running editor: the centre marker set by a tap or a
// drag anywhere on the preview, the angle handle on its circle, the start and end handles and
// the four perspective corners; each gesture one undo step that restores the saved text.
#include "ToolFixture.h"

#include "props/effects/DataEffect.h"
#include "ui/tools/UIPointViewers.h"

#include <algorithm>
#include <cmath>

namespace QvTest {

using Quorvel::Data::DataEffect;
using Quorvel::Data::PFloat;
using Quorvel::Data::PVector2;

class PointViewers : public ToolTest {
protected:
    // The effect on a new layer, after its transform (canvas space) or before it (layer space).
    std::shared_ptr<DataEffect> Effect(const std::string& path, bool beforeTransform = false) {
        auto e = std::make_shared<DataEffect>(path, nullptr);
        layer = AddLayer(e);
        if (beforeTransform) std::rotate(layer->Props->begin(), layer->Props->end() - 1, layer->Props->end());
        return e;
    }
    NodePtr layer;
};

TEST_F(PointViewers, RotationHandleOfATurnedLayerDraggedStraightUpStoresSixtyDegrees) {
    auto water = Effect("_Effect/_AssetStore/_Nature/_Water", true);
    // The effect's angle: the viewer edits "_direction", which this asset does not declare.
    water->AddParam(std::make_shared<PFloat>("_direction", 0.0f, -360.0f, 360.0f, nullptr, water.get()));
    layer->Transform()->Rot()->Set(30.0f, false);
    ASSERT_NE(OpenRow(layer, 0), nullptr);
    auto* tool = View()->RotViewer;
    ASSERT_TRUE(tool->IsOn()) << "the row's tool is on";
    auto dir = water->Get<PFloat>("_direction");
    ASSERT_NE(dir, nullptr);
    const std::string before = SavedText();
    const glm::vec2 c = Quorvel::UI::ToolSpace::ViewCenter();
    const float a = (dir->Eval() + 30.0f) * 0.017453292f;
    const glm::vec2 handle = c + tool->Radius() * glm::vec2(std::cos(a), std::sin(a));
    EXPECT_LT(glm::distance(tool->Handle()->Position(), handle), 1.0f);

    ui->Drag(handle, c + glm::vec2(0.0f, tool->Radius() * 1.3f), 12);
    EXPECT_NEAR(dir->Eval(), 60.0f, 0.05f);
    // The handle is back on its circle, straight above the centre.
    EXPECT_LT(glm::distance(tool->Handle()->Position(), c + glm::vec2(0.0f, tool->Radius())), 1.0f);
    RunOps();
    EXPECT_EQ(UndoCount(), 1u) << "one drag, one undo step";
    Undo();
    ExpectSavedText(before);
}

TEST_F(PointViewers, CentreMarkerFollowsATapAndADragEachOneUndoStep) {
    auto twirl = Effect("_Effect/_AssetStore/_Distort/_Twirl");
    ASSERT_NE(OpenRow(layer), nullptr);
    auto* tool = View()->CenterViewer;
    ASSERT_TRUE(tool->IsOn());
    auto center = twirl->Get<PVector2>("_center");
    ASSERT_NE(center, nullptr);
    const std::string before = SavedText();

    ui->Tap(At({0.25f, 0.75f}));
    RunOps();
    EXPECT_NEAR(center->EvalVec2().x, 0.25f, 0.002f);
    EXPECT_NEAR(center->EvalVec2().y, 0.75f, 0.002f);
    EXPECT_EQ(UndoCount(), 1u);

    ui->Drag(At({0.25f, 0.75f}), At({0.6f, 0.4f}), 10);
    RunOps();
    EXPECT_NEAR(center->EvalVec2().x, 0.6f, 0.002f);
    EXPECT_NEAR(center->EvalVec2().y, 0.4f, 0.002f);
    EXPECT_EQ(UndoCount(), 2u) << "the released drag adds no tap";
    EXPECT_LT(glm::distance(tool->Marker()->Position(), At({0.6f, 0.4f})), 1.0f);

    Undo();
    Undo();
    ExpectSavedText(before);
}

// The ray blur's marker edits the point its streaks start from.
TEST_F(PointViewers, TheRayBlursMarkerSetsItsStartPoint) {
    auto blur = Effect("_Effect/_AssetStore/_Blur/_RayBlur");
    ASSERT_NE(OpenRow(layer), nullptr);
    ASSERT_TRUE(View()->CenterViewer->IsOn());
    auto start = blur->Get<PVector2>("_start_pos");
    ASSERT_NE(start, nullptr);
    ui->Tap(At({0.3f, 0.7f}));
    RunOps();
    EXPECT_NEAR(start->EvalVec2().x, 0.3f, 0.002f);
    EXPECT_NEAR(start->EvalVec2().y, 0.7f, 0.002f);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(PointViewers, CentreMapsThroughTheLayerBeforeItsTransformAndThroughTheOutputAfterIt) {
    struct Case {
        bool beforeTransform;
        glm::vec2 tapAt, centre; // the tap's value: the layer's own centre, or the view's point
    };
    // The layer is moved right by a tenth of the view and halved.
    for (const Case c : {Case{true, {0.6f, 0.5f}, {0.5f, 0.5f}}, Case{true, {0.85f, 0.5f}, {1.0f, 0.5f}},
                         Case{false, {0.6f, 0.5f}, {0.6f, 0.5f}}, Case{false, {0.85f, 0.5f}, {0.85f, 0.5f}}}) {
        SCOPED_TRACE(c.beforeTransform ? "layer space" : "canvas space");
        auto twirl = Effect("_Effect/_AssetStore/_Distort/_Twirl", c.beforeTransform);
        layer->Transform()->Pos()->Set(glm::vec2(0.6f, 0.5f), false);
        layer->Transform()->Scale()->Set(glm::vec2(0.5f, 0.5f), false);
        ASSERT_NE(OpenRow(layer, c.beforeTransform ? 0 : 1), nullptr);
        auto center = twirl->Get<PVector2>("_center");
        ui->Tap(At(c.tapAt));
        RunOps();
        EXPECT_NEAR(center->EvalVec2().x, c.centre.x, 0.003f);
        EXPECT_NEAR(center->EvalVec2().y, c.centre.y, 0.003f);
    }
}

TEST_F(PointViewers, CanvasSpaceMarkerStaysWhenTheLayerMovesAndFollowsTheViewZoom) {
    auto twirl = Effect("_Effect/_AssetStore/_Distort/_Twirl");
    ASSERT_NE(OpenRow(layer), nullptr);
    auto* marker = View()->CenterViewer->Marker();
    const glm::vec2 before = marker->Position();
    layer->Transform()->Pos()->Set(glm::vec2(0.8f, 0.3f), false);
    View()->RefreshTool(-1);
    EXPECT_LT(glm::distance(marker->Position(), before), 0.5f);
    View()->Viewport->Zoom(glm::vec2(2.0f, 0.0f), At({0.25f, 0.25f}), false);
    ui->Step();
    // Zoomed about a point left and below the centre, the centre moves right and up.
    EXPECT_GT(marker->Position().x, before.x + 10.0f);
    EXPECT_GT(marker->Position().y, before.y + 10.0f);
    (void)twirl;
}

TEST_F(PointViewers, PerspectiveCornersAreFourHandlesWhateverTheActivations) {
    auto persp = Effect("_Effect/_AssetStore/_Distort/_PerspectiveTransform");
    UIPropItem* row = OpenRow(layer);
    ASSERT_NE(row, nullptr);
    auto* tool = View()->ScreenPointViewer;
    ASSERT_TRUE(tool->IsOn());
    EXPECT_EQ(tool->Handlers().size(), 4u);
    row->DoEnter();
    row->DoEnter();
    EXPECT_EQ(tool->Handlers().size(), 4u);
    auto p0 = persp->Get<PVector2>("point0");
    const glm::vec2 from = tool->Handlers()[0]->Point() == p0
                               ? Quorvel::UI::ToolSpace::ToScreen(layer->Transform().get(), p0->EvalVec2())
                               : glm::vec2(0.0f);
    ui->Drag(from, from + glm::vec2(40.0f, 30.0f), 8);
    RunOps();
    const glm::vec2 want = Quorvel::UI::ToolSpace::ToValue(layer->Transform().get(), from + glm::vec2(40.0f, 30.0f));
    EXPECT_NEAR(p0->EvalVec2().x, want.x, 0.002f);
    EXPECT_NEAR(p0->EvalVec2().y, want.y, 0.002f);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(PointViewers, SelectingAnotherLayerSwitchesTheToolOff) {
    Effect("_Effect/_AssetStore/_Distort/_Twirl");
    ASSERT_NE(OpenRow(layer), nullptr);
    ASSERT_TRUE(View()->CenterViewer->IsOn());
    NodePtr other = AddLayer();
    Quorvel::Ops::OPSelectNode(other).Update();
    ui->Step(3);
    EXPECT_FALSE(View()->CenterViewer->IsOn());
}

} // namespace QvTest
