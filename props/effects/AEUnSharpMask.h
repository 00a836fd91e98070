#pragma once
// Unsharp masking: the layer pushed away from a Gaussian-blurred copy of itself ("_bluredTex") by
// "_amount"; the blur radius is "_radius" hundredths of a pixel. The "_preset" choice writes a
// pair of amount and radius.
#include "model/params/ParamTypes.h"
#include "props/effects/AssetEffect.h"

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEUnSharpMask : public AssetEffect {
public:
    struct Preset {
        float amount;
        float radius;
    };
    // The values a preset index writes: 0 fine detail, 1 medium, anything else a wide local contrast.
    static Preset PresetValues(int index);

    void Init(Data::NData* data) override;
    void Release() override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void OnSetPreset(const std::string& name, Data::EDataChange change);

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
