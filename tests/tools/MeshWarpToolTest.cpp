// The mesh-warp grid in the running editor: a handle per grid point, two cell curves per cell
// and straight outer edges, tangent handles mirrored through their point, the selection kept on
// the points, the fine mesh lines, and each drag one undo step.
#include "MeshWarpPicture.h"

#include "engine/gpu/Texture.h"
#include "media/QVAssetImage.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/params/PGrid.h"
#include "model/params/PList.h"
#include "props/mesh/DataMeshWarp.h"
#include "engine/ui/UiLineRenderer.h"
#include "ui/tools/UIMeshWarp.h"

namespace QvTest {

using Quorvel::Data::DataMeshWarp;
using Quorvel::Data::PVector2;
using Quorvel::UI::UIMeshWarp;

class MeshWarpTool : public ToolTest {
protected:
    void Start(int cols, int rows) {
        warp = std::make_shared<DataMeshWarp>(nullptr);
        layer = AddLayer(warp);
        warp->GetParam("_cols")->Set(static_cast<float>(cols), false);
        warp->GetParam("_rows")->Set(static_cast<float>(rows), false);
        ASSERT_NE(OpenRow(layer), nullptr);
        ASSERT_TRUE(Tool()->IsOn());
    }
    static UIMeshWarp* Tool() { return View()->MeshWarp; }
    std::shared_ptr<PVector2> Grid(const std::shared_ptr<Quorvel::Data::PList>& l, size_t i) const {
        return std::dynamic_pointer_cast<PVector2>(l->List[i]);
    }
    glm::vec2 Screen(glm::vec2 v) const { return Quorvel::UI::ToolSpace::ToScreen(layer->Transform().get(), v); }

    NodePtr layer;
    std::shared_ptr<DataMeshWarp> warp;
};

TEST_F(MeshWarpTool, TwoByTwoGridShowsNineHandlesEightCurvesAndFourStraightEdges) {
    Start(2, 2);
    EXPECT_EQ(Tool()->Handlers().size(), 9u);
    EXPECT_EQ(Tool()->BezierLines().size(), 8u);
    ASSERT_EQ(Tool()->EdgeLines().size(), 4u);
    // The handle of point 4 (the middle) sits at the layer's centre.
    EXPECT_LT(glm::distance(Tool()->Handlers()[4]->Position(), Screen({0.5f, 0.5f})), 0.5f);
    // The top edges run along y = 1, the right ones along x = 1, each straight.
    const auto top = Tool()->EdgeLines()[0].Points();
    EXPECT_LT(glm::distance(top.front(), Screen({0.0f, 1.0f})), 0.5f);
    EXPECT_LT(glm::distance(top.back(), Screen({0.5f, 1.0f})), 0.5f);
    EXPECT_NEAR(top[10].y, top.front().y, 0.01f);
    const auto right = Tool()->EdgeLines()[2].Points();
    EXPECT_LT(glm::distance(right.front(), Screen({1.0f, 0.0f})), 0.5f);
    EXPECT_LT(glm::distance(right.back(), Screen({1.0f, 0.5f})), 0.5f);
    // Cell 0's curves: its bottom edge, then its left edge, 21 points each.
    const auto bottom = Tool()->BezierLines()[0].Points();
    ASSERT_EQ(bottom.size(), 21u);
    EXPECT_LT(glm::distance(bottom.back(), Screen({0.5f, 0.0f})), 0.5f);
    EXPECT_LT(glm::distance(Tool()->BezierLines()[1].Points().back(), Screen({0.0f, 0.5f})), 0.5f);
}

TEST_F(MeshWarpTool, DraggingAPointIsOneUndoStepAndTheCurvesFollow) {
    Start(2, 2);
    auto grid = warp->Grid();
    ui->Tap(Tool()->Handlers()[4]->Position()); // selected first: the selection is not an edit
    ui->Advance(0.6);
    const std::string before = SavedText();
    const glm::vec2 from = Tool()->Handlers()[4]->Position(), to = Screen({0.6f, 0.4f});
    ui->Drag(from, to, 10);
    RunOps();
    EXPECT_NEAR(grid->P0s->List.size(), 9u, 0);
    EXPECT_NEAR(Grid(grid->P0s, 4)->EvalVec2().x, 0.6f, 0.002f);
    EXPECT_NEAR(Grid(grid->P0s, 4)->EvalVec2().y, 0.4f, 0.002f);
    // Cell 1's left edge ends at the moved point... and cell 0's bottom edge does not move.
    EXPECT_LT(glm::distance(Tool()->BezierLines()[3].Points().front(), Screen({0.5f, 0.0f})), 0.5f);
    EXPECT_LT(glm::distance(Tool()->BezierLines()[3].Points().back(), to), 0.6f);
    EXPECT_EQ(UndoCount(), 1u);
    Undo();
    ExpectSavedText(before);
}

TEST_F(MeshWarpTool, TangentHandleSetsItsTangentAndTheMirrorFollows) {
    Start(2, 2);
    auto grid = warp->Grid();
    ui->Tap(Tool()->Handlers()[4]->Position());
    auto* handle = Tool()->Handlers()[4];
    ASSERT_TRUE(handle->Selected());
    ASSERT_TRUE(handle->CPs[0]->Owner()->ActiveSelf()) << "a selected point shows its tangents";
    const glm::vec2 p = Grid(grid->P0s, 4)->EvalVec2();
    ui->Drag(handle->CPs[0]->Position(), Screen(p + glm::vec2(0.05f, 0.0f)), 10);
    RunOps();
    EXPECT_NEAR(Grid(grid->PXs, 4)->EvalVec2().x, 0.05f, 0.001f);
    EXPECT_NEAR(Grid(grid->PXs, 4)->EvalVec2().y, 0.0f, 0.001f);
    EXPECT_LT(glm::distance(handle->CPs[1]->Position(), Screen(p - glm::vec2(0.05f, 0.0f))), 0.6f);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(MeshWarpTool, SelectionLastsAcrossSwitchingAndARepeatTapChangesNothing) {
    Start(2, 2);
    ui->Tap(Tool()->Handlers()[2]->Position());
    ASSERT_TRUE(Tool()->Handlers()[2]->Selected());
    Tool()->Deactivate();
    EXPECT_FALSE(Tool()->IsOn());
    RowOf(warp)->DoEnter();
    ASSERT_TRUE(Tool()->IsOn());
    EXPECT_TRUE(Tool()->Handlers()[2]->Selected());
    EXPECT_TRUE(Tool()->Handlers()[2]->CPs[2]->Owner()->ActiveSelf());
    ui->Tap(Tool()->Handlers()[2]->Position());
    ui->Tap(Tool()->Handlers()[2]->Position());
    EXPECT_TRUE(Tool()->Handlers()[2]->Selected());
    ui->Tap(Tool()->Handlers()[5]->Position());
    EXPECT_TRUE(Tool()->Handlers()[5]->Selected());
    EXPECT_FALSE(Tool()->Handlers()[2]->Selected()) << "a tap on another point selects it alone";
}

TEST_F(MeshWarpTool, FineMeshLinesAreClearOnTheCellBoundaries) {
    Start(2, 2);
    warp->GetParam("_quality")->Set(3.0f, false);
    warp->GetParam("_show_mesh")->Set(1.0f, false);
    ui->Step(2);
    ASSERT_EQ(Tool()->RowLines().size(), 7u);
    ASSERT_EQ(Tool()->ColumnLines().size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const float alpha = Tool()->RowLines()[i].Renderer()->color.a;
        EXPECT_EQ(alpha, i % 3 == 0 ? 0.0f : 1.0f);
    }
    EXPECT_EQ(Tool()->BezierLines().size(), 8u) << "the cells are drawn with the mesh too";
}

// A picture of a white disc in the middle of black, as large as the project.
static std::shared_ptr<Quorvel::Native::QVAssetImage> DiscPicture() {
    constexpr int w = 320, h = 180;
    auto tex = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    auto& px = tex->RawData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in = glm::distance(glm::vec2(x, y), glm::vec2(w / 2, h / 2)) < 30.0f;
            std::uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = in ? 255 : 0;
            p[3] = 255;
        }
    tex->Apply();
    auto asset = std::make_shared<Quorvel::Native::QVAssetImage>();
    asset->Texture = tex;
    asset->Width = w;
    asset->Height = h;
    return asset;
}

// The warp reaches the picture: the grid's middle point dragged past the edge of a centred disc
// carries the disc's centre there, on the preview the user sees; undo puts it back.
TEST_F(MeshWarpPicture, DraggingTheMiddlePointMovesTheLayersPixels) {
    NodePtr disc = Node::New<Quorvel::Logic::NodeMediaImage>(DiscPicture());
    disc->Name = "Disc";
    UIMeshWarp* tool = StartWarp(disc);
    ASSERT_NE(tool, nullptr);
    const glm::vec2 centre = tool->Handlers()[4]->Position();
    ASSERT_GT(BrightnessAt(centre), 200.0f) << "the disc is white at the layer's centre";
    // Out along the row to the first dark pixel: the disc's edge, then a little beyond.
    float radius = 0;
    while (radius < 400 && BrightnessAt(centre + glm::vec2(radius, 0)) > 100) radius += 2;
    ASSERT_LT(radius, 400.0f);
    const glm::vec2 to = centre + glm::vec2(radius + 30.0f, 0);
    ASSERT_LT(BrightnessAt(to), 60.0f) << "beside the disc, before the warp";
    EXPECT_TRUE(ui->SavePng(Shot("mesh-warp-before.png")));

    ui->Drag(centre, to, 12);
    RunOps();
    ui->Step(4);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_GT(BrightnessAt(to), 200.0f) << "the disc's centre followed the point";
    EXPECT_GT(BrightnessAt(centre + glm::vec2(radius * 0.5f, 0)), 200.0f) << "the stretched half lies between";
    EXPECT_TRUE(ui->SavePng(Shot("mesh-warp-dragged.png")));

    Undo();
    ui->Step(4);
    EXPECT_LT(BrightnessAt(to), 60.0f) << "undone, the disc is back";
    EXPECT_GT(BrightnessAt(centre), 200.0f);
}

} // namespace QvTest
