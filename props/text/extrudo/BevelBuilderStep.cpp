/*
 * Builds a stepped edge band in two passes over the glyph's rings. Each pass hands AppendPass a
 * lambda that fills an inner and an outer vertex per ring entry. Both passes add to one triangle
 * list, which StoreBand files once at the end. The corner between riser and tread is emitted in
 * both passes, so each surface keeps its own normal and the edge stays sharp.
 */
#include "props/text/extrudo/BevelBuilderStep.h"

namespace Halvane::Extrudo {

namespace {
const glm::vec3 kTowardsBack(0.0f, 0.0f, 1.0f);
const glm::vec3 kFrontNormal(0.0f, 0.0f, -1.0f);
} // namespace

void BevelBuilderStep::AddBevelFrontFacesToMesh(MeshAttributes& m) {
    const float b = meshParameter_->Bevel();
    const bool faceUVs = meshParameter_->UseFaceUVs();
    std::vector<std::uint32_t> triangles;
    for (int pass = 0; pass < 2; ++pass) {
        const bool riser = pass == 0;
        AppendPass(
            m, false,
            [&](const ContourVertexAttributes& e, BandVertex& in, BandVertex& out) {
                const glm::vec3& p = e.VertexPosition;
                in.Position = riser ? p : p + kTowardsBack * b;
                // The bevel direction has z = 1, so the tread's outer vertex already lies at depth
                // b, level with its inner one.
                out.Position = riser ? p + kTowardsBack * b : p + e.BevelVertexDirection * b;
                in.Normal = out.Normal = riser ? e.Normal : kFrontNormal;
                // u runs on from riser to tread: a bevel of 2 gives 0 to 2, then 2 to 4.
                const float u0 = riser ? 0.0f : b;
                in.UV = faceUVs ? FaceUV(e, false) : glm::vec2(u0, e.VDistanceContour);
                out.UV = faceUVs ? FaceUV(e, true) : glm::vec2(u0 + b, e.VDistanceBevel);
            },
            triangles);
    }
    StoreBand(m, false, std::move(triangles));
}

void BevelBuilderStep::AddBevelBackfacesToMesh(MeshAttributes& m) {
    const float b = meshParameter_->Bevel(), d = meshParameter_->Depth();
    std::vector<std::uint32_t> triangles;
    for (int pass = 0; pass < 2; ++pass) {
        const bool riser = pass == 0;
        AppendPass(
            m, true,
            [&](const ContourVertexAttributes& e, BandVertex& in, BandVertex& out) {
                const glm::vec3& p = e.VertexPosition;
                in.Position = riser ? p + kTowardsBack * (d + 2 * b) : p + kTowardsBack * (d + b);
                // The direction's own z adds b to d. With d = 10 and b = 2 the riser runs from 14
                // to 12 and the tread stays at 12.
                out.Position = riser ? p + kTowardsBack * (d + b) : p + e.BevelVertexDirection * b + kTowardsBack * d;
                in.Normal = out.Normal = riser ? e.Normal : kTowardsBack;
                const float u0 = riser ? 0.0f : b;
                in.UV = glm::vec2(u0, e.VDistanceContour);
                out.UV = glm::vec2(u0 + b, e.VDistanceBevel);
            },
            triangles);
    }
    StoreBand(m, true, std::move(triangles));
}

} // namespace Halvane::Extrudo
