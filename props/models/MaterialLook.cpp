/*
 * Fills a material with the settings of one lighting look. Apply reads the look's type from the
 * prop, fetches only the texture that type needs through MatCap, Environment or Panoramic, and
 * then sets the light matrix and the reflection values whatever the type is. The class holds no
 * state, so each call to Apply reads the prop afresh.
 */
#include "props/models/MaterialLook.h"

#include "model/params/ParamRead.h"
#include "engine/gpu/CubeTexture.h"
#include "engine/gpu/Material.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/params/PEnum.h"
#include "props/mesh/MaterialLook.h"
#include "props/models/ModelParams.h"


namespace Quorvel::Models {

std::shared_ptr<Engine::Texture> MaterialLook::MatCap(const std::string& option) {
    return Mesh::LoadTextureResource(Mesh::MatcapTexturePath(option));
}

std::shared_ptr<Engine::Texture> MaterialLook::Environment(const std::string& option) {
    return Engine::CubeTexture::Load("CubeMap/" + option);
}

std::optional<MaterialLook::Panorama> MaterialLook::Panoramic(const Data::PEnum* picker) {
    auto* picked = picker ? dynamic_cast<Logic::Node*>(picker->GetPickedNode()) : nullptr;
    if (!picked || !(Logic::IsKind(picked, Logic::kNodeMediaImage) || Logic::IsKind(picked, Logic::kNodeMediaVideo)))
        return std::nullopt;
    // The first texture source among the layer's render properties wins. Its picture may still be
    // null, so a returned Panorama does not promise a texture.
    for (const auto& p : picked->GetRenderProperties(true))
        if (auto ts = std::dynamic_pointer_cast<Data::DataTexSource>(p)) return Panorama{ts->Picture(), ts->IsVideo()};
    return std::nullopt;
}

void MaterialLook::Apply(const Data::NData& d, const glm::mat4& world, Engine::Material& mat) {
    const int type = Data::IntOf(d, "_material/_type");
    mat.SetInt("_material_type", type);
    // The branch numbers are the positions of the choices in the "_type" row of
    // AddModelMaterialRows and must change with them. When a texture is not found, nothing is set,
    // so the material keeps what it held in that slot.
    if (type == 1) {
        if (auto tex = MatCap(Data::OptionOf(d, "_material/_lighting_textures"))) mat.SetTexture("_mat_cap", tex);
    } else if (type == 2) {
        if (auto cube = Environment(Data::OptionOf(d, "_material/_environment_texture"))) mat.SetTexture("_cube", cube);
    } else if (type == 3) {
        if (auto pano = Panoramic(d.Get<Data::PEnum>("_material/_panoramic_texture").get())) {
            if (pano->texture) mat.SetTexture("_panoramic_texture", pano->texture);
            mat.SetInt("_panoramic_upside_down", pano->upsideDown ? 1 : 0);
        }
    }
    // Read from the right: the inverse takes a world vector into the layer's space, then the light
    // turn rotates it there. `world` must be invertible.
    mat.SetMatrix("_WorldToObject",
                  ModelParams::LightRotation(Data::Vec3Of(d, "_material/_light_direction")) * glm::inverse(world));
    mat.SetFloat("_reflection", Data::FloatOf(d, "_material/_reflection"));
    mat.SetFloat("_diffusion", Data::FloatOf(d, "_material/_diffusion"));
    mat.SetInt("_reflection_mode", Data::IntOf(d, "_material/_reflection_mode"));
}

} // namespace Quorvel::Models
