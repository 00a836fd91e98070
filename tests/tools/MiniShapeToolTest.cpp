// The rectangle and ellipse tool of shape layers: corners and outline on the drawn shape (its
// size in fractions of the canvas's shorter side), a corner drag growing the size symmetrically,
// and the size kept within 0..1; each drag one undo step.
#include "ToolFixture.h"

#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PEnum.h"
#include "props/shapes/DataShape.h"
#include "ui/tools/UIMiniShape.h"
#include "ui/tools/UIShape.h"

#include <algorithm>

namespace QvTest {

using Quorvel::Data::PVector2;
using Quorvel::UI::UIMiniShape;

class MiniShapeTool : public ToolTest {
protected:
    void Start(float type) {
        layer = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
        Add(layer);
        shape = layer->GetProp<Quorvel::Data::DataShape>();
        shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(type, false);
        shape->Get<PVector2>("_shape_size")->Set(glm::vec2(0.4f, 0.2f), false);
        ASSERT_NE(OpenRow(layer, layer->IndexOfProp(shape)), nullptr);
        ASSERT_TRUE(Tool()->IsOn());
    }
    static UIMiniShape* Tool() { return View()->Shape->MiniShape; }
    // The corner offset of the size s: half the size in shorter-side units, per axis.
    glm::vec2 Half(glm::vec2 s) const {
        const glm::vec2 f = layer->Transform()->GetViewportFixRatio(false);
        return s * 0.5f * std::min(f.x, f.y) / f;
    }
    NodePtr layer;
    std::shared_ptr<Quorvel::Data::DataShape> shape;
};

TEST_F(MiniShapeTool, RectangleCornersLieOnTheDrawnShapeAndACornerDragGrowsItSymmetrically) {
    Start(1.0f); // "_Rectangle"
    ASSERT_EQ(Tool()->Type(), UIMiniShape::EType::Rect);
    const glm::vec2 h = Half({0.4f, 0.2f});
    EXPECT_LT(glm::distance(Tool()->Corners()[2]->Position(), At(glm::vec2(0.5f) + h)), 0.6f);
    EXPECT_LT(glm::distance(Tool()->Corners()[0]->Position(), At(glm::vec2(0.5f) - h)), 0.6f);
    // In pixels the drawn rectangle is twice as wide as high.
    const glm::vec2 px = At(glm::vec2(0.5f) + h) - At(glm::vec2(0.5f));
    EXPECT_NEAR(px.x / px.y, 2.0f, 0.01f);
    ASSERT_EQ(Tool()->Outline().size(), 4u);

    const std::string before = SavedText();
    const glm::vec2 from = Tool()->Corners()[2]->Position();
    ui->Drag(from, from + glm::vec2(px.x * 0.25f, 0.0f), 10); // a quarter of the half width outward
    RunOps();
    const glm::vec2 s = shape->Get<PVector2>("_shape_size")->EvalVec2();
    EXPECT_NEAR(s.x, 0.5f, 0.003f) << "both sides move: the width grows by twice the drag";
    EXPECT_NEAR(s.y, 0.2f, 0.003f);
    EXPECT_EQ(UndoCount(), 1u);
    ui->Drag(Tool()->Corners()[2]->Position(), Tool()->Corners()[2]->Position() + glm::vec2(3000.0f, 3000.0f), 10);
    RunOps();
    const glm::vec2 big = shape->Get<PVector2>("_shape_size")->EvalVec2();
    EXPECT_LE(big.x, 1.0f);
    EXPECT_LE(big.y, 1.0f);
    Undo();
    Undo();
    ExpectSavedText(before);
}

// A shape so small that its corner handles lie over the centre handle still moves when the
// centre is dragged: its size is left as it was.
TEST_F(MiniShapeTool, ASmallShapesCentreDragMovesItAndKeepsItsSize) {
    Start(1.0f); // "_Rectangle"
    auto size = shape->Get<PVector2>("_shape_size");
    size->Set(glm::vec2(0.02f, 0.02f), false);
    Tool()->Refresh();
    ui->Step(2);
    const glm::vec2 from = Tool()->CenterHandle()->Position();
    ASSERT_LT(glm::distance(Tool()->Corners()[1]->Position(), from), 20.0f) << "the corners crowd the centre";
    ui->Drag(from, from + glm::vec2(-80.0f, -40.0f), 10);
    RunOps();
    EXPECT_NEAR(size->EvalVec2().x, 0.02f, 1e-4f);
    EXPECT_NEAR(size->EvalVec2().y, 0.02f, 1e-4f);
    EXPECT_LT(glm::distance(Tool()->CenterHandle()->Position(), from + glm::vec2(-80.0f, -40.0f)), 1.0f);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(MiniShapeTool, EllipseOutlinePassesThroughTheSidesMiddles) {
    Start(0.0f); // "_Ellipse"
    ASSERT_EQ(Tool()->Type(), UIMiniShape::EType::Circle);
    ASSERT_EQ(Tool()->Outline().size(), 1u);
    const auto ring = Tool()->Outline()[0].Points();
    ASSERT_EQ(ring.size(), 31u);
    const glm::vec2 h = Half({0.4f, 0.2f});
    EXPECT_LT(glm::distance(ring[0], At({0.5f + h.x, 0.5f})), 0.6f);
    EXPECT_LT(glm::distance(ring[15], At({0.5f - h.x, 0.5f})), 0.6f);
    EXPECT_LT(glm::distance(ring.front(), ring.back()), 0.01f);
}

} // namespace QvTest
