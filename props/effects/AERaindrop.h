#pragma once
// Raindrops on glass over the layer: the asset's pass 0 draws still drops; with "_trail/_enable_trail"
// the particle view draws running drops and their trails into two targets for pass 1; with
// "_trail2/_enable_trail2" the glass stage (pass 2 and the glass material) lays a relief on top.
#include "engine/scene/Handle.h"
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}
namespace Quorvel::Mesh {
class ViewRaindrop;
}

namespace Quorvel::AE {

class AERaindrop : public AssetEffect {
public:
    void Init(Data::NData* data) override;
    void Release() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderGlass(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                     const Engine::RenderTargetIdentifier& target);
    // The running-drop view, once made.
    Mesh::ViewRaindrop* View() const;

private:
    // The particle view "Particle1/rain_drop" (drops and trails simulated to the layer time).
    void MakeView();
    Data::DataEffect* de_ = nullptr;
    Engine::Handle<Mesh::ViewRaindrop> view_;
};

} // namespace Quorvel::AE
