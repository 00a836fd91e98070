/*
 * Draws a two-part model in which renderer 0 is the body and any other renderer is the screen.
 * SetData gives the model its own copies of the template's materials. The base class's Render3D
 * then calls DrawColor for each renderer, which writes the current parameters and the picture into
 * those copies, asks MaterialOf for the one that fits and draws every submesh with it.
 */
#include "props/models/ViewModelCamera.h"

#include "model/params/ParamRead.h"
#include "core/Config.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "model/params/PEnum.h"
#include "props/models/DataViewModel.h"
#include "props/models/MaterialLook.h"
#include "props/models/ModelParams.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Models {

namespace {
// A null template material gives a null copy, which DrawColor tests for. Writing to the copy
// leaves the template's material as it was.
std::shared_ptr<Engine::Material> Copy(const std::shared_ptr<Engine::Material>& m) {
    return m ? std::make_shared<Engine::Material>(*m) : nullptr;
}
} // namespace

// The rotation stands on the right, so it acts first: the point (0, 0, 1) turns to (0, 0, -1) and
// then moves to (0, -0.68, 1).
glm::mat4 ViewModelCamera::Placement() const {
    return glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.68f, 2.0f)) *
           glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(0, 1, 0));
}

void ViewModelCamera::SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) {
    ViewModelDevice::SetData(node, data);
    UseReflectionPickers();
    camera_ = Copy(CameraMat);
    screen_ = Copy(ScreenMat);
    reflection_ = Copy(ReflectionMat);
    // A second copy of the same source, because body and screen need different "_reflection" and
    // "_MainTex" values.
    reflectionScreen_ = Copy(ReflectionMat);
}

// Dereferences the copies untested, so SetData must have run with the template materials in place.
Engine::Material& ViewModelCamera::MaterialOf(size_t i) {
    auto data = Data();
    const bool reflect = data && Data::IntOf(*data, "_material/_type") != 0;
    if (i == 0) return reflect ? *reflection_ : *camera_;
    return reflect ? *reflectionScreen_ : *screen_;
}

void ViewModelCamera::DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) {
    auto data = Data();
    // reflectionScreen_ needs no test here: it has the same source as reflection_, so the two are
    // null together.
    if (!data || !camera_ || !screen_ || !reflection_) return;
    const auto& d = *data;
    const int t = Data::IntOf(d, "_material/_type");
    auto picture = Picture();
    screen_->SetColor("_Color", glm::vec4(1.0f));
    screen_->SetFloat("_GlossMapScale", Data::FloatOf(d, "_material/_screen_metallic"));
    if (picture) screen_->SetTexture("_MainTex", picture);
    if (t != 0) {
        const glm::vec4 v(Data::Vec3Of(d, "_material/_light_direction"), 0.0f);
        auto cube = MaterialLook::Environment(Data::OptionOf(d, "_material/_environment_texture"));
        auto cap = MatCapOf("_material/_matcap_texture");
        for (auto* rm : {reflection_.get(), reflectionScreen_.get()}) {
            rm->SetInt("_material", t);
            rm->SetInt("_reflection_mode", 0);
            rm->SetVector("_light_direction", v);
            rm->SetColor("_Color", glm::vec4(0, 0, 0, 1));
            if (cube) rm->SetTexture("_Cube", cube);
            if (cap) rm->SetTexture("_mat_cap", cap);
        }
        reflection_->SetFloat("_reflection", Data::FloatOf(d, "_material/_reflection"));
        if (CameraTex) reflection_->SetTexture("_MainTex", CameraTex);
        reflectionScreen_->SetFloat("_reflection", Data::FloatOf(d, "_material/_screen_reflection"));
        if (picture) reflectionScreen_->SetTexture("_MainTex", picture);
        // The panorama is set through command buffer globals, unlike the cube map and matcap,
        // which go into both reflection materials.
        if (auto pano = MaterialLook::Panoramic(d.Get<Data::PEnum>("_material/_panoramic_texture").get())) {
            if (pano->texture) cmd.SetGlobalTexture("_panoramic_texture", pano->texture);
            cmd.SetGlobalInt("_panoramic_upside_down", pano->upsideDown ? 1 : 0);
        }
    } else {
        camera_->SetColor("_Color", glm::vec4(1.0f));
        camera_->SetFloat("_GlossMapScale", Data::FloatOf(d, "_material/_metallic"));
        if (CameraTex) camera_->SetTexture("_MainTex", CameraTex);
    }
    Engine::Material& mat = MaterialOf(i);
    for (int k = 0; k < Renderers[i].mesh->SubMeshCount(); ++k) cmd.DrawMesh(Renderers[i].mesh, m, mat, k, 0);
}

} // namespace Quorvel::Models
