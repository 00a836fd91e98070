// The mesh warp bends a shape layer's own outline: the shape pass draws first and the warp bends
// what it drew, as it bends an image layer's picture.
#include "MeshWarpPicture.h"

#include "model/nodes/draw/NodeShapeKinds.h"
#include "props/mesh/DataMeshWarp.h"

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
};

using Quorvel::Logic::NodeShape;

// The diamond of a new shape layer leaves dark room beside it: its centre goes out there.
TEST_F(MeshWarpShape, DraggingTheMiddlePointMovesAShapeLayersPixels) {
    UIMeshWarp* tool = StartWarp(Node::New<NodeShape>(NodeShape::EType::Polygon));
    ASSERT_NE(tool, nullptr);
    const glm::vec2 centre = tool->Handlers()[4]->Position();
    ASSERT_GT(BrightnessAt(centre), 200.0f) << "the shape is white at the layer's centre";
    float radius = 0;
    while (radius < 400 && BrightnessAt(centre + glm::vec2(radius, 0)) > 100) radius += 2;
    ASSERT_LT(radius, 400.0f);
    DragCarriesThePicture(centre, centre + glm::vec2(radius + 30.0f, 0), "mesh-warp-shape");
}

} // namespace QvTest
