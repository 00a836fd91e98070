// The mesh warp bends a shape layer's own outline, of either generation: the shape pass draws
// first and the warp bends what it drew, as it bends an image layer's picture.
#include "MeshWarpPicture.h"

#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PGrid.h"
#include "model/params/PList.h"
#include "model/params/GroupParam.h"
#include "props/mesh/DataMeshWarp.h"

#include <functional>

namespace QvTest {

using Quorvel::Data::DataMeshWarp;
using Quorvel::UI::UIMeshWarp;

class MeshWarpShape : public MeshWarpPicture {
protected:
    // The grid point under `from` dragged to `to`, where the picture differs (the shape on one
    // side, the clear layer on the other), carries the picture under it there; undo puts it back.
    void DragCarriesThePicture(glm::vec2 from, glm::vec2 to, const std::string& shotName) {
        const float under = BrightnessAt(from), there = BrightnessAt(to);
        ASSERT_GT(std::abs(under - there), 150.0f) << "the shape's edge lies between the two points";
        EXPECT_TRUE(ui->SavePng(Shot(shotName + "-before.png")));

        ui->Drag(from, to, 12);
        RunOps();
        ui->Step(4);
        EXPECT_EQ(UndoCount(), 1u);
        EXPECT_NEAR(BrightnessAt(to), under, 60.0f) << "the picture followed the point";
        EXPECT_TRUE(ui->SavePng(Shot(shotName + "-dragged.png")));

        Undo();
        ui->Step(4);
        EXPECT_NEAR(BrightnessAt(to), there, 60.0f) << "undone, the shape is back";
        EXPECT_NEAR(BrightnessAt(from), under, 60.0f);
    }

    // The grid's middle point, on the white middle of `layer`'s shape, dragged out past its edge
    // along `dir` (screen pixels, y down).
    void MiddlePointCarriesTheShape(const NodePtr& layer, const std::string& shotName,
                                    glm::vec2 dir = glm::vec2(1, 0)) {
        UIMeshWarp* tool = StartWarp(layer);
        ASSERT_NE(tool, nullptr);
        const glm::vec2 centre = tool->Handlers()[4]->Position();
        ASSERT_GT(BrightnessAt(centre), 200.0f) << "the shape is white at the layer's centre";
        float radius = 0;
        dir = glm::normalize(dir);
        while (radius < 400 && BrightnessAt(centre + radius * dir) > 100) radius += 2;
        ASSERT_LT(radius, 400.0f);
        DragCarriesThePicture(centre, centre + (radius + 30.0f) * dir, shotName);
    }
};

using Quorvel::Logic::NodeShape;
using Quorvel::Logic::NodeShape2;

// A new shape layer's outline (the first generation's diamond, the second's disc) leaves dark room
// beside it: its centre goes out there.
TEST_F(MeshWarpShape, DraggingTheMiddlePointMovesAShapeLayersPixels) {
    MiddlePointCarriesTheShape(Node::New<NodeShape>(NodeShape::EType::Polygon), "mesh-warp-shape");
}

// The second generation's shape pass draws through its own camera; the warp after it must bend the
// picture where the grid point went, not mirrored through the layer's centre: the drag goes up and
// to the right, so a flip of either axis shows.
TEST_F(MeshWarpShape, DraggingTheMiddlePointMovesASecondGenerationShapesPixels) {
    auto layer = Node::New<NodeShape2>(NodeShape::EType::Dummy);
    // The new disc fills the layer's height: a smaller one leaves room inside the picture.
    layer->Props->front()->GetParam("_radius")->Set(0.15f, false);
    MiddlePointCarriesTheShape(layer, "mesh-warp-shape2", glm::vec2(1, -1));
}

// The prop resets the tool's grid two frames after it is added; the handles taken again from the
// pool then stand for other points, and each must move onto its own point at once: a corner
// dragged right after adding the warp moves that corner, not the opposite one.
TEST_F(MeshWarpShape, AfterTheWarpIsAddedEachHandleSitsOnItsOwnPointAndMovesIt) {
    auto layer = Node::New<NodeShape2>(NodeShape::EType::Dummy);
    UIMeshWarp* tool = StartWarp(layer);
    ASSERT_NE(tool, nullptr);
    auto* grid = tool->Grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(tool->Handlers().size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        auto point = std::dynamic_pointer_cast<Quorvel::Data::PVector2>(grid->P0s->List[i]);
        ASSERT_NE(point, nullptr);
        EXPECT_LT(glm::distance(tool->Handlers()[i]->Position(), tool->ToCanvas(point->EvalVec2())), 0.5f) << i;
    }
    auto value = [&](size_t i) {
        return std::dynamic_pointer_cast<Quorvel::Data::PVector2>(grid->P0s->List[i])->EvalVec2();
    };
    const glm::vec2 corner = tool->ToCanvas(glm::vec2(1.0f)); // the top-right point, index 8
    ui->Drag(corner, glm::mix(corner, tool->ToCanvas(glm::vec2(0.5f)), 0.5f), 10);
    RunOps();
    ui->Step(2);
    EXPECT_LT(value(8).x, 0.9f) << "the dragged corner moved in";
    EXPECT_LT(value(8).y, 0.9f);
    EXPECT_EQ(value(0), glm::vec2(0.0f)) << "the opposite corner stays";
    EXPECT_TRUE(ui->SavePng(Shot("mesh-warp-shape2-corner.png")));
}

} // namespace QvTest
