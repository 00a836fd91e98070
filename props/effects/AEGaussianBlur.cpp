/*
 * Records a chain of blits in which each reads the target the one before it wrote: the layer goes
 * to _downImg, then _hblur, then _vblur, then the target. The amount, the resolution and the
 * texture names are set as globals ahead of the first blit, and the three temporaries are held
 * until the last one is recorded.
 */
#include "props/effects/AEGaussianBlur.h"

#include "model/ProjectConfig.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AEGaussianBlur::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

void AEGaussianBlur::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target, bool) {
    using Renderer::RenderManager;
    const float a = ParamRead::Float(de_, "_amount");
    if (!(a >= kMinAmount)) { // NaN too
        cmd.Blit(source, target);
        return;
    }
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    cmd.SetGlobalFloat("_blur_amount", a);
    cmd.SetGlobalVector("_resolution", glm::vec4(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f));
    cmd.SetGlobalTexture("_inputImg", source);
    // Kept at 1 or more because integer halving of a one-pixel side gives 0: 1920 x 1 becomes 960
    // x 1. The "_resolution" global above still carries the unhalved size.
    const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    for (const char* name : {"_downImg", "_hblur", "_vblur"}) RenderManager::GetTempRT(name, hw, hh);
    cmd.SetGlobalTexture("_inputImg", source);
    for (const char* name : {"_downImg", "_hblur", "_vblur"}) cmd.SetGlobalTexture(name, name);
    auto m = RenderManager::GetMat("gaussian_blur_auto", "Quorvel/Effect/");
    cmd.Blit(source, "_downImg", m, 0);
    cmd.Blit("_downImg", "_hblur", m, 1);
    cmd.Blit("_hblur", "_vblur", m, 2);
    // Pass 3 is the generic blur's up-sample; this effect has its own.
    cmd.Blit("_vblur", target, m, 4);
    for (const char* name : {"_downImg", "_hblur", "_vblur"}) RenderManager::ReleaseTempRT(name);
}

} // namespace Quorvel::AE
