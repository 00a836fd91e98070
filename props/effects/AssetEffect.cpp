/*
 * Supplies the default behaviour of an effect: a single blit through its lazily made material,
 * plus the ways to run it outside the normal layer render. The preview paths first set the globals
 * the shader reads, then let the owning DataEffect write its parameters, and only then call the
 * virtual Render, so a subclass's own passes run with the same setup. The remaining helpers give
 * sizes, temporary targets and camera state for use in such passes.
 */
#include "props/effects/AssetEffect.h"
#include "model/OpenProject.h"

#include "model/ProjectConfig.h"
#include "core/Env.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "engine/log/Log.h"
#include "model/params/ParamServices.h"
#include "props/effects/DataEffect.h"
#include "props/effects/EffectAssets.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::AE {

// Built on first use and then kept, so a Shader assigned later has no effect while mat_ is set.
const std::shared_ptr<Engine::Material>& AssetEffect::Mat() {
    if (!mat_) mat_ = Shader ? std::make_shared<Engine::Material>(Shader) : Engine::Material::Create("");
    return mat_;
}

void AssetEffect::GetTempRT(Engine::CommandBuffer& cmd, const std::string& name, int width, int height) {
    cmd.GetTemporaryRT(name, width, height, 0, Engine::FilterMode::Bilinear, Engine::TextureFormat::RGBA8);
}

void AssetEffect::ReleaseTempRT(Engine::CommandBuffer& cmd, const std::string& name) { cmd.ReleaseTemporaryRT(name); }

// Prefers the actual size of the root's render texture; the configured resolution stands in while
// there is no root or it has no texture.
void AssetEffect::RootSize(int& width, int& height) {
    if (Quorvel::OpenProject::Current().Root && Quorvel::OpenProject::Current().Root->RT) {
        width = Quorvel::OpenProject::Current().Root->RT->Width();
        height = Quorvel::OpenProject::Current().Root->RT->Height();
    } else {
        ProjectConfig::Instance().GetRes(width, height, false);
    }
}

void AssetEffect::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, bool) {
    cmd.Blit(source, target, Mat(), 0);
}

// Records into the shared command buffer without beginning or ending a render, so the caller must
// have one open.
void AssetEffect::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                  const std::shared_ptr<Engine::RenderTexture>& preview) {
    // On Android these two assets leave the preview as it was.
    if (Env::IsAndroid() && (Name == "_Coin" || Name == "_WaterCaustics3")) return;
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    auto* owner = dynamic_cast<Data::DataEffect*>(data_);
    if (!cmd || !owner || !source || !preview) return;
    if (auto* ae = owner->AE(); ae && ae->UseTextureWrap()) cmd->SetGlobalTexture("_SourceTexMirror", source);
    std::shared_ptr<Engine::Texture> shown = source;
    if (owner->DataPath.find("_Fill") != std::string::npos) {
        // A fill's thumbnail shows over the UI style's checker (none without the UI: the source).
        const auto& checker = Data::ParamServices::Get().Tree.Checker;
        if (auto tex = checker ? checker() : nullptr) shown = tex;
    }
    // Only this global gets the checker; the blit in Render still takes the original source.
    cmd->SetGlobalTexture("_SourceTex", shown);
    cmd->SetGlobalVector("_viewport_ratio", glm::vec4(1.0f, 1.0f, 0.0f, 0.0f));
    // Has to precede Render, since commands recorded afterwards would miss these values.
    owner->SetShader(source, *cmd);
    Render(*cmd, source, preview, false);
}

// Like RenderToPreview, but opens and closes its own render and applies neither the checker nor
// the Android exception.
void AssetEffect::RenderInOwnStep(const std::shared_ptr<Engine::Texture>& source,
                                  const std::shared_ptr<Engine::RenderTexture>& preview, bool previewFlag) {
    using Renderer::RenderManager;
    RenderManager::BeginRender();
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* owner = dynamic_cast<Data::DataEffect*>(data_);
    if (cmd && source && preview && owner) {
        cmd->SetGlobalTexture("_SourceTex", source);
        cmd->SetGlobalVector("_viewport_ratio", glm::vec4(1.0f, 1.0f, 0.0f, 0.0f));
        owner->SetShader(source, *cmd);
        Render(*cmd, source, preview, previewFlag);
    }
    // Reached even when nothing was drawn, so each BeginRender has its EndRender.
    RenderManager::EndRender();
}

// A plain copy in a render step of its own, without the effect's material.
void AssetEffect::CopyInOwnStep(const std::shared_ptr<Engine::Texture>& source,
                                const std::shared_ptr<Engine::RenderTexture>& preview) {
    using Renderer::RenderManager;
    RenderManager::BeginRender();
    if (auto cmd = RenderManager::SharedCommandBuffer; cmd && source && preview) cmd->Blit(source, preview);
    RenderManager::EndRender();
}

std::shared_ptr<AssetEffect> AssetEffect::Instantiate(const std::string& path) {
    return EffectAssets::Instantiate(path);
}

} // namespace Quorvel::AE

namespace Quorvel::AE {

// Lets an effect draw a mesh with the vector view's camera. Without a view it logs and leaves the
// matrices as they were. Width and height shape only the projection; the viewport comes from the
// project's resolution.
void AssetEffect::UseVectorViewCamera(Engine::CommandBuffer& cmd, int width, int height) {
    const Shapes::ViewVectorGraphics* view = Shapes::ViewVectorGraphics::Shared();
    if (!view) {
        Engine::Log::Error("no vector view to project the effect's mesh");
        return;
    }
    const Engine::Camera& cam = view->Camera;
    cmd.SetViewProjectionMatrices(cam.WorldToCameraMatrix(),
                                  view->Projection(width, height, cam.nearClip, cam.farClip));
    cmd.SetViewport(0, 0, ProjectConfig::Instance().ResWidth(), ProjectConfig::Instance().ResHeight());
    // Set by hand so that the shader's camera position agrees with the matrices above.
    cmd.SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(cam.position, 0.0f));
}

glm::vec4 AssetEffect::MeshViewportRatio(Data::NData* data, int width, int height) {
    auto* layer = data ? data->Layer() : nullptr;
    const glm::vec2 v = layer && layer->Transform() ? layer->Transform()->GetViewportFixRatio(false) : glm::vec2(1.0f);
    // Scales the ratio so that the longer side's component becomes 1: (2, 0.5) turns into (1,
    // 0.25) for a wide target and (4, 1) for a tall one. A zero divisor leaves the ratio as it is,
    // and without a layer or transform the result is (1, 1).
    const float c = height > width ? v.y : v.x;
    return glm::vec4(v / (c != 0.0f ? c : 1.0f), 0.0f, 0.0f);
}

} // namespace Quorvel::AE
