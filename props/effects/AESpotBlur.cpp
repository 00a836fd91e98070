/*
 * Chains three material passes through two temporary targets, with the global "_blur_source"
 * carrying each stage's output to the next.
 */
#include "props/effects/AESpotBlur.h"

#include "model/ProjectConfig.h"

namespace Quorvel::AE {

void AESpotBlur::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                        const Engine::RenderTargetIdentifier& target, bool) {
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    GetTempRT(cmd, "BufferA", w, h);
    GetTempRT(cmd, "BufferB", w, h);
    cmd.SetGlobalTexture("_blur_source", source);
    cmd.Blit(source, "BufferA", Mat(), 0);
    // The main texture stays the layer, so this rebinding is the only link to the previous pass;
    // without it the stage would read the unblurred source.
    cmd.SetGlobalTexture("_blur_source", "BufferA");
    cmd.Blit(source, "BufferB", Mat(), 1);
    cmd.SetGlobalTexture("_blur_source", "BufferB");
    cmd.Blit(source, target, Mat(), 2);
    ReleaseTempRT(cmd, "BufferA");
    ReleaseTempRT(cmd, "BufferB");
}

} // namespace Quorvel::AE
