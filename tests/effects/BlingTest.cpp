// Sparkle: the buffer sizes, the scan's points and cap, the quads, the sprite tag, and sparkles
// drawn on highlights only.
#include "EffectRun.h"

#include "engine/mesh/Mesh.h"
#include "props/effects/AEBling.h"

using namespace QvTest;
using Quorvel::AE::AEBling;

TEST(BlingPlan, BufferScanQuadsAndSprite) {
    // The longer side becomes 512 and the shorter keeps the proportion: 1080 * 512 / 1920 = 288.
    EXPECT_EQ(AEBling::BufferSize(1920, 1080), glm::ivec2(512, 288));
    EXPECT_EQ(AEBling::BufferSize(1080, 1920), glm::ivec2(288, 512));
    EXPECT_EQ(AEBling::BufferSize(512, 512), glm::ivec2(512, 512));
    // 3 x 2 pixels: alpha 13 is a point, 12 is not; bottom-left is (0, 0), top-right (1, 1).
    std::vector<std::uint8_t> px(3 * 2 * 4, 0);
    px[3] = 13;
    px[7] = 12;
    // Bytes are addressed as (y * width + x) * 4 + channel, so this is the alpha of pixel (2, 1)
    // and the next line sets its red. Its position is divided by width - 1 and height - 1, which
    // gives (1, 1).
    px[(1 * 3 + 2) * 4 + 3] = 255;
    px[(1 * 3 + 2) * 4] = 255;
    const auto points = AEBling::Scan(px, 3, 2);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].Pos, glm::vec2(0, 0));
    EXPECT_EQ(points[1].Pos, glm::vec2(1, 1));
    EXPECT_FLOAT_EQ(points[1].Color.r, 1.0f);
    std::vector<std::uint8_t> all(200 * 100 * 4, 255);
    // All 20000 pixels qualify, yet the scan ends with 5001 points.
    EXPECT_EQ(AEBling::Scan(all, 200, 100).size(), 5001u);
    AEBling::Quads q;
    AEBling::GenerateQuad({0.5f, 0.5f}, 0.1f, 512, 288, glm::vec4(1.0f), q);
    ASSERT_EQ(q.verts.size(), 4u);
    // The centre (0.5, 0.5) maps to the origin, and half of the size 0.1 goes to either side. The
    // height is scaled by 288 / 512, so the quad stays square in pixels.
    EXPECT_NEAR(q.verts[0].x, -0.05f, 1e-6f);
    EXPECT_NEAR(q.verts[0].y, -0.05f * 288.0f / 512.0f, 1e-6f);
    EXPECT_NEAR(q.verts[2].x, 0.05f, 1e-6f);
    // Two triangles share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(q.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(AEBling::SpritePath("_Star4|sprite:textures/Bling/_Star4"), "textures/Bling/_Star4");
    EXPECT_EQ(AEBling::SpritePath("_Plain"), "");
}

TEST_F(EffectTest, SparklesSitOnTheHighlightsOnly) {
    Prepare();
    auto e = Effect("_Effect/_AssetStore/_Shine/_Bling");
    SetValue(*e, "_density", 1.0f);
    SetValue(*e, "_size", 0.3f);
    // One bright dot in a dark grey picture.
    const Pic in = Pic::Make(kSize, kSize, [](int x, int y) {
        return x >= 40 && x < 42 && y >= 20 && y < 22 ? glm::vec4(1.0f) : glm::vec4(0.2f, 0.2f, 0.2f, 1.0f);
    });
    const Pic out = RunEffect(e, in);
    auto* bling = dynamic_cast<AEBling*>(e->AE());
    ASSERT_NE(bling->SparkleMesh(), nullptr);
    EXPECT_GE(bling->SparkleMesh()->VertexCount(), 4);
    // A sparkle takes four vertices, so the bound allows eight of them.
    EXPECT_LE(bling->SparkleMesh()->VertexCount(), 4 * 8) << "a handful of points around the one highlight";
    // Column 45 is four pixels past the dot on its own row, and (40, 25) is four above it in its
    // own column. (46, 25) is off both axes.
    EXPECT_GT(out.At(45, 20), in.At(45, 20) + 100) << "the sparkle's arms reach out from the highlight";
    EXPECT_GT(out.At(40, 25), in.At(40, 25) + 100);
    EXPECT_EQ(out.At(46, 25), in.At(46, 25)) << "between the arms nothing";
    EXPECT_EQ(out.At(10, 50), in.At(10, 50)) << "far from it nothing changes";
}

TEST_F(EffectTest, SparkleThumbnailIsTheUnchangedSource) {
    auto e = Effect("_Effect/_AssetStore/_Shine/_Bling");
    const Pic in = Pic::Make(kSize, kSize, [](int x, int) { return glm::vec4(x / 63.0f, 0.5f, 1.0f, 1.0f); });
    auto preview = Engine::RenderTexture::Create(kSize, kSize);
    e->AE()->RenderToPreview(ToTexture(in), preview);
    // The bytes must match exactly; the horizontal gradient would also reveal a sideways shift.
    EXPECT_EQ(preview->ReadRGBA8(), in.px);
}
