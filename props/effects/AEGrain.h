#pragma once
// Film grain: every render fills a small repeating grain tile (pass 0 grey, pass 1 coloured) and
// lays it over the layer (pass 2).
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEGrain : public AssetEffect {
public:
    static constexpr int kTileSize = 128;

    void Release() override;
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    static Engine::TextureFormat GetLookupFormat() { return Engine::TextureFormat::RGBA8; }
    // The grain tile; none before the first render and after Release.
    const std::shared_ptr<Engine::RenderTexture>& LookupTile() const { return grainLookupRT_; }

private:
    Data::DataEffect* de_ = nullptr;
    std::shared_ptr<Engine::RenderTexture> grainLookupRT_;
};

} // namespace Quorvel::AE
