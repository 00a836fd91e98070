/*
 * Draws every renderer with a single material copied from the first one's first material. The base
 * class maps the picture, with the extra textures supplied here, and DrawColor puts the result
 * into that copy before each draw.
 */
#include "props/models/ViewModelOldTV.h"

#include "model/params/ParamRead.h"
#include "core/Config.h"
#include "engine/gpu/Material.h"
#include "model/params/PEnum.h"
#include "props/models/DataViewModel.h"
#include "props/models/ModelParams.h"

namespace Quorvel::Models {

void ViewModelOldTV::SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) {
    ViewModelDevice::SetData(node, data);
    // Without a renderer or material to copy from, mat_ stays as it was; while it is null,
    // DrawColor draws nothing.
    if (!Renderers.empty() && !Renderers.front().materials.empty())
        mat_ = std::make_shared<Engine::Material>(*Renderers.front().materials.front());
    if (auto matcap = data ? data->Get<Data::PEnum>("_matcap_texture") : nullptr)
        matcap->Enums = Config::MatCapMaterials();
}

// DefaultTex has two roles: it is the map given to the transform shader and also the picture shown
// when nothing is picked.
void ViewModelOldTV::SetTransformExtras(Engine::Material& mat) const {
    if (DefaultTex) mat.SetTexture("_tex_map", DefaultTex);
    if (MaskTex) mat.SetTexture("_mask", MaskTex);
}

void ViewModelOldTV::DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) {
    auto data = Data();
    if (!mat_ || !data) return;
    // The picture is mapped again for every renderer.
    if (auto pic = Picture()) mat_->SetTexture("_MainTex", pic);
    mat_->SetFloat("_reflection", Data::FloatOf(*data, "_reflection"));
    if (auto cap = MatCapOf("_matcap_texture")) mat_->SetTexture("_MatCap", cap);
    cmd.DrawMesh(Renderers[i].mesh, m, *mat_, 0, 0);
}

} // namespace Quorvel::Models
