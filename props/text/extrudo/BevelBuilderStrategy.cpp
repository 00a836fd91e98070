/*
 * Turns attribute rings into triangle strips for the bevel styles. AppendPass walks the glyph's
 * rings, AppendRingStrip writes vertices to the mesh but collects indices in the caller's list,
 * and StoreBand finally moves that list into the mesh.
 */
#include "props/text/extrudo/BevelBuilderStrategy.h"

#include "props/text/extrudo/ExtrudoTypes.h"

namespace Halvane::Extrudo {

// ROOT_TWO_TIMES_BEVEL is declared before meshParameter_, so it reads the pointer before the move
// empties it; keep that member order.
BevelBuilderStrategy::BevelBuilderStrategy(std::shared_ptr<ExtrudoMeshParameter> meshParameter)
    : ROOT_TWO_TIMES_BEVEL(meshParameter->Bevel() * 1.4142135f), meshParameter_(std::move(meshParameter)) {}

void BevelBuilderStrategy::AppendRingStrip(MeshAttributes& m, const AttributeRing& ring, bool backBand,
                                           const EntryFn& fn, std::vector<std::uint32_t>& triangles) {
    // Taken before any vertex is added, so the indices stay right when earlier rings or passes
    // have filled the mesh.
    const auto base = static_cast<std::uint32_t>(m.Verticies.size());
    for (const auto& e : ring) {
        BandVertex inner, outer;
        fn(e, inner, outer);
        for (const BandVertex* v : {&inner, &outer}) {
            m.Verticies.push_back(v->Position);
            m.Normals.push_back(v->Normal);
            m.UVs.push_back(v->UV);
        }
    }
    // Nothing joins the last entry to the first, so a closed band needs a ring that repeats its
    // start. Writing j + 1 also keeps an empty ring from wrapping below zero.
    for (std::uint32_t j = 0; j + 1 < ring.size(); ++j) {
        const std::uint32_t k = base + 2 * j;
        // For k = 0 the front gets 0 1 2 and 2 1 3, the back the same triangles reversed.
        if (backBand) triangles.insert(triangles.end(), {k + 3, k + 1, k + 2, k + 2, k + 1, k});
        else triangles.insert(triangles.end(), {k, k + 1, k + 2, k + 2, k + 1, k + 3});
    }
}

void BevelBuilderStrategy::AppendPass(MeshAttributes& m, bool backBand, const EntryFn& fn,
                                      std::vector<std::uint32_t>& triangles) {
    for (const auto& ring : m.VertexAttributes)
        if (ring) AppendRingStrip(m, *ring, backBand, fn, triangles);
}

void BevelBuilderStrategy::StoreBand(MeshAttributes& m, bool backBand, std::vector<std::uint32_t> triangles) {
    constexpr auto bevel = static_cast<size_t>(GlyphParts::Bevel);
    if (!backBand || m.Indicies.size() <= bevel) {
        m.Indicies.push_back(std::move(triangles));
        return;
    }
    std::vector<std::uint32_t> joined = m.Indicies[bevel];
    joined.insert(joined.end(), triangles.begin(), triangles.end());
    m.Indicies[bevel] = std::move(joined);
}

glm::vec2 BevelBuilderStrategy::FaceUV(const ContourVertexAttributes& e, bool outer) const {
    const glm::vec3& p = e.VertexPosition;
    if (!outer) return {p.x, p.y};
    const float b = meshParameter_->Bevel();
    return {p.x + e.BevelVertexDirection.x * b, p.y + e.BevelVertexDirection.y * b};
}

} // namespace Halvane::Extrudo
