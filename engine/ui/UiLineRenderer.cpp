/*
 * Turns a list of points into one quad per segment. PopulateMesh snaps the points to the pixel
 * grid, finds a normal for each segment and merges neighbouring normals into one offset per point.
 * Adjoining quads share that offset, so they meet along one edge. The distance covered so far
 * drives u, which lets dashes run on across joints.
 */
#include "engine/ui/UiLineRenderer.h"

#include "engine/base/Numbers.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace Engine::UI {
namespace {

// Half on, half off along u, repeating, sampled without blending so dash ends stay crisp.
std::shared_ptr<Texture> dashTexture() {
    static std::shared_ptr<Texture2D> tex;
    static unsigned gen = 0;
    // A texture from an earlier graphics context generation cannot be reused, so it is rebuilt.
    if (!tex || gen != GfxContext::Generation()) {
        tex = Texture2D::Create(2, 1);
        const std::uint8_t on[4] = {255, 255, 255, 255}, off[4] = {255, 255, 255, 0};
        tex->SetPixel32(0, 0, on);
        tex->SetPixel32(1, 0, off);
        tex->SetWrapMode(WrapMode::Repeat);
        tex->SetFilterMode(FilterMode::Point);
        tex->Apply();
        gen = GfxContext::Generation();
    }
    return tex;
}

glm::vec2 perp(glm::vec2 d) { return {-d.y, d.x}; }

} // namespace

bool UiLineRenderer::SetPositions(std::vector<glm::vec2> points) {
    if (points.size() < 2) return false;
    points_ = std::move(points);
    Canvas::MarkDirty();
    return true;
}

void UiLineRenderer::SetPosition(int index, glm::vec2 p) {
    if (index < 0 || index >= PositionCount()) return;
    points_[static_cast<size_t>(index)] = p;
}

void UiLineRenderer::PopulateMesh(UiMeshBuilder& out) {
    const size_t n = points_.size();
    if (n < 2 || !(width > 0)) return;
    // Pixel alignment: with an odd width in pixels the centre line sits on pixel centres,
    // with an even one on pixel edges.
    const glm::mat4 m = Rect()->LocalToWorld();
    const float scale = std::fabs(m[0][0]) > 1e-6f ? m[0][0] : 1.0f;
    const int px = RoundToInt(width * scale);
    const float bias = (px % 2 == 1) ? 0.5f : 0.0f;
    std::vector<glm::vec2> p(n);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 w = glm::vec2(m * glm::vec4(points_[i], 0.0f, 1.0f));
        // At scale 1, width 3 gives a bias of 0.5: x = 10.7 snaps to 10.5 and the edges fall on 9
        // and 12. Width 2 snaps to 10, with edges on 9 and 11.
        const glm::vec2 snapped = glm::floor(w) + glm::vec2(bias);
        p[i] = points_[i] + (snapped - w) / scale;
    }
    const float half = width * 0.5f;
    const size_t segs = loop ? n : n - 1;
    std::vector<glm::vec2> normal(segs);
    for (size_t i = 0; i < segs; ++i) {
        const glm::vec2 d = p[(i + 1) % n] - p[i];
        const float len = glm::length(d);
        // Coinciding points have no direction, so the previous normal is reused and nothing is
        // divided by zero.
        normal[i] = len > 1e-6f ? perp(d / len) : (i > 0 ? normal[i - 1] : glm::vec2(0, 1));
    }
    // Offsets at each point: the mitre of the two segments that meet there, limited.
    std::vector<glm::vec2> off(n);
    for (size_t i = 0; i < n; ++i) {
        // An open end uses its only segment's normal for both sides, which cuts it off square.
        const bool hasPrev = loop || i > 0, hasNext = loop || i + 1 < n;
        const glm::vec2 a = hasPrev ? normal[(i + segs - 1) % segs] : normal[i];
        const glm::vec2 b = hasNext ? normal[i % segs] : a;
        glm::vec2 mdir = a + b;
        const float ml = glm::length(mdir);
        if (ml < 1e-4f) {
            off[i] = b * half; // a full turn back: square it off
            continue;
        }
        mdir /= ml;
        // Dividing by this cosine keeps the width through a corner: a right angle gives about
        // 0.707, so the offset is 1.41 half widths, under the default limit of 4.
        const float cosHalf = std::fmax(glm::dot(mdir, b), 1e-3f);
        off[i] = mdir * std::fmin(half / cosHalf, half * miterLimit);
    }
    const bool dashed = textureMode == TextureMode::Dashed;
    // u grows by 1 per period: width 2 and textureScale 2 repeat every 4 units.
    const float period = width * std::fmax(textureScale, 1e-3f);
    float along = 0;
    for (size_t i = 0; i < segs; ++i) {
        const size_t j = (i + 1) % n;
        const float len = glm::length(p[j] - p[i]);
        UiQuad q;
        q.pos = {p[i] - off[i], p[i] + off[i], p[j] + off[j], p[j] - off[j]};
        const float u0 = along / period + textureOffset, u1 = (along + len) / period + textureOffset;
        q.uv = {glm::vec2(u0, 0), glm::vec2(u0, 1), glm::vec2(u1, 1), glm::vec2(u1, 0)};
        q.color = color;
        if (dashed) q.texture = dashTexture();
        out.AddQuad(q);
        along += len;
    }
}

} // namespace Engine::UI
