/*
 * Builds the sloped band for front and back in a single pass, where addBand sets positions and
 * texture coordinates and asks the virtual BandNormals for the shading. Because the styles differ
 * only in that hook, a change to addBand alters all three.
 */
#include "props/text/extrudo/ChamferBevelBuilder.h"

#include "props/text/extrudo/Contour.h"

namespace Halvane::Extrudo {

namespace {
const glm::vec3 kTowardsBack(0.0f, 0.0f, 1.0f);
const glm::vec3 kFrontNormal(0.0f, 0.0f, -1.0f);
} // namespace

void ChamferBevelBuilder::AddBevelFrontFacesToMesh(MeshAttributes& meshAttribs) { addBand(meshAttribs, false); }
void ChamferBevelBuilder::AddBevelBackfacesToMesh(MeshAttributes& meshAttribs) { addBand(meshAttribs, true); }

void ChamferBevelBuilder::addBand(MeshAttributes& m, bool back) {
    const float b = meshParameter_->Bevel(), d = meshParameter_->Depth();
    const bool faceUVs = meshParameter_->UseFaceUVs();
    std::vector<std::uint32_t> triangles;
    AppendPass(
        m, back,
        [&](const ContourVertexAttributes& e, BandVertex& in, BandVertex& out) {
            const glm::vec3& p = e.VertexPosition;
            const glm::vec3 offset = e.BevelVertexDirection * b;
            // The offset carries z = b itself. With d = 10 and b = 2 the back band slopes from
            // depth 14 to 12.
            in.Position = back ? p + kTowardsBack * (d + 2 * b) : p;
            out.Position = back ? p + offset + kTowardsBack * d : p + offset;
            BandNormals(e.Normal, back, in.Normal, out.Normal);
            in.UV = faceUVs ? FaceUV(e, false) : glm::vec2(0, e.VDistanceContour);
            out.UV = faceUVs ? FaceUV(e, true) : glm::vec2(ROOT_TWO_TIMES_BEVEL, e.VDistanceBevel);
        },
        triangles);
    StoreBand(m, back, std::move(triangles));
}

// The two ends get different normals, so lighting blends from the face to the side across the
// band.
void BevelBuilderRound::BandNormals(const glm::vec3& n, bool back, glm::vec3& inner, glm::vec3& outer) const {
    inner = back ? kTowardsBack : kFrontNormal;
    outer = n;
}

// One shared normal at both ends gives the band an even shade across its width.
void BevelBuilderFlat::BandNormals(const glm::vec3& n, bool back, glm::vec3& inner, glm::vec3& outer) const {
    inner = outer = Contour::Normalized(n + (back ? kTowardsBack : kFrontNormal) * meshParameter_->Bevel());
}

// Round's two normals swapped: the side normal sits at the face's edge and the face normal at the
// outer edge.
void BevelBuilderChiseled::BandNormals(const glm::vec3& n, bool back, glm::vec3& inner, glm::vec3& outer) const {
    inner = n;
    outer = back ? kTowardsBack : kFrontNormal;
}

} // namespace Halvane::Extrudo
