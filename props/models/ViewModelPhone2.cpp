/*
 * Draws a phone submesh by submesh, each with either its own standard material or its own
 * reflection material. SetData copies both sets from the templates, DrawColor writes the layer's
 * parameters into them, and GetMat picks the one the submesh is drawn with. The preview flag that
 * RenderTo raises travels through the base class to DrawColor, where it decides whether the screen
 * glows. SetData has to run before the first draw, because both lists are empty until then.
 */
#include "props/models/ViewModelPhone2.h"

#include "model/params/ParamRead.h"
#include "core/Config.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "model/params/PEnum.h"
#include "props/models/DataViewModel.h"
#include "props/models/MaterialLook.h"
#include "props/models/ModelParams.h"

#include <algorithm>

namespace Quorvel::Models {

namespace {
// Parts that keep their standard material under the matcap and environment looks.
constexpr size_t kAlwaysStandard[] = {2, 3, 4, 5, 7, 8, 10, 12};
} // namespace

void ViewModelPhone2::SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) {
    ViewModelDevice::SetData(node, data);
    UseReflectionPickers();
    standard_.clear();
    reflection_.clear();
    for (const auto& m : StandardMaterials) {
        standard_.push_back(std::make_shared<Engine::Material>(*m));
        // Without a reflection template the standard one is copied instead, so both lists have the
        // same length and one index works for either.
        reflection_.push_back(ReflectionMaterial ? std::make_shared<Engine::Material>(*ReflectionMaterial)
                                                 : std::make_shared<Engine::Material>(*m));
    }
    isPreview_ = false;
}

// Type 0 takes the standard material for every part, types 1 and 2 keep it for the listed parts,
// and other types take the reflection material throughout. With type 1, submesh 4 is standard and
// submesh 6 reflective; with type 3 both are reflective. The index is not checked here, so the
// caller must keep it below the list size.
Engine::Material& ViewModelPhone2::GetMat(size_t idx) {
    auto data = Data();
    const int t = data ? Data::IntOf(*data, "_material/_type") : 0;
    if (t == 0) return *standard_[idx];
    if (t == 1 || t == 2)
        return std::find(std::begin(kAlwaysStandard), std::end(kAlwaysStandard), idx) != std::end(kAlwaysStandard)
                   ? *standard_[idx]
                   : *reflection_[idx];
    return *reflection_[idx];
}

void ViewModelPhone2::DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) {
    auto data = Data();
    const auto& d = *data;
    ModelRenderer& r = Renderers[i];
    const int t = Data::IntOf(d, "_material/_type");
    const glm::vec3 v = Data::Vec3Of(d, "_material/_light_direction");
    std::shared_ptr<Engine::Texture> picture;
    // Stops at the shorter of the mesh and the material list, so extra submeshes stay undrawn and
    // no index runs past either list.
    for (size_t idx = 0; idx < static_cast<size_t>(r.mesh->SubMeshCount()) && idx < standard_.size(); ++idx) {
        // Weakens the shine of single parts: with metallic 0.8 and side reflection 0.5, submesh 5
        // gets 0.4 and an unlisted part keeps 0.8.
        const float q = idx == 1 || idx == 14 ? Data::FloatOf(d, "_material/_screen_reflection")
                        : idx == 5            ? Data::FloatOf(d, "_material/_side_reflection")
                        : idx == 9            ? Data::FloatOf(d, "_material/_back_reflection")
                                              : 1.0f;
        standard_[idx]->SetFloat("_Metallic", Data::FloatOf(d, "_material/_metallic") * q);
        standard_[idx]->SetFloat("_Glossiness", Data::FloatOf(d, "_material/_smoothness") * q);
        if (t != 0) {
            auto& rm = *reflection_[idx];
            rm.SetInt("_material", t);
            rm.SetInt("_reflection_mode", Data::IntOf(d, "_material/_reflection_mode"));
            rm.SetVector("_light_direction", glm::vec4(v, 0.0f));
            rm.SetFloat("_reflection", Data::FloatOf(d, "_material/_reflection") * q);
            if (auto cube = MaterialLook::Environment(Data::OptionOf(d, "_material/_environment_texture")))
                rm.SetTexture("_Cube", cube);
            if (auto cap = MatCapOf("_material/_matcap_texture")) rm.SetTexture("_mat_cap", cap);
            if (auto pano = MaterialLook::Panoramic(d.Get<Data::PEnum>("_material/_panoramic_texture").get())) {
                if (pano->texture) cmd.SetGlobalTexture("_panoramic_texture", pano->texture);
                cmd.SetGlobalInt("_panoramic_upside_down", pano->upsideDown ? 1 : 0);
            }
        }
        Engine::Material& mat = GetMat(idx);
        switch (idx) {
        case 0: mat.SetColor("_Color", Data::ColorOf(d, "_color/_edge_color")); break;
        case 4:
        case 10: {
            glm::vec4 glass = Data::ColorOf(d, "_color/_glass_color");
            // Halves the alpha of a local copy, so a parameter alpha of 0.8 draws as 0.4 and the
            // parameter itself stays as set.
            glass.a *= 0.5f;
            mat.SetColor("_Color", glass);
            break;
        }
        case 5: mat.SetColor("_Color", Data::ColorOf(d, "_color/_side_color")); break;
        case 6: mat.SetColor("_Color", Data::ColorOf(d, "_color/_button_color")); break;
        case 9: mat.SetColor("_Color", Data::ColorOf(d, "_color/_back_color")); break;
        case 15: mat.SetColor("_Color", Data::ColorOf(d, "_color/_screen_edge_color")); break;
        case 7:
            if (FlashTex) mat.SetTexture("_MainTex", FlashTex);
            break;
        case 8:
            if (MicTex) mat.SetTexture("_MainTex", MicTex);
            break;
        case 14:
            // The material outlives the draw, so the keyword is set both ways; otherwise a
            // thumbnail's glow would carry over into the next normal render.
            if (isPreview_) mat.EnableKeyword("_EMISSION");
            else mat.DisableKeyword("_EMISSION");
            if (!picture) picture = Picture();
            if (picture) mat.SetTexture("_MainTex", picture);
            break;
        default: break;
        }
        cmd.DrawMesh(r.mesh, m, mat, static_cast<int>(idx), 0);
    }
}

void ViewModelPhone2::RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                               const Engine::RenderTargetIdentifier& target, float w, float h) {
    isPreview_ = preview;
    ViewModelDevice::RenderTo(preview, source, target, w, h);
    isPreview_ = false;
}

} // namespace Quorvel::Models
