/*
 * Installs a flare pass that draws one shared sunburst effect over the scene's picture. On each
 * call LookOf translates the scene's flare values into the effect's look, and the effect draws
 * with the shared command buffer.
 */
#include "props/effects/SceneLensFlare.h"

#include "render/RenderManager.h"

#include <memory>

namespace Quorvel::AE {

namespace {
// One flare serves every scene; its renderer objects are made again when the scene that held
// them went away.
AELensFlare* SharedFlare() {
    static std::shared_ptr<AELensFlare> flare;
    // A failed load or cast leaves this null, so the next call tries again.
    if (!flare) flare = std::dynamic_pointer_cast<AELensFlare>(AssetEffect::Instantiate(SceneLensFlare::kAsset));
    if (flare && (!flare->Batch() || !flare->Flare())) flare->Init(nullptr);
    return flare.get();
}
} // namespace

AELensFlare::Look SceneLensFlare::LookOf(const Renderer::SceneFlare& f) {
    AELensFlare::Look look;
    look.tint = f.color;
    look.glow = f.sunSize;
    look.glint = f.sunShaft;
    look.streak = f.sunShaft;
    look.iris = f.iris;
    look.position = f.position;
    look.blendMode = kScreen;
    look.time = f.time;
    return look;
}

void SceneLensFlare::Register() {
    Renderer::GlobalCamera::FlarePass = [](const Renderer::SceneFlare& f, const Engine::RenderTargetIdentifier& source,
                                           const Engine::RenderTargetIdentifier& target) {
        auto cmd = Renderer::RenderManager::SharedCommandBuffer;
        AELensFlare* flare = SharedFlare();
        if (!cmd) return;
        // Without the effect the source is still copied, so the target gets the scene's picture.
        if (flare) flare->Draw(*cmd, LookOf(f), source, target, false);
        else cmd->Blit(source, target);
    };
}

} // namespace Quorvel::AE
