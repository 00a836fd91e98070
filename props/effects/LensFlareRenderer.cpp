/*
 * Turns the flares it holds into one mesh of textured, coloured quads. Init finds the camera on
 * the parent object and makes the mesh and material, AddFlare collects flares, Update drops dead
 * ones, and UpdateFlares rebuilds the whole mesh from the elements of those left. Init has to come
 * before UpdateFlares, which returns at once without a mesh. A change to an element or to Time
 * reaches the mesh with the next UpdateFlares.
 */
#include "props/effects/LensFlareRenderer.h"

#include "engine/scene/SceneObject.h"
#include "props/effects/EffectAssets.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Quorvel::AE {

namespace {
constexpr int kCols = 4, kRows = 2;
constexpr const char* kAtlas = "textures/LensFlare/_Atlas";
} // namespace

bool LensFlareBatch::SpriteRect(const std::string& sprite, glm::vec4& rect) {
    static const std::unordered_map<std::string, int> cells = {
        {"_glow", 0}, {"_glint", 1}, {"_streak", 2},   {"_ring", 3},
        {"_iris", 4}, {"_disc", 5},  {"_spectrum", 6}, {"_sparkle", 7},
    };
    auto it = cells.find(sprite);
    if (it == cells.end()) return false;
    // Cell 6, for instance, is column 2 of row 1, which gives x 0.5, y 0, width 0.25 and height
    // 0.5.
    const float w = 1.0f / kCols, h = 1.0f / kRows;
    // Atlas rows are stored top first; texture v runs from the bottom.
    rect = glm::vec4(static_cast<float>(it->second % kCols) * w, 1.0f - static_cast<float>(it->second / kCols + 1) * h,
                     w, h);
    return true;
}

void LensFlareBatch::Init() {
    if (Owner() && Owner()->Parent()) camera_ = Owner()->Parent()->GetComponent<FlareCamera>();
    if (!mesh_) mesh_ = Engine::Mesh::Create();
    if (!material_) {
        auto mat = Renderer::RenderManager::GetMat("LensFlare", "Quorvel/Effects/");
        // The material is copied so that the atlas set below stays with this batch and does not
        // change the one GetMat returned.
        if (mat) material_ = std::make_shared<Engine::Material>(*mat);
        if (material_)
            if (auto atlas = EffectAssets::Texture(kAtlas)) material_->SetTexture("_MainTex", atlas);
    }
}

void LensFlareBatch::AddFlare(LensFlare* flare) {
    if (flare) flares_.emplace_back(flare);
}

void LensFlareBatch::Update() {
    flares_.erase(std::remove_if(flares_.begin(), flares_.end(), [](const auto& f) { return !f; }), flares_.end());
    Dirty = false;
}

void LensFlareBatch::UpdateFlares() {
    if (!mesh_) return;
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> indices;
    const glm::vec2 centre = camera_ ? glm::vec2(camera_->Camera.position) : glm::vec2(0.0f);
    for (const auto& h : flares_) {
        const LensFlare* flare = h.Get();
        if (!flare) continue;
        const glm::vec2 light(flare->LensPosition);
        const glm::vec2 axis = centre - light;
        const float axisAngle = std::atan2(axis.y, axis.x);
        for (const auto& e : flare->Elements) {
            glm::vec4 rect;
            if (!SpriteRect(e.Sprite, rect)) continue;
            const float size = e.Size * e.Scale * flare->GlobalScale;
            // Written as a negated test so that a NaN size is skipped along with zero and negative
            // ones.
            if (!(size > 0.0f)) continue;
            // The axis is not normalised, so an offset counts in light-to-centre distances: with
            // the light at (0.5, 0) and the centre at the origin, offset 2 lands at (-0.5, 0).
            const glm::vec2 at = light + axis * e.Offset;
            const float angle = glm::radians(e.Rotation + e.Spin * Time) + (e.AlongAxis ? axisAngle : 0.0f);
            const glm::vec2 ax(std::cos(angle), std::sin(angle)), ay(-ax.y, ax.x);
            const glm::vec2 hx = ax * (0.5f * size * e.Aspect), hy = ay * (0.5f * size);
            const glm::vec4 col(glm::vec3(e.Color) * glm::vec3(flare->GlobalTint), e.Color.a * flare->GlobalTint.a);
            // Taken before the corners are added, so the indices below point at this quad's own
            // four vertices.
            const auto base = static_cast<std::uint32_t>(verts.size());
            const glm::vec2 corners[4] = {at - hx - hy, at + hx - hy, at + hx + hy, at - hx + hy};
            const glm::vec2 cuv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) {
                verts.emplace_back(corners[k], flare->LensPosition.z);
                uvs.emplace_back(rect.x + cuv[k].x * rect.z, rect.y + cuv[k].y * rect.w);
                colors.push_back(col);
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
        }
    }
    // Runs even when no quad was built, so flares that are gone or shrunk to nothing leave the
    // mesh.
    mesh_->Clear();
    mesh_->SetVertices(std::move(verts));
    mesh_->SetUVs(std::move(uvs));
    mesh_->SetColors(std::move(colors));
    mesh_->SetIndices(std::move(indices));
}

} // namespace Quorvel::AE
