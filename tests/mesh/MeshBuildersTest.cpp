// The mesh builders shared by the mesh props, the outline tracer and the triangulator.
#include "props/mesh/DataMesh.h"
#include "props/mesh/MeshTriangulator.h"
#include "props/mesh/QVBpath.h"

#include <gtest/gtest.h>

#include <cmath>

using Quorvel::Data::DataMesh;
using Quorvel::Native::QVBpath;

namespace {
using Verts = std::vector<glm::vec3>;
using Inds = std::vector<std::int32_t>;
using UVs = std::vector<glm::vec2>;

// An RGBA image (rows bottom first) whose alpha is set where `inside(x, y)`.
std::vector<std::uint8_t> Image(int w, int h, const std::function<bool(int, int)>& inside) {
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Colour is written outside the shape too, so alpha is the only thing that tells
            // inside from outside.
            p[0] = 200;
            p[1] = 100;
            p[2] = 50;
            p[3] = inside(x, y) ? 255 : 0;
        }
    return px;
}

// Measures from the pixel's centre, both radii included. Around (40, 30) with an inner radius of
// 12, pixel (52, 30) lies at 12.51 and is in, while (51, 30) lies at 11.51 and is out.
bool Ring(int x, int y, float cx, float cy, float r0, float r1) {
    const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
    return d >= r0 && d <= r1;
}

// Adds half the cross product of two edges per triangle: positive when counterclockwise with y up,
// negative when clockwise. Triangles of opposite winding cancel, so the sum has the size of the
// shape's area only if they all turn the same way.
double SignedArea(const Verts& v, const Inds& i) {
    double a = 0;
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
        const glm::vec3 p = v[i[t]], q = v[i[t + 1]], r = v[i[t + 2]];
        a += 0.5 * ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y));
    }
    return a;
}
} // namespace

TEST(MeshBuilders, QuadWindsByItsFlagFromItsStart) {
    Verts v;
    Inds i;
    UVs uv;
    // The start of 4 shifts the indices but not the list: v holds four vertices at 0 to 3, while
    // the indices name 4 to 7, ready for a mesh that already has four vertices in front.
    DataMesh::GenerateQuadMesh(v, i, uv, true, 4, 0.3f);
    EXPECT_EQ(i, (Inds{4, 5, 6, 6, 7, 4}));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[2], glm::vec3(1, 1, 0.3f));
    EXPECT_EQ(uv[3], glm::vec2(0, 1));
    // The same vectors are passed again and must be replaced, not appended to: i has six entries
    // afterwards, now in the opposite winding.
    DataMesh::GenerateQuadMesh(v, i, uv, false, 0, 0.0f);
    EXPECT_EQ(i, (Inds{0, 3, 2, 2, 1, 0}));
}

TEST(MeshBuilders, PlaneHasTwentyRowsAndColumnsByAspect) {
    struct Case {
        int w, h, cols;
    } cases[] = {{1920, 1080, 35}, {1080, 1920, 11}, {100, 100, 20}, {10, 1000, 2}};
    // Columns are 20 times the aspect ratio, rounded down, with a minimum of 2 so that there is
    // one strip of quads. 1920 x 1080 gives 35.6, so 35; 10 x 1000 gives 0.2, raised to 2.
    for (const auto& c : cases) {
        Verts v;
        Inds i;
        UVs uv;
        ASSERT_TRUE(DataMesh::GeneratePlaneMesh(c.w, c.h, v, i, uv)) << c.w << "x" << c.h;
        EXPECT_EQ(v.size(), static_cast<size_t>(20 * c.cols)) << c.w << "x" << c.h;
        // Quads lie between the points: 20 rows and 35 columns make 19 x 34 quads of two
        // triangles, 3876 indices.
        EXPECT_EQ(i.size(), static_cast<size_t>(19 * (c.cols - 1) * 2 * 3)) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.back().x, 1.0f);
        EXPECT_FLOAT_EQ(v.back().y, 1.0f);
        for (auto k : i) ASSERT_LT(k, static_cast<std::int32_t>(v.size()));
    }
    Verts v;
    Inds i;
    UVs uv;
    EXPECT_FALSE(DataMesh::GeneratePlaneMesh(0, 100, v, i, uv));
    EXPECT_TRUE(v.empty());
}

TEST(MeshBuilders, ExtrudeWallJoinsFrontAndBackAndClosesTheLoop) {
    std::vector<int> types{7};
    Verts v;
    Inds i;
    UVs uv;
    // Unlike the mesh lists, types is appended to: its 7 stays in front, followed by a 9 for each
    // front vertex and a 10 for each back one. The depth is centred on zero, so 0.05 gives -0.025
    // and 0.025.
    DataMesh::GenerateExtrudeMesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.05f, 8, types, v, i, uv);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(i.size(), 8u * 3);
    EXPECT_EQ(types, (std::vector<int>{7, 9, 9, 9, 9, 10, 10, 10, 10}));
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].z, -0.025f);
        EXPECT_FLOAT_EQ(v[k + 4].z, 0.025f);
    }
    // The last quad joins point 3 back to point 0.
    EXPECT_EQ(Inds(i.end() - 6, i.end()), (Inds{11, 8, 12, 12, 15, 11}));
    // An empty outline must also clear the wall left in the lists by the call above.
    DataMesh::GenerateExtrudeMesh({}, 0.05f, 0, types, v, i, uv);
    EXPECT_TRUE(v.empty() && i.empty() && uv.empty());
}

TEST(MeshBuilders, ShapeMeshKeepsTheInputPointsInOrder) {
    // A concave L: six points, four triangles covering its area of 3.
    const std::vector<glm::vec2> pts{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    Verts v;
    Inds i;
    UVs uv;
    DataMesh::GenerateShapeMesh(pts, v, i, uv);
    ASSERT_EQ(v.size(), pts.size());
    for (size_t k = 0; k < pts.size(); ++k) EXPECT_EQ(glm::vec2(v[k]), pts[k]);
    EXPECT_EQ(i.size(), 4u * 3);
    // Written reversed: the winding turns clockwise.
    EXPECT_NEAR(SignedArea(v, i), -3.0, 1e-5);
}

TEST(MeshBuilders, TracedRingHasAnOuterOutlineAndAHole) {
    constexpr int W = 80, H = 60;
    auto px = Image(W, H, [](int x, int y) { return Ring(x, y, 40, 30, 12, 26); });
    auto curves = QVBpath::GenerateOutline(px.data(), W, H, 4, 20, 4, 1.0, 1, 0.2);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].sign, '+');
    EXPECT_EQ(curves[1].sign, '-');
    EXPECT_EQ(curves[0].width, W);
    EXPECT_GT(curves[0].count, 4);
    // Sampled every 10 px: the outer circumference is about 2 pi 26.
    const auto outer = curves[0].SamplePoints(10.0f);
    // That is 16.3 points, give or take 2.
    EXPECT_NEAR(static_cast<double>(outer.size()), 2 * 3.14159 * 26 / 10, 2.0);

    Verts v;
    Inds i;
    UVs uv;
    const auto contours = DataMesh::GeneratePathMesh(curves, 10.0f, 2.0f, -0.1f, false, v, i, uv);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_FALSE(contours[0].Hole);
    EXPECT_TRUE(contours[1].Hole);
    for (const auto& c : contours)
        for (auto p : c.Points) {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, 1.0f);
        }
    // The area in pixels is that of the ring (the hole left out), within the sampling error.
    double area = 0;
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
        // Vertices are fractions of the image, so x and y are scaled by different sizes before an
        // area in pixels can be taken.
        auto P = [&](int k) { return glm::dvec2(v[i[t + k]].x * W, v[i[t + k]].y * H); };
        const glm::dvec2 a = P(0), b = P(1), c = P(2);
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    // The ring covers about 1671 pixels and the tolerance is about 200. A mesh that filled the
    // hole would cover about 2124 and fail.
    EXPECT_NEAR(area, 3.14159 * (26 * 26 - 12 * 12), 0.12 * 3.14159 * (26 * 26 - 12 * 12));
    for (auto& p : v) EXPECT_FLOAT_EQ(p.z, -0.1f);
    EXPECT_EQ(v.size(), uv.size());
}

TEST(MeshBuilders, RefinedAndSmoothedMeshAddsPointsAndStaysInside) {
    constexpr int W = 64, H = 64;
    auto px = Image(W, H, [](int x, int y) { return x >= 8 && x < 56 && y >= 8 && y < 56; });
    auto curves = QVBpath::GenerateOutline(px.data(), W, H, 4, 20, 4, 1.0, 1, 0.2);
    ASSERT_FALSE(curves.empty());
    Verts coarse, fine;
    Inds ci, fi;
    UVs cu, fu;
    DataMesh::GeneratePathMesh(curves, 10.0f, 40.0f, 0.0f, false, coarse, ci, cu);
    DataMesh::GeneratePathMesh(curves, 10.0f, 40.0f, 0.0f, true, fine, fi, fu);
    EXPECT_GT(fine.size(), coarse.size());
    for (auto& p : fine) {
        // The square spans 8 to 56 in pixels, so half a pixel of slack is left on either side for
        // tracing and smoothing.
        EXPECT_GE(p.x * W, 7.5f);
        EXPECT_LE(p.x * W, 56.5f);
    }
    Verts again;
    Inds ai;
    UVs au;
    DataMesh::GeneratePathMesh(curves, 10.0f, 40.0f, 0.0f, true, again, ai, au);
    // Compared exactly, with no tolerance, so a refinement that depended on anything but its input
    // would show up here.
    EXPECT_EQ(again, fine) << "the same outline meshes the same way";
    EXPECT_EQ(ai, fi);
}

TEST(MeshBuilders, NothingTracedFromAnEmptyImage) {
    auto px = Image(32, 32, [](int, int) { return false; });
    EXPECT_TRUE(QVBpath::GenerateOutline(px.data(), 32, 32, 4, 20, 4, 1.0, 1, 0.2).empty());
    // A null image is accepted even with a size that is not zero, and gives no curves.
    EXPECT_TRUE(QVBpath::GenerateOutline(nullptr, 32, 32, 4, 20, 4, 1.0, 1, 0.2).empty());
}

TEST(MeshBuilders, ViewportConversionsAreInversesAndIdentityForAFullLayer) {
    DataMesh m; // no layer: it fills the viewport
    // These coordinates are exact in binary floating point, which lets the round trip be compared
    // without a tolerance.
    for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(0.25f, 0.75f), glm::vec2(1, 1)}) {
        EXPECT_EQ(m.Local2ViewPort(p), p);
        EXPECT_EQ(m.ViewPort2Local(m.Local2ViewPort(p)), p);
    }
}
