/*
 * Swaps the compositing step of the soft glow for one that can lay the layer over its glow; the
 * base render has bound the blurred texture by then and releases it afterwards.
 */
#include "props/effects/AESaberEdge.h"

#include "engine/base/Numbers.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::AE {

void AESaberEdge::composite(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target) {
    using Renderer::RenderManager;
    // The fraction is dropped, so 1.9 still takes the path below, while 0.9 and 2 go to the base
    // composite.
    if (Engine::SaturateToInt(std::trunc(ParamRead::Float(de_, "_blend_mode"))) != 1) {
        AESoftGlow::composite(cmd, source, target);
        return;
    }
    RenderManager::GetTempRT("_tempTarget", -1, -1, Engine::FilterMode::Bilinear, 1);
    cmd.Blit(source, "_tempTarget", Mat());
    cmd.Blit("_tempTarget", target);
    Renderer::RenderCommand::Blend(source, target);
    RenderManager::ReleaseTempRT("_tempTarget");
}

} // namespace Quorvel::AE
