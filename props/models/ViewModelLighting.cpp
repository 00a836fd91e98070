/*
 * Draws a model's meshes with one material filled from parameters that the code itself declares.
 * CreateData adds those parameters to the ones the base class makes. On each Render3D, SetMaterial
 * reads them back by the same names and writes them, with the picture and the chosen look, into
 * the material that RenderManager hands out. Depth and motion passes use the global camera's
 * materials instead, and a prop without the expected parameters falls back to its renderers' own
 * materials in the colour pass.
 */
#include "props/models/ViewModelLighting.h"

#include "model/params/ParamRead.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "model/nodes/Node.h"
#include "model/params/PEnum.h"
#include "model/params/ParamServices.h"
#include "model/params/ParamTable.h"
#include "props/models/DataViewModel.h"
#include "props/models/MaterialLook.h"
#include "props/models/ModelParams.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Models {

// The names are the contract with SetMaterial, which looks the values up by string, so a parameter
// renamed here must be renamed there too.
std::shared_ptr<Data::DataViewModel> ViewModelLighting::CreateData(const std::string& name, Logic::Node* node) {
    auto data = ViewModel::CreateData(name, node);
    using namespace Data;
    constexpr auto kNone = EParamInfluencer::None;
    ParamTable t(*data);
    t.TexturePicker("_model_tex").Clamp();
    t.Vec2("_tex_scale", {4, 4}, {0, 0}, {5, 5}).CanSync();
    t.Vec2("_tex_offset", {-0.45f, 0.25f}, {0, 0}, {3, 3});
    // The option's index is what counts: 0 is the matcap, 1 the environment map and 2 the
    // panorama. The ShownWhen lists below and the branches in SetMaterial use these numbers, so
    // reordering the options means changing both.
    t.Choice("_material", 0, {"_MatCap", "_ReflectionEnvironment", "_ReflectionPanoramic"}).Influence(kNone);
    t.Choice("_matcap_texture", 0, Config::MatCapMaterials()).Influence(kNone).ShownWhen("_material", {0});
    t.Choice("_environment_texture", 0, Config::RelectionEnvMaterials()).Influence(kNone).ShownWhen("_material", {1});
    t.Picker("_panoramic_texture", PEnum::EPickFilter::Video | PEnum::EPickFilter::Image)
        .Influence(kNone)
        .ShownWhen("_material", {2});
    t.Vec3("_light_direction", {0, 0.1f, 0}, glm::vec3(0), glm::vec3(1));
    t.Float("_reflection", 1, 0, 1).AboveZero();
    t.Float("_diffusion", 0.5f, 0, 1).Clamp();
    // Shown for the two reflection looks only, though SetMaterial writes its value for the matcap
    // too.
    t.Choice("_reflection_mode", 0, {"_Multiply", "_Add"}).Influence(kNone).ShownWhen("_material", {1, 2});
    t.Float("_opacity", 1, 0, 1).Clamp();
    t.Color("_tint", 0, 0, 0, 0);
    return data;
}

bool ViewModelLighting::SetMaterial(Engine::Material& mat) const {
    auto data = Data();
    auto* node = Layer();
    // Tested before anything is written, so that on false the caller can draw with other materials
    // and find this one untouched.
    if (!data || !data->GetParam("_model_tex")) return false;
    const auto& d = *data;
    const glm::mat4 world = node ? node->GetWorldTransMat3D(node->CCurTime) : glm::mat4(1.0f);
    // The inverse takes world space back into the layer's space, and the light rotation is applied
    // after it. The light setting thus turns this matrix only and leaves the mesh where it is. The
    // renderer's localToWorld is not included, as one matrix serves all the meshes. Without a
    // layer the world matrix is the identity.
    mat.SetMatrix("_WorldToObject",
                  ModelParams::LightRotation(Data::Vec3Of(d, "_light_direction")) * glm::inverse(world));
    std::shared_ptr<Engine::Texture> picture;
    // A value of 0 means nothing is picked, and then the picker isn't asked.
    if (Data::FloatOf(d, "_model_tex") != 0.0f)
        if (auto picker = d.Get<Data::PEnum>("_model_tex")) picture = picker->GetPickedTexture();
    // Stands in both when nothing is picked and when the pick yields no texture. Checker is a
    // callable that may be unset, hence the test before the call.
    if (!picture && Data::ParamServices::Get().Tree.Checker) picture = Data::ParamServices::Get().Tree.Checker();
    if (picture) mat.SetTexture("_model_tex", picture);
    if (MaskTex) mat.SetTexture("_mask_tex", MaskTex);
    const int m = Data::IntOf(d, "_material");
    mat.SetInt("_material", m);
    mat.SetFloat("_reflection", Data::FloatOf(d, "_reflection"));
    mat.SetFloat("_diffusion", Data::FloatOf(d, "_diffusion"));
    mat.SetFloat("_opacity", Data::FloatOf(d, "_opacity"));
    mat.SetInt("_reflection_mode", Data::IntOf(d, "_reflection_mode"));
    mat.SetColor("_tint", Data::ColorOf(d, "_tint"));
    // Only the chosen look's texture is looked up and set. Any value other than 0 or 1 takes the
    // panorama branch.
    if (m == 1) {
        if (auto cube = MaterialLook::Environment(Data::OptionOf(d, "_environment_texture")))
            mat.SetTexture("_cube", cube);
    } else if (m == 0) {
        if (auto tex = MaterialLook::MatCap(Data::OptionOf(d, "_matcap_texture"))) mat.SetTexture("_mat_cap", tex);
    } else if (auto pano = MaterialLook::Panoramic(d.Get<Data::PEnum>("_panoramic_texture").get())) {
        if (pano->texture) mat.SetTexture("_panoramic_texture", pano->texture);
        mat.SetInt("_panoramic_upside_down", pano->upsideDown ? 1 : 0);
    }
    return true;
}

// The material is filled anew at each call, before the loop, because it comes from RenderManager
// and is not a copy owned by this model. All meshes then draw with the same values.
void ViewModelLighting::Render3D(int mode) {
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    auto* node = Layer();
    if (!cmd || !node) return;
    auto mat = Renderer::RenderManager::GetMat("custom_model_mask", "Quorvel/RenderCommand/");
    const bool ok = mat && SetMaterial(*mat);
    const glm::mat4 world = node->GetWorldTransMat3D(node->CCurTime);
    // One frame earlier, for the motion pass: 1/50 s at 50 fps. The rate is held at 1 or more so
    // that a rate of 0 can't cause a division by zero.
    const glm::mat4 prev = node->GetWorldTransMat3D(node->CCurTime -
                                                    1.0f / std::max(ProjectConfig::Instance().FPS(), 1.0f));
    for (auto& r : Renderers) {
        if (!r.mesh || !r.active) continue;
        ResetTransform();
        const glm::mat4 m = world * r.localToWorld, p = prev * r.localToWorld;
        for (int k = 0; k < r.mesh->SubMeshCount(); ++k) {
            if (mode == static_cast<int>(ERenderMode::Depth)) {
                cmd->DrawMesh(r.mesh, m, *Renderer::GlobalCamera::DepthMat(), k);
            } else if (mode == static_cast<int>(ERenderMode::Motion)) {
                // Set before each draw because the matrices differ from renderer to renderer and
                // the motion material takes them from these globals.
                cmd->SetGlobalMatrix("_PreviousM", p);
                cmd->SetGlobalMatrix("_CurM", m);
                cmd->DrawMesh(r.mesh, m, *Renderer::GlobalCamera::MotionVectorMat(), k);
            } else if (ok) {
                // Reached by any mode that is neither Depth nor Motion. Without a filled material,
                // the branch below draws only the submeshes that have a material of their own.
                cmd->DrawMesh(r.mesh, m, *mat, k, 0);
            } else if (k < static_cast<int>(r.materials.size())) {
                cmd->DrawMesh(r.mesh, m, *r.materials[static_cast<size_t>(k)], k, 0);
            }
        }
    }
}

void ViewModelLighting::RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                                 const Engine::RenderTargetIdentifier& target, float w, float h) {
    if (!preview) {
        ViewModel::RenderTo(false, source, target, w, h);
        return;
    }
    // The set-up has to come first: Render3D takes no target or size, so the thumbnail's reach the
    // drawing only through this call.
    ThumbnailSetUp(target, w, h);
    Render3D(static_cast<int>(ERenderMode::Color));
}

} // namespace Quorvel::Models
