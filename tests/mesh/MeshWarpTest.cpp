// The mesh warp: the default grid, a moved control point bending only the cells around it (on
// the vertices and on screen), quality changes keeping the grid, and a row change undone in one
// step with the grid's edits and keys.
#include "draw/DrawFixture.h"

#include "engine/gpu/Texture.h"
#include "engine/ui/PngFile.h"
#include "media/QVAssetImage.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/params/PFloat.h"
#include "model/params/PGrid.h"
#include "ops/DataUpdater.h"
#include "ops/OPManager.h"
#include "props/mesh/DataMeshWarp.h"
#include "props/mesh/ViewMesh.h"

using Quorvel::Data::DataMeshWarp;
using Quorvel::Data::PFloat;
using Quorvel::Data::PVector2;

namespace {
PVector2* Point(DataMeshWarp& w, size_t k) { return dynamic_cast<PVector2*>(w.Grid()->P0s->List.at(k).get()); }

// The regular grid's position of dense vertex `i` for n x m quads.
glm::vec2 Regular(size_t i, int n, int m) { return {float(i % (n + 1)) / n, float(i / (n + 1)) / m}; }
} // namespace

TEST(DataMeshWarp, DefaultGridWarpsToTheLayerUnchanged) {
    DataMeshWarp w(nullptr);
    w.Reset(true);
    EXPECT_EQ(w.Grid()->P0s->Count(), 36u);
    EXPECT_EQ(w.Grid()->PXs->Count(), 36u);
    ASSERT_TRUE(w.Vertices);
    EXPECT_EQ(w.Vertices->size(), 441u);
    EXPECT_EQ(w.Indices.size(), 800u * 3);
    EXPECT_FALSE(w.Colors);
    EXPECT_EQ(w.Space(), Quorvel::Data::DataMesh::ESpace::Canvas);
    w.WarpVertices(*w.Vertices);
    for (size_t i = 0; i < w.Vertices->size(); ++i) {
        const glm::vec2 r = Regular(i, 20, 20);
        EXPECT_NEAR((*w.Vertices)[i].x, r.x, 1e-4) << i;
        EXPECT_NEAR((*w.Vertices)[i].y, r.y, 1e-4) << i;
        EXPECT_EQ(w.UVs[i], r);
    }
}

TEST(DataMeshWarp, AMovedControlPointBendsOnlyTheCellsAroundIt) {
    DataMeshWarp w(nullptr);
    w.Reset(true);
    // Control point (row 2, column 3) of the 6 x 6 lattice, moved up and to the right.
    Point(w, 2 * 6 + 3)->Set(glm::vec2(0.64f, 0.43f), false);
    w.WarpVertices(*w.Vertices);
    const auto& v = *w.Vertices;
    const int Q = 4;
    for (size_t i = 0; i < v.size(); ++i) {
        const int col = int(i % 21), row = int(i / 21);
        const glm::vec2 r = Regular(i, 20, 20);
        // Cells with columns 2..3 and rows 1..2 touch the point; every other vertex stays.
        const bool near = col >= 2 * Q && col <= 4 * Q && row >= 1 * Q && row <= 3 * Q;
        const bool outerEdge = col == 2 * Q || col == 4 * Q || row == 1 * Q || row == 3 * Q;
        const float d = glm::distance(glm::vec2(v[i]), r);
        if (!near || outerEdge) EXPECT_LT(d, 1e-4) << "col " << col << " row " << row;
    }
    EXPECT_NEAR(v[size_t(2 * Q * 21 + 3 * Q)].x, 0.64f, 1e-5) << "the lattice vertex follows its point";
    EXPECT_NEAR(v[size_t(2 * Q * 21 + 3 * Q)].y, 0.43f, 1e-5);
    EXPECT_GT(glm::distance(glm::vec2(v[size_t(9 * 21 + 13)]), Regular(9 * 21 + 13, 20, 20)), 0.005f);
}

TEST(DataMeshWarp, QualityRebuildsTheMeshAndKeepsTheGrid) {
    DataMeshWarp w(nullptr);
    w.Reset(true);
    Point(w, 7)->Set(glm::vec2(0.3f, 0.25f), false);
    w.Get<PFloat>("_quality")->Set(6.0f, false, false);
    EXPECT_EQ(w.Vertices->size(), 31u * 31u);
    EXPECT_EQ(Point(w, 7)->EvalVec2(), glm::vec2(0.3f, 0.25f));
    w.Get<PFloat>("_rows")->Set(7.0f, false, false);
    EXPECT_EQ(w.Grid()->P0s->Count(), 8u * 6u) << "a new row count resets the grid";
    EXPECT_EQ(Point(w, 7)->EvalVec2(), glm::vec2(1.0f / 5, 1.0f / 7));
}

TEST(DataMeshWarp, AddingThePropBackKeepsItsGrid) {
    DataMeshWarp w(nullptr);
    w.OnAddedOrRemoved(true); // first added: the regular grid
    ASSERT_EQ(w.Grid()->P0s->Count(), 36u);
    Point(w, 8)->Set(glm::vec2(0.1f, 0.9f), false);
    w.OnAddedOrRemoved(false);
    w.OnAddedOrRemoved(true); // undo of a removal
    EXPECT_EQ(Point(w, 8)->EvalVec2(), glm::vec2(0.1f, 0.9f));
    EXPECT_EQ(w.Vertices->size(), 441u);
}

TEST(DataMeshWarp, UndoingARowChangeBringsTheGridEditsAndKeysBack) {
    auto root = QvTest::ProjectTree::Open();
    auto layer = QvTest::Node::New<QvTest::NodeFill>(QvTest::NodeFill::kSolidColor, Quorvel::Data::Color{1, 1, 1, 1});
    root->AddChild(layer);
    auto w = std::make_shared<DataMeshWarp>(layer.get());
    layer->Props->push_back(w);
    w->Reset(true);
    Point(*w, 14)->Set(glm::vec2(0.5f, 0.5f), false);
    Point(*w, 14)->X()->ForceAddKeyFrame(1.0f);
    Quorvel::Ops::OPManager ops;
    Quorvel::Ops::DataUpdater updater(ops);
    auto rows = w->GetParam("_rows");
    updater.UpdateParamImmediately(rows, [&] { w->Get<PFloat>("_rows")->Set(9.0f, false, false); });
    ASSERT_TRUE(ops.RunAll());
    EXPECT_EQ(w->Grid()->P0s->Count(), 10u * 6u);
    ops.Undo();
    ASSERT_TRUE(ops.RunAll());
    EXPECT_EQ(w->Rows(), 5);
    ASSERT_EQ(w->Grid()->P0s->Count(), 36u);
    EXPECT_EQ(Point(*w, 14)->EvalVec2(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(Point(*w, 14)->X()->KeyFrames.size(), 1u);
    EXPECT_EQ(w->Vertices->size(), 441u);
    ops.Redo();
    ASSERT_TRUE(ops.RunAll());
    EXPECT_EQ(w->Grid()->P0s->Count(), 60u);
    QvTest::ProjectTree::Close();
}

namespace {
// A 64 x 36 image whose red rises with x and green with y (rows bottom first).
std::shared_ptr<Engine::Texture2D> Ramp() {
    auto tex = Engine::Texture2D::Create(QvTest::kW, QvTest::kH, Engine::TextureFormat::RGBA8);
    auto& px = tex->RawData();
    for (int y = 0; y < QvTest::kH; ++y)
        for (int x = 0; x < QvTest::kW; ++x) {
            std::uint8_t* p = &px[(size_t(y) * QvTest::kW + x) * 4];
            p[0] = std::uint8_t(x * 4);
            p[1] = std::uint8_t(y * 7);
            p[2] = 0;
            p[3] = 255;
        }
    tex->Apply();
    return tex;
}
} // namespace

using namespace QvTest;

TEST_F(DrawTest, AWarpedImageMovesWhereItsControlPointMovedAndNowhereElse) {
    auto asset = std::make_shared<Quorvel::Native::QVAssetImage>();
    asset->Texture = Ramp();
    asset->Width = kW;
    asset->Height = kH;
    auto img = Node::New<Quorvel::Logic::NodeMediaImage>(asset);
    img->Name = "Ramp";
    root->AddChild(img);
    Prepare();
    root->Draw(1.0f, false);
    const auto plain = Output();
    auto w = std::make_shared<DataMeshWarp>(img.get());
    img->Props->push_back(w);
    w->OnAddedOrRemoved(true);
    root->Draw(1.0f, false);
    const auto untouched = Output();
    // Control point (row 2, column 2) pulled to the left: the picture there shifts left.
    Point(*w, 2 * 6 + 2)->Set(glm::vec2(0.3f, 0.4f), false);
    root->Draw(1.0f, false);
    const auto warped = Output();
    Engine::UI::WritePngFile(testing::TempDir() + "mesh_warp.png", kW, kH, warped);
    int far = 0, farDiff = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto a = QvTest::PixelAt(untouched, kW, x, y), p = QvTest::PixelAt(plain, kW, x, y);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], p[c], 12) << x << "," << y << " untouched warp";
            // Outside the four cells around the point (x in 12..38, y in 7..29) nothing moves.
            if (x < 11 || x > 39 || y < 6 || y > 30) {
                ++far;
                const auto b = QvTest::PixelAt(warped, kW, x, y);
                if (std::abs(b[0] - a[0]) > 12 || std::abs(b[1] - a[1]) > 12) ++farDiff;
            }
        }
    EXPECT_GT(far, 1000);
    EXPECT_EQ(farDiff, 0);
    // At the point's new place the picture shows what lay at its old place (x = 0.4 of the width).
    const auto moved = QvTest::PixelAt(warped, kW, int(0.3f * kW), int(0.4f * kH));
    EXPECT_NEAR(moved[0], int(0.4f * kW) * 4, 14);
    EXPECT_GT(moved[3], 200);
}
