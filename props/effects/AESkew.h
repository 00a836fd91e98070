#pragma once
// Skew: shears the layer along an axis and scales it; the shader also gets the transform of the
// previous frame to blur along the motion.
#include "props/effects/AssetEffect.h"

#include <glm/glm.hpp>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AESkew : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    // Shear K (from "_skew_amount" in half turns along "_skew_axis") times the scale 1 / "_skew_scale"
    // at a layer time.
    glm::mat4 GetTransMat(float time) const;

    // A shear of this many half turns; the tangent is held finite near a quarter turn, where it has none.
    static float ShearOf(float halfTurns);

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
