#pragma once
// Builds one mesh per placed glyph: front face from the outline, optional back face, bevel and
// side walls, in the glyph's own space (front at z = 0 facing -z, extrusion towards +z).
// Repeated characters share one outline read through the font's front-face cache.
#include "props/text/extrudo/AttributeRingBuilder.h"
#include "props/text/extrudo/ExtrudoMeshParameter.h"
#include "props/text/extrudo/IExtrudoFont.h"
#include "props/text/extrudo/IPathBuilder.h"
#include "props/text/extrudo/MeshAttributes.h"
#include "props/text/extrudo/TransForQV.h"

#include <memory>
#include <optional>
#include <vector>

namespace Engine {
class Mesh;
class SceneObject;
} // namespace Engine

namespace Halvane::Extrudo {

class GlyphMeshFilter;

class ExtrudoGlyphBuilder {
public:
    using Buffers = std::optional<MeshAttributes>; // empty: the glyph has no mesh

    ExtrudoGlyphBuilder(std::shared_ptr<ExtrudoMeshParameter> meshParameter, std::shared_ptr<IExtrudoFont> font);

    // One entry per record, in order; null for a character the font does not define. Writes the
    // Bounds of every record that got a mesh.
    std::vector<std::shared_ptr<Engine::Mesh>> AddGlyphMeshs(std::vector<TransForQV>& transforms, float size);
    // One filter component per object whose character the font defines, attached to it.
    std::vector<GlyphMeshFilter*> AddGlyphMeshFilters(const std::vector<Engine::SceneObject*>& transforms, float size);

    void ApplyFrontface(Buffers& meshAttribs, char16_t selectedChar);
    void ApplyBackface(Buffers& meshAttribs);
    void ApplySides(Buffers& meshAttribs);
    void AddSidesToMesh(MeshAttributes& meshAttribs);
    void CalculateVertexAttributes(MeshAttributes& meshAttribs, const std::vector<Contour>& contours);
    std::optional<AttributeRing> CalculateVertexAttributes(const Contour& contour);

private:
    // Front face from the cache or the outline, then back face and sides.
    Buffers build(char16_t c);
    std::shared_ptr<Engine::Mesh> makeMesh(const MeshAttributes& m, float size);

    std::shared_ptr<ExtrudoMeshParameter> meshParameter_;
    std::shared_ptr<IExtrudoFont> font_;
    std::unique_ptr<IPathBuilder> pathBuilder_;
    std::shared_ptr<GlyphMeshCache> glyphMeshes_;
};

} // namespace Halvane::Extrudo
