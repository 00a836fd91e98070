/*
 * Draws the shards of a fracture prop with poses taken from the prop at the layer's current time.
 * The colour pass sets the shared material globals once, then the light matrix and the draw for
 * each shard; the depth and motion passes use the global camera's materials instead. Material
 * settings are looked up by name in the prop's parameter list, with defaults or older names where
 * an entry is absent. Nothing is drawn without a layer and a shared command buffer.
 */
#include "props/mesh/ViewFractureMesh.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/CubeTexture.h"
#include "engine/gpu/Material.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "props/mesh/DataFracture.h"
#include "props/mesh/MaterialLook.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::Mesh {

using Renderer::GlobalCamera;
using Renderer::RenderManager;

namespace {
void ConfigureTemplate(Engine::SceneObject& root) { root.AddComponent<ViewFractureMesh>(); }


// Returns null for a null list, an absent name or a parameter of another type. The first entry
// with the name decides, even if a later one would have the wanted type.
template <class T>
T* Member(Data::PList* list, const std::string& key) {
    if (!list) return nullptr;
    for (const auto& p : list->List)
        if (p && p->Name == key) return dynamic_cast<T*>(p.get());
    return nullptr;
}

// Both functions hold the command buffer by reference, so the sink must not outlive it.
LookSink GlobalsOf(Engine::CommandBuffer& cmd) {
    return {[&cmd](const std::string& name, const std::shared_ptr<Engine::Texture>& t) {
                cmd.SetGlobalTexture(name, t);
            },
            [&cmd](const std::string& name, int v) { cmd.SetGlobalInt(name, v); }};
}
} // namespace

void ViewFractureMesh::RegisterTemplate() {
    if (!Engine::Templates::Has(kTemplatePath)) Engine::Templates::Register(kTemplatePath, ConfigureTemplate);
}

std::shared_ptr<Engine::Material> ViewFractureMesh::GetMaterial() const {
    return RenderManager::GetMat("fracture_shard", "Quorvel/RenderCommand/");
}

Data::PList* ViewFractureMesh::PMaterial() const {
    if (!data_) return nullptr;
    if (auto* m = dynamic_cast<Data::PList*>(data_->GetParam("_material").get())) return m;
    return dynamic_cast<Data::PList*>(data_->GetParam("_light").get()); // the older layout's name
}

void ViewFractureMesh::Render2D(const Engine::RenderTargetIdentifier& source,
                                const Engine::RenderTargetIdentifier& target) {
    if (auto cmd = RenderManager::SharedCommandBuffer) cmd->Blit(source, target);
}

// Without a type parameter it sets material 0 with full reflection and the default matcap, and
// leaves the other globals alone. Otherwise type 0 takes a matcap, 1 a cube map and any other
// value a panoramic picture from a picked node.
void ViewFractureMesh::SetMaterial1(Engine::CommandBuffer& cmd) {
    auto* list = PMaterial();
    auto* type = Member<Data::AnimParam>(list, "_type");
    if (!type) type = Member<Data::AnimParam>(list, "_material");
    if (!type) {
        cmd.SetGlobalInt("_material", 0);
        cmd.SetGlobalFloat("_reflection", 1.0f);
        if (auto tex = LoadTextureResource("Texture/M0")) cmd.SetGlobalTexture("_mat_cap", tex);
        return;
    }
    // The value may be animated, so it is cut to a whole number: 1.9 still selects type 1.
    const int T = Engine::SaturateToInt<int>(std::trunc(type->Eval()));
    cmd.SetGlobalInt("_material", T);
    auto* reflection = Member<Data::AnimParam>(list, "_reflection");
    cmd.SetGlobalFloat("_reflection", reflection ? reflection->Eval() : 1.0f);
    auto* diffusion = Member<Data::AnimParam>(list, "_diffusion");
    cmd.SetGlobalFloat("_diffusion", diffusion ? diffusion->Eval() : 0.0f);
    auto* mode = Member<Data::AnimParam>(list, "_reflection_mode");
    cmd.SetGlobalInt("_reflection_mode", mode ? Engine::SaturateToInt<int>(std::trunc(mode->Eval())) : 0);
    if (T == 1) {
        auto* env = Member<Data::PEnum>(list, "_environment_texture");
        if (auto cube = Engine::CubeTexture::Load("CubeMap/" + (env ? env->GetEnumStr() : std::string())))
            cmd.SetGlobalTexture("_cube", cube);
    } else if (T == 0) {
        if (auto* matcap = Member<Data::PEnum>(list, "_matcap_texture"))
            SetMatcap(matcap->GetEnumStr(), GlobalsOf(cmd));
    } else if (auto* pano = Member<Data::PEnum>(list, "_panoramic_texture")) {
        SetPanoramic(dynamic_cast<Logic::Node*>(pano->GetPickedNode()), GlobalsOf(cmd));
    }
}

// The light direction is stored in turns, so 0.25 becomes 90 degrees. The turn is applied after
// the shard's matrix and the product inverted, so the result differs from shard to shard and has
// to be set before each draw. Without the parameter the global keeps its earlier value.
void ViewFractureMesh::SetMaterial2(Engine::CommandBuffer& cmd, const glm::mat4& matrix) {
    auto* light = Member<Data::PVector3>(PMaterial(), "_light_direction");
    if (!light) return;
    cmd.SetGlobalMatrix("_WorldToObject", glm::inverse(EulerDegrees(light->EvalVec3() * 360.0f) * matrix));
}

// Modes other than colour and depth take the motion branch. Shards without a mesh are skipped but
// keep their index, because the same index selects the recorded pose.
void ViewFractureMesh::Render3D(int mode) {
    auto* layer = (data_ ? data_->Layer() : nullptr);
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!layer || !cmd) return;
    const float t = layer->CCurTime;
    const glm::mat4 W = layer->GetWorldTransMat3D(t);
    const auto& shards = data_->Shards();
    if (mode == static_cast<int>(ERenderMode::Color)) {
        auto mat = GetMaterial();
        if (!mat) return;
        // Set once, ahead of the loop, because these values are the same for all the shards.
        SetMaterial1(*cmd);
        for (size_t i = 0; i < shards.size(); ++i) {
            if (!shards[i].mesh) continue;
            const glm::mat4 M = W * data_->GePhysicsMat(static_cast<int>(i), t);
            SetMaterial2(*cmd, M);
            cmd->DrawMesh(shards[i].mesh, M, *mat);
        }
    } else if (mode == static_cast<int>(ERenderMode::Depth)) {
        for (size_t i = 0; i < shards.size(); ++i)
            if (shards[i].mesh)
                cmd->DrawMesh(shards[i].mesh, W * data_->GePhysicsMat(static_cast<int>(i), t),
                              *GlobalCamera::DepthMat());
    } else {
        // One frame back, for instance 1/30 s at 30 FPS. Both the layer matrix and the shard pose
        // are taken at that time, so the motion covers the layer's movement as well as the shard's
        // own.
        const float tp = t - 1.0f / ProjectConfig::Instance().FPS();
        const glm::mat4 Wp = layer->GetWorldTransMat3D(tp);
        for (size_t i = 0; i < shards.size(); ++i) {
            if (!shards[i].mesh) continue;
            const glm::mat4 cur = W * data_->GePhysicsMat(static_cast<int>(i), t);
            cmd->SetGlobalMatrix("_PreviousM", Wp * data_->GePhysicsMat(static_cast<int>(i), tp));
            // Both matrices have to be set before this shard's draw, since the next shard
            // overwrites them.
            cmd->SetGlobalMatrix("_CurM", cur);
            cmd->DrawMesh(shards[i].mesh, cur, *GlobalCamera::MotionVectorMat());
        }
    }
}

} // namespace Quorvel::Mesh
