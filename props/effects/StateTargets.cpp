/*
 * Makes, clears and releases the pair of targets; a complete pair whose First has the right size
 * keeps its content, even when hdr changes.
 */
#include "props/effects/StateTargets.h"

#include "render/RenderManager.h"

namespace Quorvel::AE {

bool StateTargets::Init(Engine::CommandBuffer& cmd, int width, int height, bool hdr) {
    using Renderer::RenderManager;
    if (First && (First->Width() != width || First->Height() != height)) Release();
    bool made = false;
    for (auto* t : {&First, &Second}) {
        if (*t) continue;
        *t = RenderManager::CreateRT(width, height, false, hdr, false);
        if (!*t && hdr) *t = RenderManager::CreateRT(width, height, false, false, false);
        made = made || *t;
    }
    // Both are cleared even if just one is new, so the pair starts from the same state. If one
    // could not be made, the clear waits for the call that completes the pair.
    if (made && Exists())
        for (const auto& t : {First, Second}) {
            cmd.SetRenderTarget(t);
            cmd.ClearRenderTarget(false, true, glm::vec4(0.0f));
        }
    return made;
}

void StateTargets::Release() {
    Renderer::RenderManager::DestroyRT(First);
    Renderer::RenderManager::DestroyRT(Second);
}

} // namespace Quorvel::AE
