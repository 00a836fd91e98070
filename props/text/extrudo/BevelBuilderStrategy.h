#pragma once
// A bevel style: adds the band between a glyph's front face and its side walls (and the band at
// the back face) from the glyph's attribute rings alone.
#include "props/text/extrudo/ExtrudoMeshParameter.h"
#include "props/text/extrudo/MeshAttributes.h"

#include <functional>
#include <memory>

namespace Halvane::Extrudo {

class BevelBuilderStrategy {
public:
    explicit BevelBuilderStrategy(std::shared_ptr<ExtrudoMeshParameter> meshParameter);
    virtual ~BevelBuilderStrategy() = default;

    // Appends the front band as a new index array (the Bevel submesh, right after the faces).
    virtual void AddBevelFrontFacesToMesh(MeshAttributes& meshAttribs) = 0;
    // Appends the back band to the Bevel submesh; the front band must be there already.
    virtual void AddBevelBackfacesToMesh(MeshAttributes& meshAttribs) = 0;

    const float ROOT_TWO_TIMES_BEVEL; // a 45-degree chamfer's width across a straight edge

protected:
    struct BandVertex {
        glm::vec3 Position{0.0f};
        glm::vec3 Normal{0.0f};
        glm::vec2 UV{0.0f};
    };
    // Fills the inner and outer vertex of one ring entry.
    using EntryFn = std::function<void(const ContourVertexAttributes&, BandVertex& inner, BandVertex& outer)>;

    // Two vertices per entry of `ring`, consecutive entries joined by quads (wound the other way
    // on the back band), triangles appended to `triangles`.
    static void AppendRingStrip(MeshAttributes& m, const AttributeRing& ring, bool backBand, const EntryFn& fn,
                                std::vector<std::uint32_t>& triangles);
    // AppendRingStrip over every ring of the glyph.
    static void AppendPass(MeshAttributes& m, bool backBand, const EntryFn& fn, std::vector<std::uint32_t>& triangles);
    // The front band becomes a new submesh; the back band joins the Bevel submesh.
    static void StoreBand(MeshAttributes& m, bool backBand, std::vector<std::uint32_t> triangles);
    // Face texture coordinates of a ring point and of its offset point at the band's outer edge.
    glm::vec2 FaceUV(const ContourVertexAttributes& e, bool outer) const;

    std::shared_ptr<ExtrudoMeshParameter> meshParameter_;
};

} // namespace Halvane::Extrudo
