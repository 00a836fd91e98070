#pragma once
// The textures of the lighting looks the model views share: a matcap by option ("M16|Icon:
// Texture/M16"), an environment cube map by option ("E2"), and the picture of the image or video
// layer a panoramic picker names.
#include "engine/gpu/Texture.h"

#include <memory>
#include <optional>
#include <string>

namespace Quorvel::Data {
class PEnum;
}

namespace Quorvel::Models {

class MaterialLook {
public:
    // Texture resources (rows flipped to bottom first), cached by path; none when absent.
    static std::shared_ptr<Engine::Texture> TextureResource(const std::string& path);
    static std::shared_ptr<Engine::Texture> MatCap(const std::string& option);
    static std::shared_ptr<Engine::Texture> Environment(const std::string& option);
    struct Panorama {
        std::shared_ptr<Engine::Texture> texture;
        bool upsideDown = false; // video pictures arrive upside down
    };
    // None when nothing is picked or the picked layer is not an image or video layer.
    static std::optional<Panorama> Panoramic(const Data::PEnum* picker);
};

} // namespace Quorvel::Models
