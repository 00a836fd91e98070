// The bands a turned picture's own draw covers hold every pixel the transform shader finds inside
// the picture, and far fewer pixels than its bounding box.
#include "render/tasks/LayerBounds/LayerBounds.h"
#include "render/tasks/LayerRun/PictureBands.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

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
