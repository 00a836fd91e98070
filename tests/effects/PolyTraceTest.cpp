// Poly trace: the seeding, the cells' sharing and colouring, the repeatable random draws, and a
// two-colour picture traced into flat cells along its edge.
#include "EffectRun.h"

#include "engine/mesh/Mesh.h"
#include "props/effects/AEPolyTrace.h"
#include "props/effects/VoronoiCells.h"
#include "props/text3d/SharedRandom.h"

#include <set>

using namespace QvTest;
using Quorvel::AE::AEPolyTrace;
using Quorvel::AE::VoronoiCells;
using Random = Quorvel::Text3D::SharedRandom;

namespace {
constexpr const char* kPoly = "_Effect/_AssetStore/_Test/_PolyTrace";
constexpr const char* kPolyAsset = R"({"Class": "AEPolyTrace", "Shader": "Quorvel/Effects/_PolyTrace",
    "ClassShaders": [{"Slot": "MeshMat", "Shader": "Quorvel/Effects/PolyTraceCell"}], "Params": [
    {"Name": "_size", "Type": 0, "Float": 16, "FloatMin": 2, "FloatMax": 64},
    {"Name": "_dissolve", "Type": 0, "Float": 0, "FloatMin": 0, "FloatMax": 1},
    {"Name": "_amount", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 1},
    {"Name": "_scattering", "Type": 0, "Float": 0.004, "FloatMin": 0, "FloatMax": 0.05, "Group": "_more"},
    {"Name": "_shape", "Type": 4, "Float": 1, "Enums": ["_Triangles", "_Cells"], "Group": "_more"}]})";
std::vector<std::uint8_t> Alpha(int w, int h, const std::function<bool(int, int)>& on) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w * h * 4), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>((y * w + x) * 4 + 3)] = on(x, y) ? 255 : 0;
    return px;
}
float Area(const VoronoiCells::Polygon& p) {
    float a = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5f * a;
}
} // namespace

TEST(PolyTraceCells, VoronoiRegionsTileTheBoundsAndHoldTheirSite) {
    std::vector<glm::vec2> sites;
    Random::InitState(7);
    for (int i = 0; i < 300; ++i) sites.emplace_back(Random::Range(0.0f, 1.0f), Random::Range(0.0f, 0.5f));
    sites.push_back(sites[5]); // a repeated site gets no region
    const auto regions = VoronoiCells::Regions(sites, {0, 0}, {1, 0.5f});
    float total = 0.0f;
    for (size_t i = 0; i + 1 < sites.size(); ++i) {
        ASSERT_GE(regions[i].size(), 3u) << i;
        total += Area(regions[i]);
        // Every corner is at least as near its own site as any other site.
        for (const auto& c : regions[i])
            for (const auto& o : sites) ASSERT_LE(glm::length(c - sites[i]), glm::length(c - o) + 1e-4f);
    }
    EXPECT_NEAR(total, 0.5f, 1e-4f);
    EXPECT_TRUE(regions.back().empty());
}

TEST(PolyTraceCells, SeedingSharingDissolveAndRepeatableDraws) {
    EXPECT_EQ(AEPolyTrace::BufferSize(1920, 1080), glm::ivec2(512, 288));
    EXPECT_EQ(AEPolyTrace::BufferSize(1080, 1920), glm::ivec2(288, 512));
    const int w = 64, h = 36;
    AEPolyTrace::Settings s;
    s.size = 8;
    EXPECT_TRUE(AEPolyTrace::Build(Alpha(w, h, [](int, int) { return false; }), w, h, s).verts.empty())
        << "nothing marked: no cells";
    const auto disc = Alpha(w, h, [](int x, int y) { return (x - 32) * (x - 32) + (y - 18) * (y - 18) < 150; });
    Random::InitState(3);
    const float next = Random::Range(0.0f, 1.0f);
    Random::InitState(3);
    const auto a = AEPolyTrace::Build(disc, w, h, s);
    EXPECT_FLOAT_EQ(Random::Range(0.0f, 1.0f), next) << "the shared generator is left as it was";
    const auto b = AEPolyTrace::Build(disc, w, h, s);
    ASSERT_FALSE(a.verts.empty());
    EXPECT_EQ(a.verts, b.verts);
    EXPECT_EQ(a.uvs, b.uvs);
    // Cells share their corners; triangles do not.
    EXPECT_LT(a.verts.size(), a.indices.size());
    s.shape = 0;
    const auto tris = AEPolyTrace::Build(disc, w, h, s);
    EXPECT_EQ(tris.verts.size(), tris.indices.size());
    s.shape = 5;
    EXPECT_TRUE(AEPolyTrace::Build(disc, w, h, s).verts.empty()) << "an unknown shape draws no cells";
    // Dissolve 1: every cell shows the image (texture coordinates are the corners themselves).
    s.shape = 1;
    s.dissolve = 1.0f;
    const auto shown = AEPolyTrace::Build(disc, w, h, s);
    const float aspect = static_cast<float>(h) / w;
    for (size_t i = 0; i < shown.verts.size(); ++i) {
        EXPECT_NEAR(shown.uvs[i].x, shown.verts[i].x + 0.5f, 1e-5f);
        EXPECT_NEAR(shown.uvs[i].y, shown.verts[i].y / aspect + 0.5f, 1e-5f);
    }
    // A size below one seeds every pixel instead of hanging.
    s.size = 0;
    s.dissolve = 0.0f;
    EXPECT_FALSE(AEPolyTrace::Build(Alpha(8, 8, [](int, int) { return true; }), 8, 8, s).verts.empty());
}

TEST_F(EffectTest, PolyTraceOutlinesATwoColourPictureWithFlatCells) {
    const Pic two = Pic::Make(kSize, kSize,
                              [](int x, int) { return x < 32 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1); });
    TempAssets assets;
    assets.Asset(kPoly, kPolyAsset);
    auto e = Effect(kPoly);
    const Pic out = RunEffect(e, two);
    auto* pt = dynamic_cast<AEPolyTrace*>(e->AE());
    ASSERT_NE(pt, nullptr);
    ASSERT_TRUE(pt->CellMesh());
    EXPECT_GT(pt->CellMesh()->VertexCount(), 0) << "this frame's analysis is read, not the one before";
    // Far from the edge each side keeps its colour; the pixels are one of the two (flat cells; only
    // a cell whose centre sits on the edge samples a mix); the boundary lies within a cell of the
    // picture's edge.
    EXPECT_GT(out.At(4, 30, 0), 200);
    EXPECT_GT(out.At(60, 30, 2), 200);
    std::set<int> columnsWithBoth;
    int blended = 0;
    for (int y = 4; y < kSize - 4; ++y)
        for (int x = 2; x < kSize - 2; ++x) {
            const bool red = out.At(x, y, 0) > 128, blue = out.At(x, y, 2) > 128;
            blended += red != blue ? 0 : 1;
            if (red && x > 36) columnsWithBoth.insert(x);
            if (blue && x < 28) columnsWithBoth.insert(x);
        }
    EXPECT_LT(blended, kSize * kSize / 50);
    for (int x : columnsWithBoth) EXPECT_NEAR(x, 32, 5) << "the traced edge strays";
}
