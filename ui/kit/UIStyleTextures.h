#pragma once
// The shared textures of the theme service, drawn here: the checkerboard behind transparent
// previews, the stand-ins for images and videos that cannot be decoded, and the solid and
// dashed strips of screen-space lines. Each is made on first use and kept.
#include "engine/gpu/Texture.h"

#include <memory>

namespace Quorvel::UI {

struct UIStyleTextures {
    static std::shared_ptr<Engine::Texture2D> Checker();
    static std::shared_ptr<Engine::Texture2D> ImageBrokenBkg();
    static std::shared_ptr<Engine::Texture2D> VideoBrokenBkg();
    static std::shared_ptr<Engine::Texture2D> LineTexture();
    static std::shared_ptr<Engine::Texture2D> Dashtexture();
};

} // namespace Quorvel::UI
