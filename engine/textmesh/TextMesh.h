#pragma once
// The signed-distance text mesh: a component that lays a plain string out with a FontAsset inside
// a text box (the rectangle `RectSize`, centred on its object) and builds one quad per visible
// character, one sub-mesh per atlas page. Text is taken literally (no rich-text tags); '\n' breaks
// a line and words wrap inside the box. Modifiers edit `Info()` and call UpdateVertexData.
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/textmesh/FontAsset.h"
#include "engine/textmesh/TextLayout.h"

#include <array>
#include <memory>
#include <string>

namespace Engine {

class TextMesh : public Component {
public:
    // World units of the em at font size 1 are the font size itself.
    std::string text;
    TextAlignment alignment = TextAlignment::Center;
    float characterSpacing = 0; // in hundredths of an em
    TextFontStyle fontStyle = TextFontStyle::Normal;
    glm::vec4 margin{0.0f}; // left, top, right, bottom, inside the rectangle
    float fontSize = 1.0f;
    bool enableVertexGradient = false;
    // Corner colours in the order top-left, top-right, bottom-left, bottom-right.
    std::array<glm::vec4, 4> colorGradient{glm::vec4(1.0f), glm::vec4(1.0f), glm::vec4(1.0f), glm::vec4(1.0f)};
    glm::vec2 RectSize{16.0f, 9.0f};

    std::shared_ptr<FontAsset> font;
    std::shared_ptr<Material> fontMaterial;

    // Lays the text out and rebuilds the mesh (vertex data, margin box, mesh, padding).
    void ForceMeshUpdate();
    // Lays the text out without touching the mesh.
    void ComputeLayout();
    // Uploads the vertices, colours and UVs of Info() into the mesh.
    void UpdateVertexData();

    TextInfo& Info() { return info_; }
    const TextInfo& Info() const { return info_; }
    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
    // The font material for sub-mesh `page`: a copy with that page's atlas as "_MainTex" and the
    // layout's SDF settings ("_GradientScale", "_TextureWidth", "_TextureHeight", "_WeightBold").
    std::shared_ptr<Material> PageMaterial(int page) const;

    // The rectangle's corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The object's world scale per axis (the product of the local scales up the chain).
    glm::vec3 LossyScale() const;
    // A local direction turned into world space by the object's rotation (scale not applied).
    glm::vec3 TransformDirection(const glm::vec3& d) const;

private:
    void Layout();
    void BuildMesh();
    TextInfo info_;
    std::shared_ptr<Mesh> mesh_ = Mesh::Create(); // empty until the first update
};

} // namespace Engine
