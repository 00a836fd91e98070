// The bands a turned picture's own draw covers hold every pixel the transform shader finds inside
// the picture, and far fewer pixels than its bounding box.
#include "render/tasks/LayerBounds/LayerBounds.h"
#include "render/tasks/LayerRun/PictureBands.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quorvel::Renderer::LayerBounds;
using Quorvel::Renderer::PictureBands;

namespace {
constexpr int kW = 320, kH = 180;
const glm::vec2 kRatio(static_cast<float>(kW) / kH, 1.0f);

// Parent point to picture point: the inverse of scale, turn and move about the centre.
glm::mat4 Placement(glm::vec2 pos, glm::vec2 scale, float degrees) {
    glm::mat4 place(1.0f);
    place = glm::translate(place, glm::vec3((pos - 0.5f) * kRatio, 0.0f));
    place = glm::rotate(place, glm::radians(degrees), glm::vec3(0, 0, 1));
    place = glm::scale(place, glm::vec3(scale, 1.0f));
    return glm::inverse(place);
}

// Whether the shader's placement puts the centre of pixel (x, y) inside the picture, in floats
// as the shader computes it.
bool Inside(const glm::mat4& m, int x, int y) {
    const glm::vec2 uv((x + 0.5f) / kW, (y + 0.5f) / kH);
    const glm::vec4 p = m * glm::vec4((uv - 0.5f) * kRatio, 0.0f, 1.0f);
    const glm::vec2 q = glm::vec2(p) / kRatio + 0.5f;
    return q.x >= 0.0f && q.y >= 0.0f && q.x <= 1.0f && q.y <= 1.0f;
}

bool InBands(const std::vector<glm::ivec4>& bands, int x, int y) {
    for (const auto& b : bands)
        if (x >= b.x && y >= b.y && x < b.x + b.z && y < b.y + b.w) return true;
    return false;
}

struct Placed {
    glm::vec2 pos, scale;
    float degrees;
};
} // namespace

TEST(PictureBands, HoldEveryCoveredPixelAndLittleMore) {
    const Placed cases[] = {
        {{0.5f, 0.5f}, {0.6f, 0.6f}, 0.0f},  {{0.4f, 0.5f}, {0.6f, 0.6f}, 45.0f},
        {{0.6f, 0.4f}, {0.3f, 0.8f}, 81.0f}, {{0.1f, 0.9f}, {0.5f, 0.4f}, -30.0f},  // reaching past two edges
        {{0.5f, 0.5f}, {1.4f, 1.2f}, 12.0f}, {{0.7f, 0.55f}, {0.05f, 0.6f}, 63.0f}, // thin
        {{1.4f, 0.5f}, {0.3f, 0.3f}, 20.0f},                                        // off the target
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << " " << c.degrees << " degrees");
        const glm::mat4 m = Placement(c.pos, c.scale, c.degrees);
        const auto area = LayerBounds::PlacedArea(m, kRatio, kW, kH);
        ASSERT_TRUE(area.has_value());
        const auto corners = LayerBounds::PlacedCorners(m, kRatio, kW, kH);
        ASSERT_TRUE(corners.has_value());
        const auto bands = PictureBands::Bands({*corners}, *area, 16);
        EXPECT_LE(bands.size(), 16u);
        long inside = 0, banded = 0;
        for (size_t i = 0; i < bands.size(); ++i) {
            const auto& b = bands[i];
            EXPECT_TRUE(b.z > 0 && b.w > 0 && b.x >= area->x && b.y >= area->y && b.x + b.z <= area->x + area->z &&
                        b.y + b.w <= area->y + area->w);
            if (i > 0) EXPECT_GE(b.y, bands[i - 1].y + bands[i - 1].w) << "bands never overlap";
            banded += static_cast<long>(b.z) * b.w;
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (!Inside(m, x, y)) continue;
                ++inside;
                EXPECT_TRUE(InBands(bands, x, y)) << x << "," << y;
            }
        if (inside == 0) {
            EXPECT_TRUE(bands.empty());
            continue;
        }
        // A turned picture's bounding box holds up to twice its pixels; the bands hold little more.
        EXPECT_LE(banded, inside + inside / 4 + 8 * kH) << "of a bounding box of " << area->z * area->w;
    }
}

TEST(PictureBands, AGroupsBandsHoldEachOfItsPicturesAndAFlatPlacementHasNoCorners) {
    const glm::mat4 a = Placement({0.3f, 0.4f}, {0.4f, 0.3f}, 35.0f), b = Placement({0.7f, 0.6f}, {0.3f, 0.5f}, -60.0f);
    const auto bands = PictureBands::Bands({*LayerBounds::PlacedCorners(a, kRatio, kW, kH),
                                            *LayerBounds::PlacedCorners(b, kRatio, kW, kH)},
                                           glm::ivec4(0, 0, kW, kH), 8);
    EXPECT_LE(bands.size(), 8u);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (Inside(a, x, y) || Inside(b, x, y)) EXPECT_TRUE(InBands(bands, x, y)) << x << "," << y;
    EXPECT_FALSE(LayerBounds::PlacedCorners(glm::mat4(0.0f), kRatio, kW, kH).has_value());
}

// What later opaque pictures cover is taken out of the bands: only pixels the shader's placement
// finds inside a cover (and within its area), and nearly all of those; what is left stays within
// the bands, disjoint.
TEST(PictureBands, UncoveredTakesOutOnlyAndNearlyAllThePixelsCoversHold) {
    struct CoverCase {
        const char* name;
        std::vector<Placed> covers;
        glm::ivec4 area; // each cover's area
    };
    const glm::ivec4 whole(0, 0, kW, kH);
    const CoverCase cases[] = {
        {"unturned", {{{0.5f, 0.5f}, {0.5f, 0.5f}, 0.0f}}, whole},
        {"turned by a degree", {{{0.45f, 0.5f}, {0.6f, 0.4f}, 1.0f}}, whole},
        {"turned and overlapping", {{{0.4f, 0.5f}, {0.5f, 0.6f}, 30.0f}, {{0.6f, 0.45f}, {0.4f, 0.5f}, -55.0f}}, whole},
        {"side by side", {{{0.25f, 0.5f}, {0.3f, 0.7f}, 80.0f}, {{0.75f, 0.5f}, {0.3f, 0.7f}, 45.0f}}, whole},
        {"thin", {{{0.5f, 0.5f}, {0.02f, 0.9f}, 10.0f}}, whole},
        {"reaching past the target", {{{0.9f, 0.1f}, {0.8f, 0.8f}, 20.0f}}, whole},
        {"cut by its area", {{{0.5f, 0.5f}, {0.8f, 0.8f}, 15.0f}}, {100, 30, 90, 110}},
    };
    const glm::mat4 under = Placement({0.5f, 0.5f}, {0.9f, 0.9f}, 25.0f);
    const auto bands = PictureBands::Bands({*LayerBounds::PlacedCorners(under, kRatio, kW, kH)}, whole, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PictureBands::Cover> covers;
        std::vector<glm::mat4> placements;
        for (const auto& p : c.covers) {
            placements.push_back(Placement(p.pos, p.scale, p.degrees));
            covers.push_back({*LayerBounds::PlacedCorners(placements.back(), kRatio, kW, kH), c.area});
        }
        const auto left = PictureBands::Uncovered(bands, covers);
        long held = 0, takenOut = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int in = 0;
                for (const auto& b : left) in += x >= b.x && y >= b.y && x < b.x + b.z && y < b.y + b.w;
                ASSERT_LE(in, 1) << "the areas left overlap at " << x << "," << y;
                if (!InBands(bands, x, y)) {
                    EXPECT_EQ(in, 0) << "outside the bands at " << x << "," << y;
                    continue;
                }
                const bool inArea = x >= c.area.x && y >= c.area.y && x < c.area.x + c.area.z &&
                                    y < c.area.y + c.area.w;
                bool covered = false;
                for (const auto& m : placements) covered = covered || (inArea && Inside(m, x, y));
                if (!in) EXPECT_TRUE(covered) << "taken out but not covered: " << x << "," << y;
                held += covered;
                takenOut += !in;
            }
        if (std::string(c.name) == "thin") continue; // a few columns wide: bands of rows hold little of it
        EXPECT_GE(takenOut, held * 4 / 5) << "of " << held << " covered pixels";
    }
}

TEST(PictureBands, NoCoverLeavesTheBandsAndAFlatOutlineTakesNothing) {
    const std::vector<glm::ivec4> bands = {{10, 0, 100, 20}, {5, 20, 120, 20}};
    EXPECT_EQ(PictureBands::Uncovered(bands, {}), bands);
    const PictureBands::Quad flat = {glm::dvec2(0, 10), glm::dvec2(200, 10), glm::dvec2(200, 10), glm::dvec2(0, 10)};
    EXPECT_EQ(PictureBands::Uncovered(bands, {{flat, glm::ivec4(0, 0, kW, kH)}}), bands);
}
