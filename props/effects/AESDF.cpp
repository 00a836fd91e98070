/*
 * Rebuilds a distance field from the source at the project's resolution on each render, binds it
 * globally and blits through the asset's material. Init creates the generator that Render updates,
 * and Release frees it.
 */
#include "props/effects/AESDF.h"

#include "model/ProjectConfig.h"
#include "props/effects/DataEffect.h"

namespace Quorvel::AE {

void AESDF::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    sdfGenerator_ = std::make_unique<SDFTextureGenerator>();
}

void AESDF::Release() {
    if (sdfGenerator_) sdfGenerator_->Release();
    sdfGenerator_.reset();
}

void AESDF::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                   const Engine::RenderTargetIdentifier& target, bool) {
    // Release leaves the pointer empty, so a render that comes without a new Init makes its own
    // generator.
    if (!sdfGenerator_) sdfGenerator_ = std::make_unique<SDFTextureGenerator>();
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    sdfGenerator_->Update(cmd, source, w, h, kThreshold, SDFTextureGenerator::DownSampling::None,
                          SDFTextureGenerator::Precision::_32);
    // With no field to sample, the layer is copied through unchanged.
    if (!sdfGenerator_->sdfTexture()) {
        cmd.Blit(source, target);
        return;
    }
    cmd.SetGlobalTexture("_sdfTexture", sdfGenerator_->sdfTexture());
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
