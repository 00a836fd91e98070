// Converting a layer to shapes traces its picture: a square in one corner becomes one polygon
// shape layer over that square, added above the layer and undone with one step.
#include "DrawFixture.h"

#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/GroupParam.h"
#include "model/params/PList.h"
#include "ops/OPManager.h"
#include "ops/OPNodeConvert.h"
#include "props/shapes/DataShape.h"

namespace QvTest {

using Quorvel::Ops::EConvertType;
using Quorvel::Ops::OPManager;
using Quorvel::Ops::OPNodeConvert;

class LayerConvertTest : public DrawTest {};

TEST_F(LayerConvertTest, PathTracesTheLayerIntoShapeLayers) {
    auto square = Fill(root, glm::vec4(1.0f), "Square");
    Place(*square, {0.25f, 0.75f}, {0.5f, 0.5f}); // the quarter of the canvas at x 0..0.5, y 0.5..1
    Prepare();
    root->Draw(1.0f, false);

    auto& ops = OPManager::Main();
    ops.Enqueue(std::make_shared<OPNodeConvert>(square, EConvertType::Path));
    ops.RunAll();
    ASSERT_EQ(root->Children().size(), 2u) << "the conversion was cancelled";
    auto shape = std::dynamic_pointer_cast<Quorvel::Logic::NodeShape>(root->Children()[1]);
    ASSERT_TRUE(shape);
    EXPECT_EQ(root->Children()[0], square);
    auto prop = shape->GetProp<Quorvel::Data::DataShape>();
    ASSERT_TRUE(prop);
    auto list = prop->Get<Quorvel::Data::PList>("_shape_poly_points");
    ASSERT_TRUE(list);
    ASSERT_GE(list->List.size(), 4u);
    glm::vec2 lo(1.0f), hi(0.0f);
    for (const auto& p : list->List) {
        auto v = std::dynamic_pointer_cast<Quorvel::Data::PVector2>(p);
        ASSERT_TRUE(v);
        lo = glm::min(lo, v->OriVec2());
        hi = glm::max(hi, v->OriVec2());
    }
    const float px = 2.0f / kW; // two pixels of slack for the tracer's corners
    EXPECT_NEAR(lo.x, 0.0f, px);
    EXPECT_NEAR(hi.x, 0.5f, px);
    EXPECT_NEAR(lo.y, 0.5f, 2.0f / kH);
    EXPECT_NEAR(hi.y, 1.0f, 2.0f / kH);

    // Drawn, the shape covers the square's corner and not the opposite one.
    Prepare();
    root->Draw(1.0f, false);
    ASSERT_TRUE(shape->RT);
    const auto picture = shape->RT->ReadRGBA8();
    auto alpha = [&](float u, float v) { return QvTest::PixelAt(picture, kW, int(u * kW), int(v * kH))[3]; };
    EXPECT_GT(alpha(0.25f, 0.75f), 128);
    EXPECT_EQ(alpha(0.75f, 0.25f), 0);

    ops.Undo();
    ops.RunAll();
    EXPECT_EQ(root->Children().size(), 1u);
    ops.ClearUndoStack();
    ops.ClearRedoStack();
}

} // namespace QvTest
