#pragma once
// What the passes before a layer's transform drew, in the editor, kept with the exact description
// of the GPU work that drew it (Engine::WorkDescription). While the description stays the same,
// a frame copies the kept picture instead of running that work again: a drag on a transform's or
// a blend's value redraws the transform and the blend only. Work that cannot be described, or
// that leaves pictures behind outside its own temporaries and its output, runs every frame.
#include "engine/gpu/CommandBuffer.h"

#include <functional>
#include <string>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Renderer {

class KeptPasses {
public:
    // `record` records the passes on the shared command buffer, ending in the temporary `into`
    // (taken, of `width` x `height`). Records them, or the copy of the kept picture that equals
    // them, and returns true; false when nothing was recorded (the caller records the passes).
    // With `kept`, a kept picture that equals them is handed out there instead of copied: the
    // caller reads it in place of `into` (left as taken) and leaves it unchanged.
    static bool Record(const Logic::Node& layer, const std::string& into, int width, int height,
                       const std::function<void()>& record, std::shared_ptr<Engine::RenderTexture>* kept = nullptr);
    static void Forget(const Logic::Node* layer);
};

} // namespace Quorvel::Renderer
