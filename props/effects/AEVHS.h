#pragma once
// Video-tape look. With the tape on, the layer goes through a two-stage tape simulation (passes 0
// and 1, at a resolution divided by "_vhs/_blur" + 1) into the final pass 2; with it off only the
// final pass runs, and the asset "_OldTV" first prepares its second input with pass 3.
#include "props/effects/AssetEffect.h"

#include <glm/glm.hpp>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEVHS : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    // The simulation's resolution: the render size divided (integer division) by the blur
    // truncated plus 1, the divisor kept at 1 or more.
    static glm::ivec2 TapeResolution(int width, int height, float blur);

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
