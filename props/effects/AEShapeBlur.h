#pragma once
// Two directional passes of the asset's shader at right angles: "_angle2" = "_angle", then + 90.
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEShapeBlur : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    bool AppliesInnerMask() const override { return false; }
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
