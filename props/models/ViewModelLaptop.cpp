/*
 * Draws a two-part model, a lid that turns with a parameter and a base, giving each submesh a
 * material of its own. SetData copies the template's two material lists. In each Render3D of the
 * base class, BeforeMatrices first writes the lid's angle into its renderer's matrix, and
 * DrawColor then picks the list by renderer and the settings by submesh index, so the order of
 * submeshes in the meshes and of the materials must agree.
 */
#include "props/models/ViewModelLaptop.h"

#include "model/params/ParamRead.h"
#include "core/Config.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "model/params/PEnum.h"
#include "props/models/DataViewModel.h"
#include "props/models/ModelParams.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace Quorvel::Models {

glm::mat4 ViewModelLaptop::Placement() const { return glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -1.0f, 1.6f)); }

// Values are clamped to 0..1 and spread over 180 degrees: 0 gives -90, 0.25 gives -45, 0.5 gives
// 0, and 1 or more gives 90.
float ViewModelLaptop::LidAngle(float animation) {
    return animation < 0.0f ? -90.0f : std::min(animation, 1.0f) * 180.0f - 90.0f;
}

void ViewModelLaptop::SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) {
    ViewModelDevice::SetData(node, data);
    // Cleared first so that a second call replaces the copies instead of appending to them.
    // Entries of the template lists must not be null, as each is dereferenced.
    topMats_.clear();
    bottomMats_.clear();
    for (const auto& m : TopMats) topMats_.push_back(std::make_shared<Engine::Material>(*m));
    for (const auto& m : BottomMats) bottomMats_.push_back(std::make_shared<Engine::Material>(*m));
    if (auto matcap = data ? data->Get<Data::PEnum>("_matcap_texture") : nullptr)
        matcap->Enums = Config::MatCapMaterials();
}

void ViewModelLaptop::BeforeMatrices() {
    auto data = Data();
    if (!data || TopRenderer >= Renderers.size()) return;
    glm::mat4& l2w = Renderers[TopRenderer].localToWorld;
    const glm::vec3 pos(l2w[3]);
    // Built afresh from the position alone, so the angle doesn't add up from frame to frame. Any
    // rotation or scale the matrix held before is dropped.
    l2w = glm::translate(glm::mat4(1.0f), pos) *
          glm::rotate(glm::mat4(1.0f), glm::radians(LidAngle(Data::FloatOf(*data, "_animation"))), glm::vec3(1, 0, 0));
}

// Uses the data untested, which holds because Render3D returns early without it. Submeshes beyond
// the end of the material list are not drawn.
void ViewModelLaptop::DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) {
    auto data = Data();
    const auto& d = *data;
    const glm::vec4 c = Data::ColorOf(d, "_color");
    const glm::vec4 light(Data::Vec3Of(d, "_light_direction"), 0.0f);
    auto matcap = MatCapOf("_matcap_texture");
    ModelRenderer& r = Renderers[i];
    const bool lid = i == TopRenderer;
    auto& mats = lid ? topMats_ : bottomMats_;
    for (size_t j = 0; j < static_cast<size_t>(r.mesh->SubMeshCount()) && j < mats.size(); ++j) {
        Engine::Material& mat = *mats[j];
        // White is the starting value; only the submeshes picked out below take the user's colour,
        // so the textured ones keep their own.
        mat.SetColor("_Color", glm::vec4(1.0f));
        mat.SetVector("_light_direction", light);
        if (lid) {
            if (j == 0) mat.SetColor("_Color", c);
            else if (j == 1) mat.SetColor("_Color", 0.2f * c);
            // Submesh 2 is the screen. Asking for the picture only here means a mapped picture is
            // blitted once per colour pass, not once per submesh.
            if (j == 2) {
                mat.SetFloat("_reflection", Data::FloatOf(d, "_screen_reflection"));
                if (auto pic = Picture()) mat.SetTexture("_MainTex", pic);
            } else if (j >= 3) {
                mat.SetFloat("_reflection", Data::FloatOf(d, "_reflection"));
                if (BlackTex) mat.SetTexture("_MainTex", BlackTex);
            }
        } else {
            // Submesh 2 of the base takes a darker shade: a red of 0.5 becomes 0.45. The factor
            // scales alpha as well.
            if (j == 0) mat.SetColor("_Color", c);
            else if (j == 2) mat.SetColor("_Color", 0.9f * c);
            else if (j == 3 && KeyTex) mat.SetTexture("_MainTex", KeyTex);
            else if (j == 5 && TopLineTex) mat.SetTexture("_MainTex", TopLineTex);
            mat.SetFloat("_reflection", Data::FloatOf(d, "_reflection"));
        }
        if (matcap) mat.SetTexture("_MatCap", matcap);
        cmd.DrawMesh(r.mesh, m, mat, static_cast<int>(j), 0);
    }
}

} // namespace Quorvel::Models
