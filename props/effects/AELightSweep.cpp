/*
 * Renders in two passes of one material: the first writes "DistBuff" from the source, the second
 * reads the source again with that buffer bound as "_distBuff". The buffer is held only for the
 * length of one Render.
 */
#include "props/effects/AELightSweep.h"

#include "model/ProjectConfig.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AELightSweep::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

void AELightSweep::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                          const Engine::RenderTargetIdentifier& target, bool) {
    using Renderer::RenderManager;
    RenderManager::GetTempRT("DistBuff", -1, -1, Engine::FilterMode::Bilinear, 1);
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    if (auto shared = RenderManager::SharedCommandBuffer)
        shared->SetGlobalVector("_resolution", glm::vec4(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f));
    // An asset without "_intensity" gets full intensity, and its "_edge/_power" is passed on with
    // the sign flipped: 2 becomes -2.
    if (!ParamRead::Has(de_, "_intensity")) {
        cmd.SetGlobalFloat("_intensity", 1.0f);
        cmd.SetGlobalFloat("_power", -ParamRead::Float(de_, "_edge/_power"));
    }
    cmd.Blit(source, "DistBuff", Mat(), 0);
    cmd.SetGlobalTexture("_distBuff", "DistBuff");
    cmd.Blit(source, target, Mat(), 1);
    RenderManager::ReleaseTempRT("DistBuff");
}

} // namespace Quorvel::AE
