#pragma once
// Placement of one visible glyph: name (character, line index, index within the line), position
// and rotation in the text's local space, and the bounds of its built mesh.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace Halvane::Extrudo {

struct GlyphBox {
    glm::vec3 Center{0.0f};
    glm::vec3 Extents{0.0f};
};

struct TransForQV {
    explicit TransForQV(std::u16string name) : Name(std::move(name)) {}

    std::u16string Name;
    glm::vec3 Position{0.0f};
    glm::quat Rotation{0.0f, 0.0f, 0.0f, 0.0f}; // zero until the layouter writes it
    GlyphBox Bounds;
};

} // namespace Halvane::Extrudo
