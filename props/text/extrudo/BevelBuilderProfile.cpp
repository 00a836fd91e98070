/*
 * Sweeps the contour rings along the bevel profile's keys and adds one strip of triangles per pair
 * of keys. The constructor supplies keys where the profile has too few, and keys() reads them
 * afresh for each build. Front and back share addBand, which measures the back from the far end of
 * the glyph. The rings in VertexAttributes must be filled before either call, since they are what
 * is swept.
 */
#include "props/text/extrudo/BevelBuilderProfile.h"

#include "props/text/extrudo/Contour.h"

#include <algorithm>
#include <cmath>

namespace Halvane::Extrudo {

namespace {
const glm::vec3 kTowardsBack(0.0f, 0.0f, 1.0f);
}

BevelBuilderProfile::BevelBuilderProfile(std::shared_ptr<ExtrudoMeshParameter> meshParameter)
    : BevelBuilderStrategy(std::move(meshParameter)) {
    const float b = meshParameter_->Bevel();
    const auto& curve = meshParameter_->BevelProfile();
    // The added keys go into the curve held by the settings, so other readers of that curve see
    // them too.
    if (curve && curve->Length() <= 1) {
        curve->AddKey(0, 0);
        curve->AddKey(b, b);
    } else if (!curve) {
        fallback_ = {{0, 0, 0, 0}, {b, b, 0, 0}};
    }
}

std::vector<CurveKey> BevelBuilderProfile::keys() const {
    const auto& curve = meshParameter_->BevelProfile();
    return curve ? curve->Keys() : fallback_;
}

void BevelBuilderProfile::AddBevelFrontFacesToMesh(MeshAttributes& m) { addBand(m, false); }
void BevelBuilderProfile::AddBevelBackfacesToMesh(MeshAttributes& m) { addBand(m, true); }

void BevelBuilderProfile::addBand(MeshAttributes& m, bool back) {
    const float b = meshParameter_->Bevel(), d = meshParameter_->Depth();
    const auto k = keys();
    std::vector<std::uint32_t> triangles;
    for (const auto& ring : m.VertexAttributes) {
        if (!ring) continue;
        float acc = 0;
        // Written as i + 1 because size() - 1 would wrap around on an empty list; fewer than two
        // keys give no strip.
        for (size_t i = 0; i + 1 < k.size(); ++i) {
            const float ta = k[i].Time, wa = k[i].Value, tb = k[i + 1].Time, wb = k[i + 1].Value;
            const float dt = tb - ta, dv = wb - wa;
            const float len = std::sqrt(dt * dt + dv * dv) * b;
            AppendRingStrip(
                m, *ring, back,
                [&](const ContourVertexAttributes& e, BandVertex& in, BandVertex& out) {
                    const glm::vec3& p = e.VertexPosition;
                    // The direction's z is dropped because the depth comes from the key time.
                    const glm::vec3 o(e.BevelVertexDirection.x * b, e.BevelVertexDirection.y * b, 0.0f);
                    if (back) {
                        const glm::vec3 backEdge = p + kTowardsBack * (d + 2 * b);
                        in.Position = backEdge - kTowardsBack * (ta * b) + o * wa;
                        out.Position = backEdge - kTowardsBack * (tb * b) + o * wb;
                    } else {
                        in.Position = p + kTowardsBack * (ta * b) + o * wa;
                        out.Position = p + kTowardsBack * (tb * b) + o * wb;
                    }
                    const glm::vec3& n = e.Normal;
                    // The normal stands at right angles to the profile step: with no outward
                    // change it is the contour normal, with no depth change it points straight
                    // along z.
                    in.Normal = out.Normal = Contour::Normalized({n.x * dt, n.y * dt, back ? dv : -dv});
                    const float vc = e.VDistanceContour, vb = e.VDistanceBevel;
                    // With vc 2 and vb 3, an offset of 0.5 gives v 2.5; offsets above 1 stay at 3.
                    in.UV = {acc, vc + (vb - vc) * std::clamp(wa, 0.0f, 1.0f)};
                    out.UV = {acc + len, vc + (vb - vc) * std::clamp(wb, 0.0f, 1.0f)};
                },
                triangles);
            acc += len;
        }
    }
    StoreBand(m, back, std::move(triangles));
}

} // namespace Halvane::Extrudo
