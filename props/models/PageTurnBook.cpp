/*
 * Builds and bends the page strips of a book. Rebuild makes the meshes with fixed UVs and indices,
 * and UpdateMeshes later replaces only their positions and normals. SetPosition just stores the
 * clamped position, so UpdateMeshes has to follow it before the pages move.
 */
#include "props/models/PageTurnBook.h"

#include "engine/mesh/Mesh.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Models {

void PageTurnBook::Rebuild(int pages) {
    pages_.clear();
    for (int i = 0; i < std::max(pages, 0); ++i) {
        auto m = Engine::Mesh::Create();
        std::vector<glm::vec2> uv;
        std::vector<std::uint32_t> idx;
        for (int c = 0; c <= kColumns; ++c)
            for (int r = 0; r < 2; ++r) uv.emplace_back(static_cast<float>(c) / kColumns, static_cast<float>(r));
        for (int c = 0; c < kColumns; ++c) {
            const auto a = static_cast<std::uint32_t>(c * 2);
            idx.insert(idx.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
        // These zeros only give the mesh its 18 vertices, one for each UV; UpdateMeshes writes the
        // real positions and must keep the same order, column by column with two rows each.
        m->SetVertices(std::vector<glm::vec3>(uv.size(), glm::vec3(0.0f)));
        m->SetUVs(std::move(uv));
        // Front and back share the strip: sub-mesh 0 and 1 are the two sides.
        m->SetSubMeshCount(2);
        m->SetIndices(idx, 0);
        // Swapping two corners of each triangle reverses its winding for the back side. It has to
        // come after sub-mesh 0 has received the unswapped list.
        for (size_t k = 0; k < idx.size(); k += 3) std::swap(idx[k + 1], idx[k + 2]);
        m->SetIndices(std::move(idx), 1);
        pages_.push_back(std::move(m));
    }
    // The page count may have shrunk, so the old position is clamped again.
    SetPosition(position_);
    UpdateMeshes();
}

void PageTurnBook::SetPosition(float p) {
    // std::clamp would let a NaN through, so a value that is not finite becomes 0 first.
    position_ = std::clamp(std::isfinite(p) ? p : 0.0f, 0.0f, static_cast<float>(pages_.size()));
}

// At position 1.25, page 0 is fully turned, page 1 a quarter and page 2 not at all.
float PageTurnBook::Turn(int i) const { return std::clamp(position_ - static_cast<float>(i), 0.0f, 1.0f); }

void PageTurnBook::UpdateMeshes() {
    const int n = PageCount();
    for (int i = 0; i < n; ++i) {
        const float f = Turn(i);
        // Unturned pages stack from the top of the right pile down, turned ones on the left.
        const float lift = kPageGap * static_cast<float>(f < 0.5f ? n - i : i + 1);
        std::vector<glm::vec3> v;
        std::vector<glm::vec3> normals;
        for (int c = 0; c <= kColumns; ++c) {
            const float x = static_cast<float>(c) / kColumns;
            // The free edge lags mid-turn: the angle grows more slowly away from the spine.
            const float lag = 0.35f * std::sin(3.1415927f * f) * x;
            // Halfway through a turn the spine stands at 90 degrees, while the free edge has 0.5 -
            // 0.35 x 0.5 = 0.325 of a half turn, 58.5 degrees. At either end the lag is zero and
            // the page lies flat.
            const float a = 3.1415927f * std::clamp(f - lag * (1.0f - f), 0.0f, 1.0f);
            const glm::vec3 p(x * std::cos(a), 0.0f, -x * std::sin(a) - lift);
            for (int r = 0; r < 2; ++r) {
                v.emplace_back(p.x, static_cast<float>(r) - 0.5f, p.z);
                normals.emplace_back(-std::sin(a), 0.0f, -std::cos(a));
            }
        }
        pages_[static_cast<size_t>(i)]->SetVertices(std::move(v));
        pages_[static_cast<size_t>(i)]->SetNormals(std::move(normals));
    }
}

} // namespace Quorvel::Models
