/*
 * Builds each glyph's mesh in a fixed order: tessellated front face, back face, bevel, side walls.
 * The front face and its outline rings come from the font's cache, or are made and stored there
 * before the later steps add to them. Both ways of adding glyphs share this path: one returns the
 * meshes and records their bounds, the other attaches them to scene objects. Empty buffers mean
 * that a glyph gets no mesh, and the later steps pass them over.
 */
#include "props/text/extrudo/ExtrudoGlyphBuilder.h"

#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "props/text/extrudo/BevelBuilder.h"
#include "props/text/extrudo/GlyphContourTesselator.h"
#include "props/text/extrudo/GlyphMeshFilter.h"
#include "props/text/extrudo/Utf16.h"

#include <exception>
#include <limits>

namespace Halvane::Extrudo {

namespace {
// The smallest positive float, so a value below it is zero or negative.
constexpr float kSmallest = std::numeric_limits<float>::denorm_min();
}

ExtrudoGlyphBuilder::ExtrudoGlyphBuilder(std::shared_ptr<ExtrudoMeshParameter> meshParameter,
                                         std::shared_ptr<IExtrudoFont> font)
    : meshParameter_(std::move(meshParameter)), font_(std::move(font)),
      pathBuilder_(std::make_unique<OpenCSPathBuilder>(font_)), glyphMeshes_(font_->GlyphMeshAttributesHash()) {}

ExtrudoGlyphBuilder::Buffers ExtrudoGlyphBuilder::build(char16_t c) {
    Buffers m;
    try {
        const auto cached = glyphMeshes_->find(c);
        if (cached != glyphMeshes_->end()) {
            // A copy, because the back face and sides are appended to it and the cached entry must
            // stay a front face only.
            m = *cached->second;
        } else {
            m.emplace();
            ApplyFrontface(m, c);
            // Characters the font lacks aren't cached, so each occurrence looks them up and warns
            // again.
            if (m) (*glyphMeshes_)[c] = std::make_shared<MeshAttributes>(*m);
        }
        ApplyBackface(m);
        ApplySides(m);
    } catch (const std::exception& e) {
        // An exception costs this one glyph; the rest of the text is still built.
        Engine::Log::Error("ExtrudoGlyphBuilder: the glyph '" + Utf16ToUtf8(std::u16string(1, c)) +
                           "' could not be built: " + e.what());
        m.reset();
    }
    return m;
}

std::shared_ptr<Engine::Mesh> ExtrudoGlyphBuilder::makeMesh(const MeshAttributes& m, float size) {
    auto mesh = m.ToMesh(size);
    if (meshParameter_->GenerateTangents()) mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    return mesh;
}

std::vector<std::shared_ptr<Engine::Mesh>> ExtrudoGlyphBuilder::AddGlyphMeshs(std::vector<TransForQV>& transforms,
                                                                              float size) {
    std::vector<std::shared_ptr<Engine::Mesh>> meshes;
    meshes.reserve(transforms.size());
    for (auto& record : transforms) {
        Buffers m;
        if (!record.Name.empty()) m = build(record.Name[0]);
        if (!m) {
            // The null entry keeps mesh i matched to record i; the record's bounds stay as they
            // were.
            meshes.push_back(nullptr);
            continue;
        }
        auto mesh = makeMesh(*m, size);
        mesh->SetName(Utf16ToUtf8(record.Name));
        const Engine::Bounds& b = mesh->GetBounds();
        record.Bounds.Center = b.Center();
        // Extents are half the size: a glyph 2 wide has an extent of 1.
        record.Bounds.Extents = b.Size() * 0.5f;
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

std::vector<GlyphMeshFilter*>
ExtrudoGlyphBuilder::AddGlyphMeshFilters(const std::vector<Engine::SceneObject*>& transforms, float size) {
    std::vector<GlyphMeshFilter*> filters;
    for (Engine::SceneObject* object : transforms) {
        // The object's name supplies the character. Skipped objects leave no entry, so the result
        // can be shorter than the input and its indexes needn't match.
        if (!object || object->Name().empty()) continue;
        const std::u16string name = Utf8ToUtf16(object->Name());
        Buffers m = build(name[0]);
        if (!m) continue;
        auto mesh = makeMesh(*m, size);
        mesh->SetName(object->Name());
        auto* filter = object->AddComponent<GlyphMeshFilter>();
        filter->SharedMesh = std::move(mesh);
        filters.push_back(filter);
    }
    return filters;
}

void ExtrudoGlyphBuilder::ApplyFrontface(Buffers& meshAttribs, char16_t selectedChar) {
    const auto glyph = font_->GetGlyph(selectedChar);
    // Glyph index 0 is the font's "missing glyph" slot, so it counts as undefined.
    if (!glyph || glyph->Index == 0) {
        meshAttribs.reset();
        Engine::Log::Warning("Current font does not contain a definition for '" +
                             Utf16ToUtf8(std::u16string(1, selectedChar)) + "'.");
        return;
    }
    if (!meshAttribs) meshAttribs.emplace();
    GlyphContourTesselator tess(static_cast<double>(meshParameter_->Resolution()), true);
    pathBuilder_->ApplyTesselator(&tess, glyph.get());
    MeshAttributes& m = *meshAttribs;
    m.Verticies = tess.Verticies();
    // The first index list holds front and back faces; the walls get a list of their own.
    m.Indicies.resize(1);
    m.Indicies[0] = tess.Indices();
    m.Normals = tess.Normals();
    m.UVs.clear();
    // Texture coordinates are the outline's own x and y, not scaled to the range 0 to 1.
    for (const auto& v : m.Verticies) m.UVs.emplace_back(v.x, v.y);
    CalculateVertexAttributes(m, tess.Contours);
}

void ExtrudoGlyphBuilder::ApplyBackface(Buffers& meshAttribs) {
    if (!meshAttribs || !meshParameter_->HasBackface()) return;
    MeshAttributes& m = *meshAttribs;
    // There is a bevel at both ends of the depth: with depth 1 and bevel 0.1 the back face lies at
    // z = 1.2.
    const glm::vec3 shift(0.0f, 0.0f, meshParameter_->Depth() + 2 * meshParameter_->Bevel());
    // Taken before the arrays grow: it is both the loop's limit and the offset from a front vertex
    // to its back twin.
    const auto n = static_cast<std::uint32_t>(m.Verticies.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        m.Verticies.push_back(m.Verticies[i] + shift);
        m.Normals.emplace_back(0.0f, 0.0f, 1.0f);
        m.UVs.push_back(m.UVs[i]);
    }
    // Every back triangle is its front triangle turned round.
    std::vector<std::uint32_t> faces = m.Indicies[0];
    // Reading backwards flips the winding: with n = 4 the triangle 0, 1, 2 becomes 6, 5, 4. The
    // result is gathered in a separate vector since appending to the list being read could
    // invalidate the iterators.
    for (auto it = m.Indicies[0].rbegin(); it != m.Indicies[0].rend(); ++it) faces.push_back(*it + n);
    m.Indicies[0] = std::move(faces);
}

void ExtrudoGlyphBuilder::ApplySides(Buffers& meshAttribs) {
    if (!meshAttribs) return;
    const float bevel = meshParameter_->Bevel(), depth = meshParameter_->Depth();
    if (bevel < kSmallest && depth < kSmallest) return;
    if (bevel > 0) {
        BevelBuilder bevels(meshParameter_);
        bevels.AddBevelFrontFacesToMesh(*meshAttribs);
        if (meshParameter_->HasBackface()) bevels.AddBevelBackfacesToMesh(*meshAttribs);
    }
    // The walls start at whatever vertex count they find, so they needn't know how many vertices
    // the bevels added.
    if (depth > 0) AddSidesToMesh(*meshAttribs);
}

void ExtrudoGlyphBuilder::AddSidesToMesh(MeshAttributes& m) {
    const float bevel = meshParameter_->Bevel(), depth = meshParameter_->Depth();
    const glm::vec3 back(0.0f, 0.0f, depth);
    auto base = static_cast<std::uint32_t>(m.Verticies.size());
    std::vector<std::uint32_t> triangles;
    for (const auto& ring : m.VertexAttributes) {
        if (!ring) continue;
        for (const auto& e : *ring) {
            // The wall starts where the front bevel ends; with bevel 0 that is the outline point
            // itself.
            const glm::vec3 front = e.VertexPosition + e.BevelVertexDirection * bevel;
            m.Verticies.push_back(front);
            m.Verticies.push_back(front + back);
            m.Normals.push_back(e.Normal);
            m.Normals.push_back(e.Normal);
            // The first coordinate runs from 0 at the front to the depth at the back, so it grows
            // with the extrusion.
            m.UVs.emplace_back(0.0f, e.VDistanceBevel);
            m.UVs.emplace_back(depth, e.VDistanceBevel);
        }
        // Three entries give two quads, with base 0 as 0, 1, 2, 2, 1, 3 and 2, 3, 4, 4, 3, 5. No
        // quad joins the last entry to the first, so a closed outline must repeat its start at the
        // end. Writing j + 1 < size also keeps an empty ring from underflowing.
        for (std::uint32_t j = 0; j + 1 < ring->size(); ++j) {
            const std::uint32_t b = base + 2 * j;
            triangles.insert(triangles.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
        }
        // Each ring entry added two vertices, so the next ring starts that far on.
        base += 2 * static_cast<std::uint32_t>(ring->size());
    }
    m.Indicies.push_back(std::move(triangles));
}

void ExtrudoGlyphBuilder::CalculateVertexAttributes(MeshAttributes& meshAttribs, const std::vector<Contour>& contours) {
    // Old rings are dropped first. A contour that yields no ring is left out and so gets no walls.
    meshAttribs.VertexAttributes = {};
    for (const auto& contour : contours)
        if (auto ring = CalculateVertexAttributes(contour))
            meshAttribs.VertexAttributes.push_back(std::make_shared<const AttributeRing>(std::move(*ring)));
}

std::optional<AttributeRing> ExtrudoGlyphBuilder::CalculateVertexAttributes(const Contour& contour) {
    // The current bevel goes into the ring, which is cached with the front face; a changed bevel
    // therefore needs a fresh cache.
    return BuildAttributeRing(contour, meshParameter_->Bevel());
}

} // namespace Halvane::Extrudo
