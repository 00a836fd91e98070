// Puppet pins on the as-rigid-as-possible solver, and the polygon deform: pinned vertices follow
// their pins, the rest keeps its shape, a lone pin poses nothing, pins never share a vertex.
#include "draw/DrawFixture.h"

#include "engine/gpu/Texture.h"
#include "engine/ui/PngFile.h"
#include "media/QVAssetImage.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/params/PBool.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/mesh/DataPolygonDeform.h"
#include "props/mesh/DataPuppet.h"
#include "props/mesh/QVARAP.h"

#include <gtest/gtest.h>

#include <glm/gtx/rotate_vector.hpp>

#include <cmath>

using Quorvel::Data::DataPolygonDeform;
using Quorvel::Data::DataPuppet;

namespace {
// Fills the raw bytes alone and does not call Apply. Mesh generation works from those bytes, while
// the tests below that draw the picture call Apply on it themselves.
std::shared_ptr<Engine::Texture2D> Opaque(int w, int h) {
    auto tex = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    std::fill(tex->RawData().begin(), tex->RawData().end(), std::uint8_t(255));
    return tex;
}

float EdgeLength(const std::vector<glm::vec3>& v, int a, int b) { return glm::distance(v[size_t(a)], v[size_t(b)]); }

// k is the offset of the triangle's first corner in the index list, not the triangle's number, so
// callers step it by 3. The z of each corner is dropped. Corners (0,0), (1,0), (0,1) give 0.5, and
// swapping the last two gives -0.5, so a change of sign means the triangle has turned over.
float SignedArea(const std::vector<glm::vec3>& v, const std::vector<std::int32_t>& t, size_t k) {
    const glm::vec2 a(v[size_t(t[k])]), b(v[size_t(t[k + 1])]), c(v[size_t(t[k + 2])]);
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// A puppet over a plane mesh of a 64 x 36 layer, pins at the left and right middle.
struct Puppet {
    DataPuppet p{nullptr};
    std::shared_ptr<Quorvel::Data::PVector2> left, right;
    Puppet() {
        // The mesh has to exist before the pins are added, because their places are read from its
        // rest vertices.
        p.GenerateMeshFrom(*Opaque(64, 36));
        // Pins right on vertices (row 10, columns 3 and 31 of the 35 x 20 plane), so that the
        // pinned vertices move exactly as their pins do.
        left = p.AddPin(glm::vec2(p.OriVertices.at(10 * 35 + 3)));
        // The rows lie one after another, so the two pins take indices 353 and 381. Columns 3 and
        // 31 are mirror images about the middle column 17. at() throws if the mesh ever comes out
        // with fewer vertices.
        right = p.AddPin(glm::vec2(p.OriVertices.at(10 * 35 + 31)));
        // Compiled once both pins are in, so that CompiledPins has an entry for each; the tests
        // index it in the order the pins were added.
        p.Compilation();
    }
};
} // namespace

TEST(DataPuppet, PinnedVerticesFollowTheirPinsAndARigidMoveKeepsTheShape) {
    Puppet pu;
    ASSERT_EQ(pu.p.CompiledPins().size(), 2u);
    const auto rest = pu.p.OriVertices;
    // Both pins turned 25 degrees about the centre and shifted: the whole mesh follows rigidly.
    const float a = glm::radians(25.0f);
    const glm::vec2 c(0.5f), shift(0.05f, -0.03f);
    // Turns q about c, then shifts it: the centre (0.5, 0.5) itself lands on (0.55, 0.47). The
    // same function moves the pins and predicts the vertices, so both have to be in one space.
    auto move = [&](glm::vec2 q) { return c + glm::rotate(q - c, a) + shift; };
    // The target is worked out from the pin's rest position, which Set leaves as the reference for
    // the pose.
    pu.left->Set(move(pu.left->OriVec2()), false);
    pu.right->Set(move(pu.right->OriVec2()), false);
    pu.p.DeformMesh(false);
    const auto& v = *pu.p.Vertices;
    for (int i = 0; i < 2; ++i) {
        // CompiledPins gives the index of the mesh vertex that stands for pin i, so the pin's
        // target can be compared with that vertex directly.
        const int k = pu.p.CompiledPins()[size_t(i)];
        const glm::vec2 target = move(glm::vec2(rest[size_t(k)]));
        EXPECT_NEAR(v[size_t(k)].x, target.x, 2e-3);
        EXPECT_NEAR(v[size_t(k)].y, target.y, 2e-3);
    }
    // A rigid move keeps the distance between the pins, so turning and shifting the whole mesh
    // meets both pins without stretching any edge. That gives every free vertex one exact target.
    // The tolerance is wider here than for the pinned vertices above.
    for (size_t i = 0; i < v.size(); ++i) {
        const glm::vec2 expect = move(glm::vec2(rest[i]));
        EXPECT_NEAR(v[i].x, expect.x, 5e-3) << i;
        EXPECT_NEAR(v[i].y, expect.y, 5e-3) << i;
    }
}

TEST(DataPuppet, ABentPoseKeepsTrianglesUnflippedAndNearTheirSize) {
    Puppet pu;
    // Raising one pin alone lengthens the distance between the two, so no rigid move can satisfy
    // both and the mesh has to bend.
    pu.right->Set(pu.right->OriVec2() + glm::vec2(0.0f, 0.25f), false);
    pu.p.DeformMesh(false);
    const auto& v = *pu.p.Vertices;
    // Entry 1 is the right pin, since it was added second.
    const int k = pu.p.CompiledPins()[1];
    EXPECT_NEAR(v[size_t(k)].y, pu.p.OriVertices[size_t(k)].y + 0.25f, 3e-3) << "the pinned vertex follows its pin";
    // Written as t + 2 < size rather than t < size - 2, which would wrap round to a huge number
    // for an empty index list.
    for (size_t t = 0; t + 2 < pu.p.Indices.size(); t += 3) {
        const float before = SignedArea(pu.p.OriVertices, pu.p.Indices, t), after = SignedArea(v, pu.p.Indices, t);
        // The product is positive when both areas have the same sign, whichever way the mesh is
        // wound: -0.5 and -0.4 pass, -0.5 and 0.1 fail. A triangle squashed to zero area fails
        // too, and passing means the division below never has a zero divisor.
        ASSERT_GT(after * before, 0.0f) << "triangle " << t / 3 << " flipped";
        // Allows each triangle between 0.65 and 1.35 times its rest area.
        EXPECT_NEAR(after / before, 1.0f, 0.35f) << "triangle " << t / 3;
    }
    // Edges far from both pins keep their rest length closely.
    EXPECT_NEAR(EdgeLength(v, 0, 1) / EdgeLength(pu.p.OriVertices, 0, 1), 1.0f, 0.15f);
}

TEST(DataPuppet, ALonePinPosesNothingAndPinsNeverShareAVertex) {
    DataPuppet p(nullptr);
    p.GenerateMeshFrom(*Opaque(64, 36));
    auto pin = p.AddPin({0.5f, 0.5f});
    p.Compilation();
    pin->Set(glm::vec2(0.8f, 0.8f), false);
    // The pin does count as moved, so the unchanged mesh below is not down to the move going
    // unnoticed.
    EXPECT_TRUE(p.IsPinMoved());
    p.DeformMesh(false);
    // Compared exactly, without a tolerance: with one pin the vertices are the rest vertices, not
    // a solution close to them.
    EXPECT_EQ(*p.Vertices, p.OriVertices);
    // Asks for the same spot as the first pin's rest position, so both pins would want the same
    // vertex; the second has to be given another.
    p.AddPin({0.5f, 0.5f});
    p.Compilation();
    ASSERT_EQ(p.CompiledPins().size(), 2u);
    EXPECT_NE(p.CompiledPins()[0], p.CompiledPins()[1]);
    EXPECT_EQ(p.PickPinAt({0.5f, 0.5f}, true).size(), 1u);
    p.ResetParameters();
    EXPECT_EQ(p.Pins()->Count(), 0u);
    // The reset takes the compiled solver away together with the pins, so no solver is left that
    // was set up for pins that are gone.
    EXPECT_FALSE(p.HasSolver());
}

TEST(QVARAP, AVertexInNoTriangleStaysAtRestAndADisposedSolverChangesNothing) {
    Quorvel::Native::QVARAP arap(1000.0f);
    // The index list {0, 1, 2} leaves out the last vertex at (5, 5), so no edge ties it to the
    // others.
    const std::vector<glm::vec3> rest = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 0}};
    arap.Registration(rest, {0, 1, 2});
    // Vertices 0 and 1 are the pinned ones, and Solve is given the same list. They stay at their
    // rest positions, so the solution for vertex 2 is its rest position as well.
    arap.Compilation({0, 1});
    auto v = rest;
    // Starts the loose vertex away from its rest place. The loop below expects it back at (5, 5),
    // so staying at rest means returning to the registered position, not keeping whatever was
    // passed in.
    v[3] = glm::vec3(7, 7, 0);
    arap.Solve(v, {0, 1, 2}, {0, 1}, 0.3f);
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].x, rest[i].x, 1e-3) << i;
        EXPECT_NEAR(v[i].y, rest[i].y, 1e-3) << i;
    }
    arap.Dispose();
    auto w = v;
    // A working solver would pull vertex 2 back towards (0, 1). Finding it still at (3, 3, 3)
    // shows that Solve after Dispose leaves its input alone.
    w[2] = glm::vec3(3, 3, 3);
    arap.Solve(w, {0, 1, 2}, {0, 1}, 0.3f);
    EXPECT_EQ(w[2], glm::vec3(3, 3, 3));
}

TEST(DataPolygonDeform, ATriangleBuildsOneTriangleAndItsPointsMoveTheVertices) {
    DataPolygonDeform d(nullptr);
    auto path = d.Get<Quorvel::Data::PPath>("_shape_path");
    ASSERT_NE(path, nullptr);
    EXPECT_FALSE(d.IsBuilt());
    for (glm::vec2 p : {glm::vec2(-0.2f, -0.2f), glm::vec2(0.2f, -0.2f), glm::vec2(0.0f, 0.2f)})
        path->AddPoint(p, glm::vec2(0), glm::vec2(0), 0);
    path->Closed->Set(1, false); // closing builds
    ASSERT_TRUE(d.IsBuilt());
    ASSERT_EQ(d.OriPoints.size(), 3u);
    EXPECT_EQ(d.Indices.size(), 3u);
    // A copy, so that the comparison after the deform is with the coordinates as they were built.
    const auto uvs = d.UVs;
    // Moves the third corner from (0, 0.2) to (0.1, 0.3). OriPoints keeps the shape from the time
    // of building, which is what the checks below measure against.
    dynamic_cast<Quorvel::Data::PVector2*>(path->P0s->List[2].get())->Set(glm::vec2(0.1f, 0.3f), false);
    d.DeformMesh();
    EXPECT_NE((*d.Vertices)[2], glm::vec3(d.OriPoints[2], 0.0f)) << "vertex 2 follows path point 2";
    // Corner 0 was not moved, so it must match its rest point exactly: moving one point does not
    // drag the others.
    EXPECT_EQ(glm::vec2((*d.Vertices)[0]), d.OriPoints[0]);
    EXPECT_EQ(d.UVs, uvs) << "texture coordinates stay at the rest shape";
    path->Closed->Set(0, false); // opening stops the deform
    EXPECT_FALSE(d.IsBuilt());
}

using QvTest::DrawTest;
using QvTest::kH;
using QvTest::kW;

TEST_F(DrawTest, OnALayerNarrowerThanTheViewportPinnedVerticesStillFollowTheirPins) {
    auto asset = std::make_shared<Quorvel::Native::QVAssetImage>();
    asset->Texture = Opaque(36, 36);
    asset->Texture->Apply();
    asset->Width = 36;
    asset->Height = 36;
    auto img = QvTest::Node::New<Quorvel::Logic::NodeMediaImage>(asset);
    root->AddChild(img);
    Prepare();
    const glm::vec2 viewport = Quorvel::Logic::NodeServices::Get().ViewportSize();
    // A square picture fitted to the viewport's height would cover 9/16 = 0.5625 of its width. The
    // check makes sure the layer and viewport widths really differ, or the test would prove
    // nothing.
    ASSERT_LT(img->GetSize(false).x / viewport.x, 0.9f) << "the square image covers part of the 16:9 viewport";
    auto p = std::make_shared<DataPuppet>(img.get());
    img->Props->push_back(p);
    ASSERT_FALSE(p->OriVertices.empty());
    auto a = p->AddPin(glm::vec2(p->OriVertices.front()));
    auto b = p->AddPin(glm::vec2(p->OriVertices.back()));
    p->Compilation();
    const glm::vec2 d(0.1f, -0.05f); // both pins moved alike, in the layer's own space
    a->Set(a->OriVec2() + d, false);
    b->Set(b->OriVec2() + d, false);
    p->DeformMesh(false);
    // Samples every seventh vertex and compares offsets, not positions. If the pins' move were
    // scaled by the layer's share of the viewport, x would shift by about 0.056 instead of 0.1,
    // far outside the tolerance.
    for (size_t i = 0; i < p->Vertices->size(); i += 7) {
        EXPECT_NEAR((*p->Vertices)[i].x - p->OriVertices[i].x, d.x, 2e-3) << i;
        EXPECT_NEAR((*p->Vertices)[i].y - p->OriVertices[i].y, d.y, 2e-3) << i;
    }
}

TEST_F(DrawTest, ADeformPolygonShowsTheImageInsideItOnly) {
    auto asset = std::make_shared<Quorvel::Native::QVAssetImage>();
    asset->Texture = Opaque(kW, kH); // white
    asset->Texture->Apply();
    asset->Width = kW;
    asset->Height = kH;
    auto a = QvTest::Node::New<Quorvel::Logic::NodeMediaImage>(asset);
    root->AddChild(a);
    Prepare();
    auto d = std::make_shared<DataPolygonDeform>(a.get());
    a->Props->push_back(d);
    // Pushing onto Props does not tell the prop that it was added, so the test makes that call
    // itself.
    d->OnAddedOrRemoved(true);
    auto path = d->Get<Quorvel::Data::PPath>("_shape_path");
    for (glm::vec2 p :
         {glm::vec2(-0.25f, -0.3f), glm::vec2(0.25f, -0.3f), glm::vec2(0.25f, 0.3f), glm::vec2(-0.25f, 0.3f)})
        path->AddPoint(p, glm::vec2(0), glm::vec2(0), 0);
    path->Closed->Set(1, false);
    ASSERT_TRUE(d->IsBuilt());
    root->Draw(1.0f, false); // the first pass after building refreshes the view
    root->Draw(1.0f, false);
    const auto out = Output();
    // Kept for looking at by eye; the checks read the pixels in memory, not this file.
    Engine::UI::WritePngFile(testing::TempDir() + "polygon_deform.png", kW, kH, out);
    EXPECT_GT(QvTest::PixelAt(out, kW, kW / 2, kH / 2)[0], 200) << "inside the polygon";
    EXPECT_LT(QvTest::PixelAt(out, kW, 2, 2)[0], 20) << "outside it nothing is drawn";
    // Opening the path stops the deform: the whole layer shows again.
    path->Closed->Set(0, false);
    root->Draw(1.0f, false);
    EXPECT_GT(OutPixel(2, 2)[0], 200);
}

namespace {

// A picture whose first rows are red and the rest blue: which way up it shows is plain.
std::shared_ptr<Engine::Texture2D> RedOverBlue(int w, int h) {
    auto t = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    auto& px = t->RawData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Integer division: with an odd height the red part is the smaller one, so 5 rows give
            // 2 red and 3 blue.
            const bool first = y < h / 2;
            p[0] = first ? 255 : 0;
            p[1] = 0;
            p[2] = first ? 0 : 255;
            p[3] = 255;
        }
    t->Apply();
    return t;
}

} // namespace

// A puppet without pins leaves the picture as it was: the same way up, with its red half where
// it showed before the puppet was added.
TEST_F(DrawTest, APuppetWithoutPinsLeavesAnImageTheRightWayUp) {
    auto asset = std::make_shared<Quorvel::Native::QVAssetImage>();
    asset->Texture = RedOverBlue(kW, kH);
    asset->Width = kW;
    asset->Height = kH;
    auto img = QvTest::Node::New<Quorvel::Logic::NodeMediaImage>(asset);
    root->AddChild(img);
    Prepare();
    root->Draw(1.0f, false);
    // Sampled a quarter and three quarters of the way down, well clear of the line where the
    // colours meet.
    const auto top = OutPixel(kW / 2, kH / 4), bottom = OutPixel(kW / 2, 3 * kH / 4);
    // Asks only that the halves differ, not which one is on top, so the test does not depend on
    // the row order of the output. The checks at the end compare with what was recorded here.
    ASSERT_NE(top[0] > 128, bottom[0] > 128) << "the plain picture has a red and a blue half";
    auto p = std::make_shared<DataPuppet>(img.get());
    img->Props->push_back(p);
    p->OnAddedOrRemoved(true);
    ASSERT_FALSE(p->OriVertices.empty());
    root->Draw(1.0f, false);
    root->Draw(1.0f, false);
    EXPECT_EQ(OutPixel(kW / 2, kH / 4)[0] > 128, top[0] > 128) << "the upper half keeps its colour";
    EXPECT_EQ(OutPixel(kW / 2, 3 * kH / 4)[0] > 128, bottom[0] > 128) << "the lower half keeps its colour";
}
