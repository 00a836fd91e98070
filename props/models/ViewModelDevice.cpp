/*
 * Holds what the device models share: the route from the picked image to a texture for the screen,
 * and the loop that draws the renderers in the colour, depth or motion pass. Render3D lets the
 * kind adjust its parts, builds the matrices and hands colour drawing to the kind's DrawColor,
 * which calls Picture when it needs the image. Picture may blit through transMat_ into tempTex_,
 * so SetData has to run first to make that material. The screen target is made on first use and
 * belongs to the model until its destructor releases it.
 */
#include "props/models/ViewModelDevice.h"

#include "model/params/ParamRead.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/mesh/Mesh.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/PEnum.h"
#include "props/models/DataViewModel.h"
#include "props/models/MaterialLook.h"
#include "props/models/ModelParams.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

namespace Quorvel::Models {

using Renderer::RenderManager;

ViewModelDevice::~ViewModelDevice() {
    if (tempTex_) RenderManager::DestroyRT(tempTex_);
}

bool ViewModelDevice::MapsPicture() const { return UseTexTransform(); }

// Tests that the parameter exists, not its value: an offset of (0, 0) still turns mapping on.
bool ViewModelDevice::UseTexTransform() const {
    auto data = Data();
    return data && data->GetParam("_tex_offset");
}

glm::ivec2 ViewModelDevice::ScreenSize() const {
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    return {w, h};
}

// Remaking after a size change relies on DestroyRT leaving tempTex_ empty, since the creation
// below runs only for an empty pointer. Kinds that don't map never get a target.
void ViewModelDevice::CheckCreateTempTex() {
    if (!MapsPicture()) return;
    const glm::ivec2 size = ScreenSize();
    if (tempTex_ && (tempTex_->Width() != size.x || tempTex_->Height() != size.y)) RenderManager::DestroyRT(tempTex_);
    if (!tempTex_) tempTex_ = RenderManager::CreateRT(size.x, size.y, false, false, false);
}

std::shared_ptr<Engine::Texture> ViewModelDevice::MatCapOf(const std::string& key) const {
    auto data = Data();
    return data ? MaterialLook::MatCap(Data::OptionOf(*data, key)) : nullptr;
}

// Either parameter may be absent from a template; its part is then skipped.
void ViewModelDevice::UseReflectionPickers() {
    auto data = Data();
    if (auto pano = data ? data->Get<Data::PEnum>("_material/_panoramic_texture") : nullptr) {
        pano->IsPathPicker = true;
        pano->IsTexturePicker = false;
        pano->PickFilter = Data::PEnum::EPickFilter::Video | Data::PEnum::EPickFilter::Image;
    }
    if (auto matcap = data ? data->Get<Data::PEnum>("_material/_matcap_texture") : nullptr)
        matcap->Enums = Config::MatCapMaterials();
}

// The transform material is made once and kept through later calls. It is a copy because Picture
// writes this model's offset, scale and source into it. TransformShader is virtual, so a kind can
// choose its own shader.
void ViewModelDevice::SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) {
    ViewModel::SetData(node, data);
    if (!transMat_)
        if (auto base = RenderManager::GetMat(TransformShader(), "Quorvel/RenderCommand/"))
            transMat_ = std::make_shared<Engine::Material>(*base);
}

// Can return null when something is picked but yields no texture, so callers test the result
// before setting it. If the target, the transform material or the command buffer is missing, the
// picked image is returned unmapped.
std::shared_ptr<Engine::Texture> ViewModelDevice::Picture() {
    auto data = Data();
    if (!data || Data::FloatOf(*data, "_model_tex") == 0.0f) return DefaultTex;
    auto picker = data->Get<Data::PEnum>("_model_tex");
    std::shared_ptr<Engine::Texture> picked = picker ? picker->GetPickedTexture() : nullptr;
    if (!MapsPicture() || !picked) return picked;
    CheckCreateTempTex();
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!tempTex_ || !transMat_ || !cmd) return picked;
    const Transform t = MapTransform(Data::Vec2Of(*data, "_tex_offset"),
                                     Data::Vec2Of(*data, "_tex_scale", glm::vec2(1)),
                                     static_cast<float>(tempTex_->Width()), static_cast<float>(tempTex_->Height()));
    transMat_->SetVector("_tex_offset", glm::vec4(t.offset, 0, 0));
    transMat_->SetVector("_tex_scale", glm::vec4(t.scale, 0, 0));
    transMat_->SetTexture("_tex_source", picked);
    SetTransformExtras(*transMat_);
    cmd->Blit(picked, tempTex_, transMat_.get(), 0);
    // Picture is called in the middle of drawing, and the blit was aimed at tempTex_. The
    // context's target is set again so that the draws that follow land there and not in the screen
    // target.
    if (auto ctx = OpenProject::Current().Context; ctx && ctx->CurRenderTarget)
        cmd->SetRenderTarget(ctx->CurRenderTarget);
    return tempTex_;
}

void ViewModelDevice::Render3D(int mode) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* node = Layer();
    if (!cmd || !node || !Data()) return;
    // Must come before the loop, because a kind may change localToWorld here and both matrices
    // below read it.
    BeforeMatrices();
    // The floor of 1 keeps the division below from dividing by zero. At 25 fps the previous matrix
    // is taken 0.04 s earlier.
    const float fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
    const glm::mat4 f = Placement();
    const glm::mat4 world = node->GetWorldTransMat3D(node->CCurTime);
    const glm::mat4 prev = node->GetWorldTransMat3D(node->CCurTime - 1.0f / fps);
    for (size_t i = 0; i < Renderers.size(); ++i) {
        ModelRenderer& r = Renderers[i];
        if (!r.mesh || !r.active) continue;
        ResetTransform();
        // Read from the right: the renderer's own matrix, then the layer's, then the placement.
        // Both products use the same localToWorld and placement, so m and p differ only by the
        // layer's movement over one frame.
        const glm::mat4 m = f * world * r.localToWorld, p = f * prev * r.localToWorld;
        if (mode == static_cast<int>(ERenderMode::Color)) {
            // DrawColor draws the renderer's submeshes itself, so the loop below serves only the
            // other passes. There, any mode but Depth is drawn as motion vectors.
            DrawColor(i, m, *cmd);
            continue;
        }
        for (int k = 0; k < r.mesh->SubMeshCount(); ++k) {
            if (mode == static_cast<int>(ERenderMode::Depth)) {
                cmd->DrawMesh(r.mesh, m, *Renderer::GlobalCamera::DepthMat(), k);
            } else {
                cmd->SetGlobalMatrix("_PreviousM", p);
                cmd->SetGlobalMatrix("_CurM", m);
                cmd->DrawMesh(r.mesh, m, *Renderer::GlobalCamera::MotionVectorMat(), k);
            }
        }
    }
}

void ViewModelDevice::RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                               const Engine::RenderTargetIdentifier& target, float w, float h) {
    if (!preview) {
        ViewModel::RenderTo(false, source, target, w, h);
        return;
    }
    if (ThumbnailSetUp(target, w, h)) Render3D(static_cast<int>(ERenderMode::Color));
}

} // namespace Quorvel::Models
