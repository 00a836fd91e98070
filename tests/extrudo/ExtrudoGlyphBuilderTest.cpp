// Glyph meshes of laid-out text: submeshes, z ranges, cache, missing characters, and the
// surface invariants (closed, outward wound, deterministic).
#include "FontFixtures.h"
#include "MeshChecks.h"

#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "props/text/extrudo/ExtrudoGlyphBuilder.h"
#include "props/text/extrudo/ExtrudoLayouter.h"
#include "props/text/extrudo/GlyphMeshFilter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Halvane::Extrudo;

namespace {

// Counts outline reads of the wrapped font.
class CountingFont : public ExtrudoFont {
public:
    using ExtrudoFont::ExtrudoFont;
    // The count goes up before the base class does the lookup, so a read of a missing character
    // counts too.
    std::shared_ptr<Glyph> GetGlyph(char16_t c) const override {
        ++reads;
        return ExtrudoFont::GetGlyph(c);
    }
    // Mutable because the overridden lookup is const.
    mutable int reads = 0;
};

// Each test gets new layout and mesh settings. Set the mesh values first, then lay out, then
// build: the layout takes the depth when it runs, and the builder works from the same shared
// settings object.
struct GlyphBuild : ::testing::Test {
    void SetUp() override {
        const std::string path = QvTest::FindFont("NotoSans-Regular.ttf");
        if (path.empty()) GTEST_SKIP() << "NotoSans-Regular.ttf is not installed";
        font = std::make_shared<CountingFont>(Typeface::LoadFromFile(path));
    }
    // Without a root object the layouter fills plain records, so these tests need no scene.
    std::vector<TransForQV> Lay(const std::u16string& text) {
        std::vector<TransForQV> records;
        ExtrudoLayouter(nullptr, layout, mesh->Depth()).Layout(text, records, *font, false);
        return records;
    }
    // A new cache for every call makes each build compute its front faces again, so no test sees
    // faces left by an earlier one. The records come by reference because the builder writes the
    // mesh bounds into them.
    std::vector<std::shared_ptr<Engine::Mesh>> Build(std::vector<TransForQV>& records, float size = 1) {
        font->SetGlyphMeshAttributesHash(std::make_shared<GlyphMeshCache>());
        return ExtrudoGlyphBuilder(mesh, font).AddGlyphMeshs(records, size);
    }
    // Writes the record name by hand in the layouter's form, with the character first, and so
    // skips the layout.
    std::shared_ptr<Engine::Mesh> BuildOne(char16_t c) {
        std::vector<TransForQV> r{TransForQV(std::u16string(1, c) + u"_0_0")};
        return Build(r).at(0);
    }

    std::shared_ptr<CountingFont> font;
    std::shared_ptr<ExtrudoLayoutParameter> layout = std::make_shared<ExtrudoLayoutParameter>();
    std::shared_ptr<ExtrudoMeshParameter> mesh = std::make_shared<ExtrudoMeshParameter>();
};

// Follows the submesh's indices, because all submeshes share one vertex array. An empty submesh
// would return the starting values, 1e9 and -1e9, so callers need one with triangles.
std::pair<float, float> ZRange(const Engine::Mesh& m, int sub) {
    float lo = 1e9f, hi = -1e9f;
    for (auto i : m.Indices(sub)) {
        lo = std::min(lo, m.Vertices()[i].z);
        hi = std::max(hi, m.Vertices()[i].z);
    }
    return {lo, hi};
}

} // namespace

TEST_F(GlyphBuild, RepeatedLetterSharesOneOutlineRead) {
    mesh->SetDepth(0.2f);
    auto records = Lay(u"AA");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Name, u"A_0_0");
    EXPECT_EQ(records[1].Name, u"A_0_1");
    EXPECT_FLOAT_EQ(records[1].Position.x, font->GetAdvance(u'A') * font->ScaleToPixelOffset());
    // Cleared after the layout, so that only the builder's own reads are counted.
    font->reads = 0;
    const auto meshes = Build(records);
    EXPECT_EQ(font->reads, 1) << "the outline of A is read once";
    ASSERT_EQ(meshes.size(), 2u);
    ASSERT_TRUE(meshes[0] && meshes[1]);
    EXPECT_EQ(meshes[0]->SubMeshCount(), 2) << "faces and side walls";
    // Equal vertices for letters at different places show that a mesh is local to its glyph; the
    // offset stays in the record's position.
    EXPECT_EQ(meshes[0]->Vertices(), meshes[1]->Vertices());
    EXPECT_EQ(meshes[0]->Indices(1), meshes[1]->Indices(1));
    EXPECT_EQ(meshes[1]->Name(), "A_0_1");
    EXPECT_EQ(ZRange(*meshes[0], 0), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(ZRange(*meshes[0], 1), std::make_pair(0.0f, 0.2f));
    EXPECT_EQ(font->GlyphMeshAttributesHash()->size(), 1u);
    EXPECT_EQ(font->GlyphMeshAttributesHash()->at(u'A')->Indicies.size(), 1u) << "the cache holds the front face only";
}

TEST_F(GlyphBuild, BackFaceOnTheFrontPlaneWithoutDepth) {
    mesh->SetHasBackface(true);
    const auto m = BuildOne(u'O');
    ASSERT_TRUE(m);
    EXPECT_EQ(m->SubMeshCount(), 1);
    const auto& idx = m->Indices(0);
    // The back is appended to the same submesh, so each half of the indices describes one face.
    // Reading the front half backwards turns every triangle round: with six front indices, entry 6
    // is entry 5 plus n and entry 8 is entry 3 plus n.
    const size_t half = idx.size() / 2;
    const auto n = static_cast<std::uint32_t>(m->VertexCount() / 2);
    for (size_t t = 0; t < half; t += 3) {
        // Back triangles: front triangles turned round, in reverse order, on copies of the vertices.
        EXPECT_EQ(idx[half + t], idx[half - 1 - t] + n);
        EXPECT_EQ(idx[half + t + 2], idx[half - 3 - t] + n);
    }
    for (int i = 0; i < m->VertexCount(); ++i) {
        EXPECT_EQ(m->Vertices()[i].z, 0.0f);
        // Front and back lie on the same plane but cannot share vertices, since their normals are
        // opposite.
        EXPECT_EQ(m->Normals()[i].z, i < int(n) ? -1.0f : 1.0f);
    }
    QvTest::ExpectWindingMatchesNormals(*m, 0);
}

TEST_F(GlyphBuild, DepthBevelAndBackFace) {
    mesh->SetDepth(0.2f);
    mesh->SetBevel(0.05f);
    mesh->SetHasBackface(true);
    auto records = Lay(u"O");
    const auto meshes = Build(records);
    ASSERT_TRUE(meshes[0]);
    const auto& m = *meshes[0];
    ASSERT_EQ(m.SubMeshCount(), 3);
    // The bevels add to the depth: 0.05 + 0.2 + 0.05 puts the back face at 0.3, and the side walls
    // fill the part between the bevels, from 0.05 to 0.25.
    const auto faces = ZRange(m, 0), bevel = ZRange(m, 1), sides = ZRange(m, 2);
    EXPECT_FLOAT_EQ(faces.first, 0.0f);
    EXPECT_FLOAT_EQ(faces.second, 0.3f);
    EXPECT_FLOAT_EQ(bevel.first, 0.0f);
    EXPECT_FLOAT_EQ(bevel.second, 0.3f);
    EXPECT_FLOAT_EQ(sides.first, 0.05f);
    EXPECT_FLOAT_EQ(sides.second, 0.25f);
    // Bounds go back into the record.
    const Engine::Bounds& b = m.GetBounds();
    EXPECT_EQ(records[0].Bounds.Center, b.Center());
    // Extents are half sizes: the full 0.3 in z is stored as 0.15.
    EXPECT_EQ(records[0].Bounds.Extents, b.Size() * 0.5f);
    EXPECT_FLOAT_EQ(records[0].Bounds.Extents.z, 0.15f);
}

TEST_F(GlyphBuild, SurfacesAreClosedAndWoundOutward) {
    struct Case {
        float depth, bevel;
        BevelStyle style;
        int submeshes;
    };
    // Without the back face the shell would be open behind, and the closed-surface check could not
    // hold.
    mesh->SetHasBackface(true);
    // The faces are always one submesh; a bevel adds one and a depth adds one. The last case has a
    // bevel but no depth, which makes two.
    for (const Case& k : {Case{0.2f, 0, BevelStyle::Round, 2}, Case{0.2f, 0.04f, BevelStyle::Round, 3},
                          Case{0.2f, 0.04f, BevelStyle::Step, 3}, Case{0, 0.04f, BevelStyle::Flat, 2}}) {
        mesh->SetDepth(k.depth);
        mesh->SetBevel(k.bevel);
        mesh->SetBevelStyle(k.style);
        for (char16_t c : {u'A', u'O', u'8'}) {
            SCOPED_TRACE(testing::Message() << "depth " << k.depth << " bevel " << k.bevel << " char " << char(c));
            const auto m = BuildOne(c);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->SubMeshCount(), k.submeshes);
            // A bevel folds over at concave corners tighter than itself (the offset outline
            // overlaps there); the O has none, so its bevelled surface stays a clean shell.
            const bool foldFree = k.bevel == 0 || c == u'O';
            if (foldFree) QvTest::ExpectClosedSurface(*m);
            EXPECT_GT(QvTest::SignedVolume(*m), 0.0) << "outward winding encloses a positive volume";
            QvTest::ExpectWindingMatchesNormals(*m, 0);
            // Side walls are the last submesh, so their index is the count minus one. With no
            // depth the last submesh is the bevel, and this check is left out.
            if (k.depth > 0 && foldFree) QvTest::ExpectWindingMatchesNormals(*m, k.submeshes - 1);
        }
    }
}

TEST_F(GlyphBuild, FaceTrianglesAreNeverDegenerate) {
    mesh->SetDepth(0.1f);
    for (char16_t c : {u'A', u'O', u'g', u'@'}) {
        const auto m = BuildOne(c);
        ASSERT_TRUE(m);
        const auto& v = m->Vertices();
        const auto& idx = m->Indices(0);
        // An empty index list would let the loop below pass without testing a triangle.
        ASSERT_FALSE(idx.empty());
        for (size_t i = 0; i < idx.size(); i += 3)
            EXPECT_GT(QvTest::TriangleArea2(v[idx[i]], v[idx[i + 1]], v[idx[i + 2]]), 0.0f) << char(c);
    }
}

TEST_F(GlyphBuild, TwoBuildsAreIdentical) {
    mesh->SetDepth(0.3f);
    mesh->SetBevel(0.02f);
    mesh->SetHasBackface(true);
    // Each build needs its own records, because it writes bounds into them. The builds also have
    // separate caches, so the second result is computed anew, and the exact comparisons catch any
    // dependence on addresses or container order.
    auto r1 = Lay(u"Ag@");
    auto r2 = Lay(u"Ag@");
    const auto a = Build(r1), b = Build(r2);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(a[i] && b[i]);
        EXPECT_EQ(a[i]->Vertices(), b[i]->Vertices());
        EXPECT_EQ(a[i]->Normals(), b[i]->Normals());
        EXPECT_EQ(a[i]->UVs(), b[i]->UVs());
        for (int s = 0; s < a[i]->SubMeshCount(); ++s) EXPECT_EQ(a[i]->Indices(s), b[i]->Indices(s));
    }
}

TEST_F(GlyphBuild, MissingCharacterKeepsResultsAligned) {
    mesh->SetDepth(0.1f);
    auto records = Lay(u"A\u4E2DB\u4E2D");
    ASSERT_EQ(records.size(), 4u);
    std::vector<std::string> logged;
    const int id = Engine::Log::AddListener(
        [&](Engine::LogType, std::string_view m, std::string_view) { logged.emplace_back(m); });
    const auto meshes = Build(records);
    // Removed before the first assertion: a failing ASSERT leaves the function at once, and the
    // listener would then keep a reference to a dead local vector.
    Engine::Log::RemoveListener(id);
    ASSERT_EQ(meshes.size(), 4u);
    EXPECT_TRUE(meshes[0]);
    // A missing character leaves a null mesh in its slot, so mesh i still belongs to record i and
    // B is found at 2, not at 1.
    EXPECT_FALSE(meshes[1]);
    ASSERT_TRUE(meshes[2]);
    EXPECT_EQ(meshes[2]->Name(), "B_0_2");
    EXPECT_FALSE(meshes[3]);
    EXPECT_EQ(records[1].Bounds.Extents, glm::vec3(0)) << "no bounds for a missing glyph";
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Current font does not contain a definition for '\u4E2D'."), 2)
        << "a missing character is never cached";
    EXPECT_EQ(font->GlyphMeshAttributesHash()->count(u'\u4E2D'), 0u);
}

TEST_F(GlyphBuild, BlankGlyphGivesAnEmptyMesh) {
    mesh->SetDepth(0.1f);
    const auto m = BuildOne(u'\u00A0'); // no-break space: defined, no outline
    ASSERT_TRUE(m);
    EXPECT_EQ(m->VertexCount(), 0);
    // The number of submeshes follows the settings, not the outline: a depth without a bevel gives
    // faces and side walls even when both are empty.
    EXPECT_EQ(m->SubMeshCount(), 2);
    EXPECT_TRUE(m->Indices(0).empty());
    EXPECT_TRUE(m->Indices(1).empty());
    EXPECT_EQ(m->GetBounds().Size(), glm::vec3(0));
}

TEST_F(GlyphBuild, TextureCoordinatesAndScale) {
    mesh->SetHasBackface(true);
    mesh->SetDepth(0.1f);
    font->SetGlyphMeshAttributesHash(std::make_shared<GlyphMeshCache>());
    ExtrudoGlyphBuilder builder(mesh, font);
    ExtrudoGlyphBuilder::Buffers m;
    // The buffers must exist before the first step, and that step may leave them empty, hence the
    // check after it. The steps then append to the same buffers in turn: front, back, sides.
    m.emplace();
    builder.ApplyFrontface(m, u'A');
    ASSERT_TRUE(m);
    // Taken before the back face is appended, so the back copy of vertex i is found at n + i.
    const size_t n = m->Verticies.size();
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(m->UVs[i], glm::vec2(m->Verticies[i]));
    builder.ApplyBackface(m);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(m->UVs[n + i], m->UVs[i]) << "the back face repeats them";
    builder.ApplySides(m);
    // The scale is applied only on conversion and leaves the buffers as they are. It multiplies
    // positions and texture coordinates but not normals, which must keep unit length. Doubling a
    // float is exact, so the results can be compared without a tolerance.
    const auto one = m->ToMesh(1), two = m->ToMesh(2);
    ASSERT_EQ(one->VertexCount(), two->VertexCount());
    for (int i = 0; i < one->VertexCount(); ++i) {
        EXPECT_EQ(two->Vertices()[i], one->Vertices()[i] * 2.0f);
        EXPECT_EQ(two->UVs()[i], one->UVs()[i] * 2.0f);
        EXPECT_EQ(two->Normals()[i], one->Normals()[i]);
    }
    // The text round-trips through an engine mesh.
    const MeshAttributes back(*one);
    EXPECT_EQ(back.Verticies, m->Verticies);
    EXPECT_EQ(back.Indicies, m->Indicies);
    EXPECT_NE(m->ToString().find("Indices 1\n"), std::string::npos);
}

TEST_F(GlyphBuild, TangentsWhenAsked) {
    mesh->SetDepth(0.1f);
    mesh->SetGenerateTangents(true);
    const auto m = BuildOne(u'O');
    ASSERT_TRUE(m);
    ASSERT_EQ(m->Tangents().size(), m->Vertices().size());
    for (size_t i = 0; i < m->Tangents().size(); ++i) {
        const glm::vec3 t(m->Tangents()[i]);
        EXPECT_NEAR(glm::length(t), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(t, m->Normals()[i]), 0.0f, 1e-4f);
        // The fourth component holds only the handedness of the tangent frame, so it is 1 or -1.
        EXPECT_EQ(std::abs(m->Tangents()[i].w), 1.0f);
    }
    mesh->SetGenerateTangents(false);
    EXPECT_TRUE(BuildOne(u'O')->Tangents().empty());
}

TEST_F(GlyphBuild, MeshFiltersOnSceneObjects) {
    mesh->SetDepth(0.1f);
    auto* root = Engine::SceneObject::Create("extrudo-root");
    std::vector<Engine::SceneObject*> objects;
    ExtrudoLayouter(root, layout, mesh->Depth()).Layout(u"A\u4E2DO", objects, *font, false);
    ASSERT_EQ(objects.size(), 3u);
    const auto filters = ExtrudoGlyphBuilder(mesh, font).AddGlyphMeshFilters(objects, 1);
    // Unlike the mesh list, the filter list has no gaps: the missing character is left out, so
    // filters[1] belongs to objects[2]. Match them by object, not by index.
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(objects[0]->GetComponent<GlyphMeshFilter>(), filters[0]);
    EXPECT_FALSE(objects[1]->GetComponent<GlyphMeshFilter>());
    EXPECT_EQ(filters[1]->SharedMesh->Name(), "O_0_2");
    // The root is a plain pointer that nothing here frees by itself, so it is destroyed by hand to
    // keep it out of later tests.
    Engine::SceneObject::DestroyImmediate(root);
}
