#pragma once
// Pixel sorting on the processor side: the layer turned so that the lines to sort are rows, read
// back, sorted in place by the native routine, uploaded and turned back. "_threshold" above 0.9999
// passes the layer through; "_direction" 1 sorts columns.
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AECPUPixelSorting : public AssetEffect {
public:
    static constexpr float kPassThrough = 0.9999f;

    void Release() override { ReleaseResource(); }
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    bool AppliesInnerMask() const override { return false; }
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    const std::shared_ptr<Engine::RenderTexture>& ImageBuffer() const { return imageBuffer_; }

private:
    void CheckInitResource(int& W, int& H, bool vertical);
    void ReleaseResource();

    Data::DataEffect* de_ = nullptr;
    std::shared_ptr<Engine::RenderTexture> imageBuffer_;
    std::shared_ptr<Engine::Texture2D> texture_;
};

} // namespace Quorvel::AE
