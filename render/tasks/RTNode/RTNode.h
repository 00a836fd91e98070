#pragma once
// The own-pass task of a layer: one pass per render prop of the layer (GetRenderProperties(true))
// and then per render prop of the adjustment layers that apply to it.
#include "engine/gpu/CommandBuffer.h"

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Renderer {

class RTNode {
public:
    RTNode(Logic::Node* node, bool isSub);
    // Runs the passes from source to target: one pass straight (through "rt_temp" when source and
    // target are the same), several alternately through "rt_buffer1" and "rt_buffer2". Then, unless
    // an export runs, copies the target into the layer's thumbnail. Adjustment layers: nothing.
    void Render(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target);

    // The size of a target identifier (a texture's own size, else the render size).
    static void SizeOf(const Engine::RenderTargetIdentifier& id, int& width, int& height);

private:
    Logic::Node* node_;
    bool isSub_;
};

} // namespace Quorvel::Renderer
