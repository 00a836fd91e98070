#pragma once
// A rectangle of a texture shown by an Image: the whole texture or a part of an atlas.
#include "engine/gpu/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace Engine::UI {

struct Sprite {
    std::shared_ptr<Texture> texture;
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};
    glm::vec2 pixelSize{0.0f}; // size in texels
    std::string name;

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, const std::string& name = "");
};

} // namespace Engine::UI
