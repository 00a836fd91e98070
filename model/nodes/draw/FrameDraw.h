#pragma once
// The entry point of frame requests and playback: draws the open project's root for a world
// time into the output group's target (its Output RT), which then holds the finished frame.
#include <memory>

namespace Engine {
class RenderTexture;
}

namespace Quorvel::Logic {

class FrameDraw {
public:
    // Gives the output group and every layer new targets at the current render size (the
    // configuration does this itself after a render-size change).
    static void PrepareTargets(bool highres);
    // OpenProject Root->Draw(wtime, false) after PrepareTargets when the output or the root has no target yet.
    // False (nothing drawn) without a command buffer, a root or an output group.
    static bool DrawRoot(float wtime);
    // The output target, or none.
    static std::shared_ptr<Engine::RenderTexture> OutputTarget();
};

} // namespace Quorvel::Logic
