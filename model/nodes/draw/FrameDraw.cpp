#include "model/nodes/draw/FrameDraw.h"

#include "engine/gpu/RenderTexture.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "render/RenderManager.h"

namespace Quorvel::Logic {

void FrameDraw::PrepareTargets(bool highres) {
    if (OpenProject::Current().Output) OpenProject::Current().Output->ResetRTRecursive(highres);
    else if (OpenProject::Current().Root) OpenProject::Current().Root->ResetRTRecursive(highres);
}

bool FrameDraw::DrawRoot(float wtime) {
    if (!Renderer::RenderManager::SharedCommandBuffer || !OpenProject::Current().Root || !OpenProject::Current().Output)
        return false;
    if (!OpenProject::Current().Output->RT || !OpenProject::Current().Root->RT) PrepareTargets(false);
    OpenProject::Current().Root->Draw(wtime, false);
    return true;
}

std::shared_ptr<Engine::RenderTexture> FrameDraw::OutputTarget() {
    return OpenProject::Current().Output ? OpenProject::Current().Output->RT : nullptr;
}

} // namespace Quorvel::Logic
