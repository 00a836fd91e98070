#include "props/effects/AESDF.h"

#include "core/Config.h"
#include "props/effects/DataEffect.h"

namespace Quorvel::AE {

void AESDF::Init(Data::NData* data) {
    AssetEffect::Init(data);
    _de = dynamic_cast<Data::DataEffect*>(data);
    _sdfGenerator = std::make_unique<SDFTextureGenerator>();
}

void AESDF::Release() {
    if (_sdfGenerator) _sdfGenerator->Release();
    _sdfGenerator.reset();
}

void AESDF::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                   const Engine::RenderTargetIdentifier& target, bool) {
    if (!_sdfGenerator) _sdfGenerator = std::make_unique<SDFTextureGenerator>();
    int w = 0, h = 0;
    Config::Instance().GetRes(w, h, false);
    _sdfGenerator->Update(cmd, source, w, h, kThreshold, SDFTextureGenerator::DownSampling::None, SDFTextureGenerator::Precision::_32);
    if (!_sdfGenerator->sdfTexture()) {
        cmd.Blit(source, target);
        return;
    }
    cmd.SetGlobalTexture("_sdfTexture", _sdfGenerator->sdfTexture());
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
