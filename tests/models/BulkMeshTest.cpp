// Packing shape copies into one mesh: the copy counts at the vertex ceiling, the order of
// alternating shapes, the copy index in every vertex, and release.
#include "props/models/BulkMesh.h"

#include <gtest/gtest.h>

using Quorvel::Models::BulkMesh;

namespace {
// Every vertex sits at the origin, since the tests read counts and never positions. Below three
// vertices no triangle is set, as its indices would point past the end.
std::shared_ptr<Engine::Mesh> Shape(int vertices) {
    auto m = Engine::Mesh::Create();
    m->SetVertices(std::vector<glm::vec3>(static_cast<size_t>(vertices), glm::vec3(0.0f)));
    if (vertices >= 3) m->SetIndices({0, 1, 2});
    return m;
}
} // namespace

TEST(BulkMesh, CopiesStopAtTheCopyOrVertexCeiling) {
    // 65535 / 24 is 2730.6, so 2730 whole copies fit; 65535 vertices still fit once, and one more
    // leaves no room for even a single copy.
    const struct {
        int vertices;
        int copies;
    } cases[] = {{24, 2730}, {65535, 1}, {65536, 0}, {70000, 0}};
    for (const auto& c : cases) {
        auto shape = Shape(c.vertices);
        BulkMesh bulk({shape.get()});
        EXPECT_EQ(bulk.copyCount(), c.copies) << c.vertices;
        EXPECT_EQ(bulk.mesh() != nullptr, c.copies > 0) << c.vertices;
        if (bulk.mesh()) EXPECT_EQ(bulk.mesh()->VertexCount(), c.copies * c.vertices);
    }
}

// At 8 vertices a copy the vertex ceiling would allow 8191, so here the copy limit of 4096 stops
// the packing.
TEST(BulkMesh, TheBuiltInSquarePacks4096TwoSidedCopies) {
    BulkMesh bulk;
    ASSERT_EQ(bulk.copyCount(), 4096);
    const auto& m = *bulk.mesh();
    EXPECT_EQ(m.VertexCount(), 32768);
    EXPECT_EQ(m.Indices().size(), 49152u);
    // Copy 7: its 8 vertices carry 7 / 4096, its triangles are the square's moved by 56.
    for (int v = 56; v < 64; ++v) EXPECT_FLOAT_EQ(m.Colors()[static_cast<size_t>(v)].r, 7.0f / 4096.0f);
    const std::vector<std::uint32_t> tri(m.Indices().begin() + 7 * 12, m.Indices().begin() + 8 * 12);
    EXPECT_EQ(tri, (std::vector<std::uint32_t>{56, 57, 58, 59, 58, 57, 60, 61, 62, 63, 62, 61}));
    EXPECT_EQ(m.Normals()[4], glm::vec3(0, 0, -1)) << "the back face";
}

TEST(BulkMesh, TwoShapesAlternateUntilTheNextWouldPassTheCeiling) {
    auto a = Shape(100), b = Shape(200);
    // 218 pairs take 65400 vertices and one more 100 makes 65500; the next 200 would reach 65700.
    BulkMesh bulk({a.get(), b.get()});
    EXPECT_EQ(bulk.copyCount(), 437);
    EXPECT_EQ(bulk.mesh()->VertexCount(), 65500) << "219 of 100 and 218 of 200";
    bulk.Release();
    bulk.Release();
    EXPECT_EQ(bulk.copyCount(), 0);
    EXPECT_EQ(bulk.mesh(), nullptr);
    // A released object can be filled again: 65535 / 200 gives 327 copies.
    bulk.Rebuild({b.get()});
    EXPECT_EQ(bulk.copyCount(), 327);
}
