/*
 * Blurs the source by "_spread" into a temporary target, binds that as "_bluredTex" and lets the
 * asset's material draw the result, either straight into the target or with the source blended on
 * top.
 */
#include "props/effects/AESaberEdge.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::AE {

void AESaberEdge::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

void AESaberEdge::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, bool) {
    using Renderer::RenderManager;
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    const std::string name = Renderer::RenderCommand::DoGaussianBlur(source, w, h, ParamRead::Float(de_, "_spread"),
                                                                     "_bluredTex");
    cmd.SetGlobalTexture("_bluredTex", name);
    // The value is truncated before the comparison, so 1.9 still selects this branch while 0.9
    // gives 0 and takes the other.
    if (Engine::SaturateToInt(std::trunc(ParamRead::Float(de_, "_blend_mode"))) == 1) {
        RenderManager::GetTempRT("_tempTarget", -1, -1, Engine::FilterMode::Bilinear, 1);
        cmd.Blit(source, "_tempTarget", Mat());
        // The material's output has to reach the target before Blend, otherwise the copy would
        // overwrite the layer just blended there.
        cmd.Blit("_tempTarget", target);
        Renderer::RenderCommand::Blend(source, target);
        RenderManager::ReleaseTempRT("_tempTarget");
    } else {
        cmd.Blit(source, target, Mat());
    }
    RenderManager::ReleaseTempRT(name);
}

} // namespace Quorvel::AE
