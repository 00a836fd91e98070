// Bevel bands of the five styles on a unit square glyph.
#include "props/text/extrudo/AttributeRingBuilder.h"
#include "props/text/extrudo/BevelBuilder.h"
#include "props/text/extrudo/BevelBuilderProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Halvane::Extrudo;

namespace {

// The ring is built once, with bevel 0.1. A test that calls SetBevel later changes what the
// builder reads from the settings, but not the ring. Each call of Glyph gives a new mesh without
// vertices or indices that shares this ring.
struct SquareGlyph : ::testing::Test {
    SquareGlyph() {
        params->SetBevel(0.1f);
        params->SetDepth(0.5f);
        const Contour square({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1});
        ring = std::make_shared<const AttributeRing>(*BuildAttributeRing(square, params->Bevel()));
    }
    MeshAttributes Glyph() const {
        MeshAttributes m;
        m.VertexAttributes.push_back(ring);
        return m;
    }
    // The initialiser runs before the constructor body, which already needs the settings.
    std::shared_ptr<ExtrudoMeshParameter> params = std::make_shared<ExtrudoMeshParameter>();
    AttributeRingPtr ring;
};

void ExpectVec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

// Each ring entry k adds two vertices, the inner one at 2k and the outer one at 2k + 1, so entry 5
// owns vertices 10 and 11. The band's triangles go to index list 1, even when list 0 has not been
// filled.
TEST_F(SquareGlyph, RoundChamferMitersTheCorners) {
    auto m = Glyph();
    BevelBuilder(params).AddBevelFrontFacesToMesh(m);
    ASSERT_EQ(m.Indicies.size(), 2u);
    ASSERT_EQ(m.Verticies.size(), 2 * ring->size());
    // Entry 5 is the miter entry of the corner (0, 1): its outer vertex is the chamfer's corner.
    ExpectVec(m.Verticies[2 * 5], {0, 1, 0});
    ExpectVec(m.Verticies[2 * 5 + 1], {-0.1f, 1.1f, 0.1f});
    EXPECT_NEAR(glm::length(glm::vec2(m.Verticies[11]) - glm::vec2(0, 1)), 0.1f * std::sqrt(2.0f), 1e-6f);
    // Straight edges run u from 0 to bevel x sqrt 2; normals go from the face to the side.
    EXPECT_EQ(m.UVs[2 * 4].x, 0.0f);
    EXPECT_FLOAT_EQ(m.UVs[2 * 4 + 1].x, 0.14142135f);
    EXPECT_EQ(m.UVs[2 * 4].y, (*ring)[4].VDistanceContour);
    EXPECT_EQ(m.UVs[2 * 4 + 1].y, (*ring)[4].VDistanceBevel);
    EXPECT_EQ(m.Normals[2 * 4], glm::vec3(0, 0, -1));
    EXPECT_EQ(m.Normals[2 * 4 + 1], (*ring)[4].Normal);
    // Neighbouring entries are joined by two triangles, six indices. Nothing joins the last entry
    // to the first, hence the size less one.
    EXPECT_EQ(m.Indicies[1].size(), 6 * (ring->size() - 1));
}

// Both vertices of an entry share one normal: the side normal plus the face normal times the
// bevel, brought to unit length. Bevel 1 gives (-1, 0, -1) / sqrt 2. Bevel 0.1 gives about
// (-0.995, 0, -0.0995), which is nearly sideways.
TEST_F(SquareGlyph, FlatNormalLeansByTheBevelSize) {
    params->SetBevelStyle(BevelStyle::Flat);
    params->SetBevel(1);
    auto m = Glyph();
    BevelBuilder b(params);
    b.AddBevelFrontFacesToMesh(m);
    b.AddBevelBackfacesToMesh(m);
    const size_t back = 2 * ring->size();
    const float r = 1 / std::sqrt(2.0f);
    ExpectVec(m.Normals[2 * 4], {-r, 0, -r}); // entry 4 lies on the left edge, N = (-1, 0, 0)
    ExpectVec(m.Normals[2 * 4 + 1], {-r, 0, -r});
    ExpectVec(m.Normals[back + 2 * 4], {-r, 0, r});
    params->SetBevel(0.1f);
    auto thin = Glyph();
    BevelBuilder(params).AddBevelFrontFacesToMesh(thin);
    EXPECT_LT(std::abs(thin.Normals[8].z), 0.1f);
    EXPECT_LT(thin.Normals[8].x, -0.99f);
}

// The inner vertex takes the side normal and the outer one the face normal, the reverse of the
// round style.
TEST_F(SquareGlyph, ChiseledSwapsTheRoundNormals) {
    params->SetBevelStyle(BevelStyle::Chiseled);
    auto m = Glyph();
    BevelBuilder(params).AddBevelFrontFacesToMesh(m);
    EXPECT_EQ(m.Normals[8], (*ring)[4].Normal);
    EXPECT_EQ(m.Normals[9], glm::vec3(0, 0, -1));
}

TEST_F(SquareGlyph, BackBandJoinsTheBevelSubmeshWoundTheOtherWay) {
    auto m = Glyph();
    BevelBuilder b(params);
    b.AddBevelFrontFacesToMesh(m);
    // This has to be a copy, because the back band is appended to the same index list.
    const auto front = m.Indicies[1];
    b.AddBevelBackfacesToMesh(m);
    ASSERT_EQ(m.Indicies.size(), 2u);
    ASSERT_EQ(m.Indicies[1].size(), 2 * front.size());
    // The back band's vertices follow those of the front band, so its indices are shifted by this
    // count.
    const auto n = static_cast<std::uint32_t>(2 * ring->size());
    for (size_t t = 0; t < front.size(); t += 3) {
        // (k, k+1, k+2) becomes (k+3, k+1, k+2) and (k+2, k+1, k+3) becomes (k+2, k+1, k).
        const auto* f = &front[t];
        const auto* g = &m.Indicies[1][front.size() + t];
        if (t % 6 == 0) {
            EXPECT_EQ(g[0], f[0] + 3 + n);
            EXPECT_EQ(g[1], f[1] + n);
            EXPECT_EQ(g[2], f[2] + n);
        } else {
            EXPECT_EQ(g[0], f[0] + n);
            EXPECT_EQ(g[1], f[1] + n);
            EXPECT_EQ(g[2], f[2] - 3 + n);
        }
    }
    // The back band runs from the back face's edge (z = d + 2b) to the side wall's end (z = b + d).
    EXPECT_FLOAT_EQ(m.Verticies[n + 8].z, 0.7f);
    EXPECT_FLOAT_EQ(m.Verticies[n + 9].z, 0.6f);
    EXPECT_EQ(m.Normals[n + 8], glm::vec3(0, 0, 1));
}

// The step makes two strips of 2e vertices each, all risers before all treads. Treads start where
// the risers end but have vertices of their own, because the normal turns there from sideways to
// the front. The u coordinate carries on across the edge: 0 to 0.1 on the riser, 0.1 to 0.2 on the
// tread.
TEST_F(SquareGlyph, StepBuildsRisersThenTreads) {
    params->SetBevelStyle(BevelStyle::Step);
    auto m = Glyph();
    BevelBuilder(params).AddBevelFrontFacesToMesh(m);
    const size_t e = ring->size();
    ASSERT_EQ(m.Verticies.size(), 4 * e) << "twice the vertices of the chamfer";
    ExpectVec(m.Verticies[8], {0, 1, 0}); // riser of entry 4, the corner (0, 1) on its left-edge side
    ExpectVec(m.Verticies[9], m.Verticies[8] + glm::vec3(0, 0, 0.1f));
    EXPECT_EQ(m.Normals[8], (*ring)[4].Normal);
    const size_t tread = 2 * e + 8;
    ExpectVec(m.Verticies[tread], m.Verticies[9]);
    ExpectVec(m.Verticies[tread + 1], m.Verticies[8] + (*ring)[4].BevelVertexDirection * 0.1f);
    EXPECT_EQ(m.Normals[tread], glm::vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(m.UVs[tread].x, 0.1f);
    EXPECT_FLOAT_EQ(m.UVs[tread + 1].x, 0.2f);
}

// Three keys make two strips. A key's time scales the depth of the bevel and its value the outward
// offset, so key (0.5, 1) lies at z = 0.05 with the full offset of 0.1. The first strip is
// therefore sqrt(0.5^2 + 1^2) * 0.1 = 0.112 long, and the second one starts at that u.
TEST_F(SquareGlyph, ProfileFollowsTheCurveKeys) {
    params->SetBevelStyle(BevelStyle::Profile);
    params->SetBevelProfile(
        std::make_shared<FloatCurve>(std::vector<CurveKey>{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}}));
    auto m = Glyph();
    BevelBuilder(params).AddBevelFrontFacesToMesh(m);
    const size_t e = ring->size();
    ASSERT_EQ(m.Verticies.size(), 4 * e) << "two strips";
    // First strip: full outward offset at half the bevel depth; second: straight back.
    const glm::vec3 o = glm::vec3(glm::vec2((*ring)[4].BevelVertexDirection) * 0.1f, 0);
    ExpectVec(m.Verticies[9], (*ring)[4].VertexPosition + glm::vec3(0, 0, 0.05f) + o);
    ExpectVec(m.Verticies[2 * e + 9], (*ring)[4].VertexPosition + glm::vec3(0, 0, 0.1f) + o);
    ExpectVec(m.Normals[2 * e + 8], (*ring)[4].Normal); // the straight strip faces sideways
    EXPECT_NEAR(m.UVs[2 * e + 8].x, std::sqrt(0.25f + 1) * 0.1f, 1e-6f) << "u carries on along the profile";
}

TEST_F(SquareGlyph, ProfileSuppliesDefaultKeys) {
    params->SetBevelStyle(BevelStyle::Profile);
    auto curve = std::make_shared<FloatCurve>();
    params->SetBevelProfile(curve);
    // Constructing the builder is enough to fill an empty curve. The last default key lies at the
    // bevel size, 0.1.
    BevelBuilder b(params);
    EXPECT_EQ(curve->Length(), 2) << "the keys land on the settings' own curve";
    EXPECT_FLOAT_EQ(curve->Keys()[1].Time, 0.1f);
    // Without any profile curve the builder still makes a band and leaves the settings alone.
    params->SetBevelProfile(nullptr);
    auto m = Glyph();
    BevelBuilder(params).AddBevelFrontFacesToMesh(m);
    EXPECT_EQ(m.Verticies.size(), 2 * ring->size());
    EXPECT_FALSE(params->BevelProfile());
}

// Comparing addresses shows whether the strategy object was kept or replaced.
TEST_F(SquareGlyph, StyleChangesRebuildTheStrategyOnlyWhenDifferent) {
    BevelBuilder b(params);
    const auto* round = b.Strategy();
    b.SetStyle(BevelStyle::Round);
    EXPECT_EQ(b.Strategy(), round);
    b.SetStyle(BevelStyle::Profile);
    const auto* profile = b.Strategy();
    EXPECT_NE(profile, round);
    b.SetStyle(BevelStyle::Profile);
    EXPECT_EQ(b.Strategy(), profile);
    EXPECT_EQ(b.Style(), BevelStyle::Profile);
    try {
        // The cast produces a value outside the known styles. The call must throw before it
        // changes anything, so the Profile style is still set afterwards.
        b.SetStyle(static_cast<BevelStyle>(7));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown bevel style.");
    }
    EXPECT_EQ(b.Style(), BevelStyle::Profile);
}

TEST_F(SquareGlyph, GlyphWithoutRingsAddsAnEmptyBand) {
    MeshAttributes m;
    BevelBuilder b(params);
    b.AddBevelFrontFacesToMesh(m);
    b.AddBevelBackfacesToMesh(m);
    // The index list is created even without rings, and both bands share it.
    ASSERT_EQ(m.Indicies.size(), 2u);
    EXPECT_TRUE(m.Indicies[1].empty());
    EXPECT_TRUE(m.Verticies.empty());
}

// With face coordinates each vertex takes its own x and y as u and v, so the outer vertices leave
// the 0 to 1 range: the corner (0, 1) moves to (-0.1, 1.1).
TEST_F(SquareGlyph, FaceTextureCoordinates) {
    params->SetUseFaceUVs(true);
    auto m = Glyph();
    BevelBuilder(params).AddBevelFrontFacesToMesh(m);
    EXPECT_EQ(m.UVs[10], glm::vec2(0, 1));
    EXPECT_NEAR(m.UVs[11].x, -0.1f, 1e-6f);
    EXPECT_NEAR(m.UVs[11].y, 1.1f, 1e-6f);
}
