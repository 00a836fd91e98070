/*
 * Blurs the layer into a temporary target, binds that as a global texture, and leaves the final
 * draw to a virtual step that a subclass can replace without repeating the blur.
 */
#include "props/effects/AESoftGlow.h"

#include "model/ProjectConfig.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AESoftGlow::Init(Data::NData* data) {
    AssetEffect::Init(data);
    // Gives null when the data is not a DataEffect.
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

void AESoftGlow::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                        const Engine::RenderTargetIdentifier& target, bool) {
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    // The returned name identifies the blur result, so both the binding and the release go by it.
    const std::string name = Renderer::RenderCommand::DoGaussianBlur(source, w, h, ParamRead::Float(de_, "_spread"),
                                                                     "_bluredTex");
    cmd.SetGlobalTexture("_bluredTex", name);
    composite(cmd, source, target);
    // Comes after composite, whose draws read the blurred texture.
    Renderer::RenderManager::ReleaseTempRT(name);
}

void AESoftGlow::composite(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                           const Engine::RenderTargetIdentifier& target) {
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
