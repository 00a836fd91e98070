#pragma once
// The textures of the lighting looks the model views share: a matcap by option ("M16|Icon:
// Texture/M16"), an environment cube map by option ("E2"), and the picture of the image or video
// layer a panoramic picker names.
#include "engine/gpu/Texture.h"

#include <glm/mat4x4.hpp>

#include <memory>
#include <optional>
#include <string>

namespace Engine {
class Material;
}
namespace Quorvel::Data {
class NData;
class PEnum;
} // namespace Quorvel::Data

namespace Quorvel::Models {

class MaterialLook {
public:
    static std::shared_ptr<Engine::Texture> MatCap(const std::string& option);
    static std::shared_ptr<Engine::Texture> Environment(const std::string& option);
    struct Panorama {
        std::shared_ptr<Engine::Texture> texture;
        bool upsideDown = false; // video pictures arrive upside down
    };
    // None when nothing is picked or the picked layer is not an image or video layer.
    static std::optional<Panorama> Panoramic(const Data::PEnum* picker);
    // The look of a generator prop's "_material" list on `mat` (the globals of
    // Include/GeneratorLook.glsl): its type, the matcap, cube map or panorama the type needs, the
    // light turn times the inverse of the layer's world matrix `world`, reflection, diffusion and
    // mode (0 when missing).
    static void Apply(const Data::NData& prop, const glm::mat4& world, Engine::Material& mat);
};

} // namespace Quorvel::Models
