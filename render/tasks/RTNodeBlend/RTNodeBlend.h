#pragma once
// The compositing task: draws a layer's picture into its parent's, clipped by the layer below when
// it is a clipping mask, through its blend prop (or that of an adjustment layer above it), else a
// plain alpha blend.
#include "engine/gpu/CommandBuffer.h"

#include <memory>

namespace Quorvel::Logic {
class Node;
}
namespace Quorvel::Data {
class DataBlend;
}

namespace Quorvel::Renderer {

class RTNodeBlend {
public:
    RTNodeBlend(Logic::Node* node, bool isSub);
    void Render(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target);

    // Neither clipped by the layer below nor drawn by a glass style: a blend pass alone.
    static bool PlainComposite(const Logic::Node& node);
    // The blend prop the layer is composited through (its own, else an applying adjustment
    // layer's), or none for the plain alpha blend.
    static std::shared_ptr<Data::DataBlend> BlendOf(Logic::Node& node);

private:
    Logic::Node* node_;
    bool isSub_;
};

} // namespace Quorvel::Renderer
