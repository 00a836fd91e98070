#pragma once
// Where a whole colour clear may wait (Graphics::ClearRenderTarget): only while a command buffer
// executes, whose commands all reach the target through Graphics, never by a framebuffer bound
// before the clear. The clears still held when the outermost execution ends run then.
#include <memory>

namespace Engine {

class RenderTexture;

class HeldClears {
public:
    static void Begin();
    static void End();
    static bool Allowed();
    static void Add(const std::shared_ptr<RenderTexture>& target);
};

} // namespace Engine
