#pragma once
// Contrast-adaptive sharpening in a compute shader: "_sharpen" (0..1) sets the strength; the
// sharpened picture lands in an owned image the asset's shader composites as "_outputTexture".
// The image and the constant buffer stay while the layer size holds.
#include "props/effects/AssetEffect.h"

namespace Engine {
class ComputeBuffer;
}
namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AECASSharpening : public AssetEffect {
public:
    static constexpr int kGroupSize = 16;
    // (x + y - 1) / y, and 0 when y is 0.
    static int DivRoundUp(int x, int y) { return y == 0 ? 0 : (x + y - 1) / y; }

    void Init(Data::NData* data) override;
    void Release() override { ReleaseResource(); }
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    const std::shared_ptr<Engine::RenderTexture>& ImageBuffer() const { return imageBuffer_; }
    const std::shared_ptr<Engine::ComputeBuffer>& ParametersBuffer() const { return casParametersBuffer_; }

private:
    void CheckInitResource(int& w, int& h);
    void ReleaseResource();

    Data::DataEffect* de_ = nullptr;
    std::shared_ptr<Engine::RenderTexture> imageBuffer_;
    std::shared_ptr<Engine::ComputeBuffer> casParametersBuffer_;
};

} // namespace Quorvel::AE
