// Contour geometry and the attribute rings the bevels and side walls are built from.
#include "props/text/extrudo/AttributeRingBuilder.h"
#include "props/text/extrudo/Contour.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Halvane::Extrudo;

namespace {
// The face looks along -z. With this normal, clockwise points give outward edge normals: the edge
// from (0, 0) to (0, 1) runs up, and crossing it with (0, 0, -1) gives (-1, 0, 0).
const glm::vec3 kFace(0, 0, -1);

// Clockwise in x-y (x right, y up), as the tessellation delivers outer boundaries.
Contour UnitSquare() { return Contour({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, kFace); }

void ExpectVec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(Contour, SquareCornersAreConvexWithDiagonalMiters) {
    const Contour c = UnitSquare();
    const glm::vec3 centre(0.5f, 0.5f, 0);
    for (int i = 0; i < 4; ++i) {
        // The sign tells the kind of corner: a turn that follows the clockwise order is positive
        // and convex, one against it is negative and concave.
        EXPECT_NEAR(c.GetSignedAngle(i), 90.0f, 1e-3f) << i;
        const glm::vec3 m = c.GetIntersectingFaceBevelVertexDirection(i);
        EXPECT_NEAR(m.z, 1.0f, 1e-6f);
        // The miter is longer than 1 because it must carry both edges outward by a full unit. At
        // corner 1 its x-y part (-1, 1) has a dot product of 1 with both face normals, (-1, 0) and
        // (0, 1).
        EXPECT_NEAR(std::hypot(m.x, m.y), std::sqrt(2.0f), 1e-5f);
        const glm::vec3 out = glm::normalize(c.GetCurr(i) - centre);
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(m.x, m.y, 0)), out), 1.0f, 1e-5f) << "outward diagonal";
    }
    ExpectVec(c.GetPrevFaceNormal(1), {-1, 0, 0}); // the left edge faces left
    ExpectVec(c.GetNextFaceNormal(1), {0, 1, 0});  // the top edge faces up
    ExpectVec(c.GetCornerBevelVertexDirection(1), {-1, 1, 1});
    // The averaged direction has unit length in x-y, so moving along it takes the corner only
    // about 0.707 away from each edge, where the miter reaches 1.
    ExpectVec(c.GetAverageFaceBevelVertexDirection(1), {-std::sqrt(0.5f), std::sqrt(0.5f), 1});
}

TEST(Contour, SquareRingHasFourEntriesPerCornerAndCloses) {
    const float bevel = 0.1f;
    const auto ring = BuildAttributeRing(UnitSquare(), bevel);
    ASSERT_TRUE(ring);
    ASSERT_EQ(ring->size(), 20u);
    // The first corner comes again at the end with the whole perimeter, 4, as its distance. The
    // position is that of entry 0, but the distance keeps growing along the last wall and does not
    // fall back to 0.
    for (int k = 16; k < 20; ++k) {
        ExpectVec((*ring)[k].VertexPosition, {0, 0, 0});
        EXPECT_FLOAT_EQ((*ring)[k].VDistanceContour, 4.0f);
    }
    // The corner at (0, 1): previous face, miter on both faces, next face.
    const auto& e = *ring;
    // With four entries per corner, corner 1 starts at index 4. Entries 5 and 6 share one miter
    // but keep separate normals, which leaves a hard edge between the two walls.
    ExpectVec(e[4].BevelVertexDirection, {-1, 0, 1});
    ExpectVec(e[4].Normal, {-1, 0, 0});
    ExpectVec(e[5].BevelVertexDirection, {-1, 1, 1});
    ExpectVec(e[5].Normal, {-1, 0, 0});
    ExpectVec(e[6].Normal, {0, 1, 0});
    ExpectVec(e[7].BevelVertexDirection, {0, 1, 1});
    EXPECT_FLOAT_EQ(e[4].VDistanceContour, 1.0f);
    EXPECT_NEAR(e[5].VDistanceBevel, 1.0f + bevel, 1e-6f); // |M - dP| = 1
    EXPECT_NEAR(e[6].VDistanceBevel, 1.0f - bevel, 1e-6f);
    EXPECT_FLOAT_EQ(e[7].VDistanceBevel, 1.0f);
}

TEST(Contour, StraightRunsAndRepeatedPointsTakeOneEntry) {
    // (0, 1) lies on the straight left edge; (2, 2) is repeated.
    const Contour c({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {2, 2, 0}, {2, 2, 0}, {2, 0, 0}}, kFace);
    // The edges before and after (0, 1) both run straight up, so nothing turns there.
    EXPECT_NEAR(c.GetSignedAngle(1), 0.0f, 1e-4f);
    EXPECT_EQ(c.GetSignedAngle(4), 0.0f) << "a zero face normal gives angle 0";
    ExpectVec(c.GetPrevFaceNormal(4), {0, 0, 0});
    const auto ring = BuildAttributeRing(c, 0);
    ASSERT_TRUE(ring);
    // Entries: corner 0 (4), straight 1 (1), corner 2 (4), repeated pair (1 + 1), corner 5 (4), closing corner (4).
    ASSERT_EQ(ring->size(), 19u);
    // Corner 0 fills entries 0 to 3, which puts the straight point at index 4. Both its edges
    // share one normal, so a single entry serves them.
    const auto& straight = (*ring)[4];
    ExpectVec(straight.BevelVertexDirection, {-1, 0, 1});
    ExpectVec(straight.Normal, {-1, 0, 0});
}

TEST(Contour, SharpConcaveCornerSplitsInTwo) {
    // An L: the inner corner at (1, 1) turns concave by 90 degrees.
    const Contour c({{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}}, kFace);
    // The outline comes down to (1, 1) and leaves to the right, a turn against its clockwise
    // order, hence the minus sign.
    EXPECT_NEAR(c.GetSignedAngle(3), -90.0f, 1e-3f);
    const auto ring = BuildAttributeRing(c, 0);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->size(), 4u * 5 + 2 + 4); // five convex corners, one concave, the closing corner
}

TEST(Contour, VerySharpSpikeUsesTheAveragedDirection) {
    const Contour c({{0, 0, 0}, {0.1f, 5, 0}, {0.2f, 0, 0}}, kFace);
    // The outline almost reverses at the tip, turning by about 177.7 degrees. A true miter there
    // would be about 50 long, pushing the tip out by 5 units at a bevel of 0.1.
    ASSERT_GE(c.GetSignedAngle(1), 135.0f);
    const auto ring = BuildAttributeRing(c, 0.1f);
    ASSERT_TRUE(ring);
    const glm::vec3 dA = c.GetAverageFaceBevelVertexDirection(1);
    bool found = false;
    for (const auto& e : *ring)
        if (e.VertexPosition == c.GetCurr(1) && glm::length(e.BevelVertexDirection - dA) < 1e-6f) found = true;
    EXPECT_TRUE(found);
    EXPECT_LT(glm::length(glm::vec2(dA)), 1.0001f) << "no runaway miter at the tip";
}

TEST(Contour, DegenerateContoursAndIndexWrapping) {
    // Two points enclose no area, so no ring comes back; callers must test the result before using
    // it.
    EXPECT_FALSE(BuildAttributeRing(Contour({{0, 0, 0}, {1, 0, 0}}, kFace), 0));
    EXPECT_FALSE(BuildAttributeRing(Contour(), 0));
    const Contour five({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, kFace);
    int i = -1;
    // The index is changed in place and may be more than one round off: with five points, -1
    // becomes 4 and 11 becomes 1.
    five.Clamp(i);
    EXPECT_EQ(i, 4);
    i = 11;
    five.Clamp(i);
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(five.IsValid());
    EXPECT_EQ(five.VertexList().size(), 5u);
    ExpectVec(five.GetPrev(0), {4, 0, 0});
}

TEST(Contour, ToStringListsPoints) {
    const Contour c({{0, 0.5f, 0}, {1, 2, 0}, {-1.25f, 0, 0}}, kFace);
    EXPECT_EQ(c.ToString(), "v0: (0.00000, 0.50000, 0.00000)\nv1: (1.00000, 2.00000, 0.00000)\n"
                            "v2: (-1.25000, 0.00000, 0.00000)\n");
}
