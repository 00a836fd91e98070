/*
 * Records the passes that turn an image into a distance field. Update copies the source into a
 * texture of its own, seeds the flood texture from that copy, runs the flood steps over it, and
 * then writes the distances to the SDF texture. The textures and the cloned shader are kept
 * between calls, and a texture is remade when its size or format no longer fits. Release drops
 * them, and the next Update makes them again.
 */
#include "props/effects/SDFTextureGenerator.h"

#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::AE {

std::vector<int> SDFTextureGenerator::FloodSteps(int width, int height) {
    // For 100 by 60 this stops at 128 and gives the steps 128, 64, 32, 16, 8, 4, 2, 1.
    int n = 1;
    while (n < std::max(width, height)) n *= 2;
    std::vector<int> steps;
    for (int s = n; s >= 1; s /= 2) steps.push_back(s);
    return steps;
}

Engine::TextureFormat SDFTextureGenerator::FormatFor(Precision p) {
    // The single-channel 8- and 16-bit formats cannot be written by a GLES 3.1 kernel: four
    // channels of those sizes stand in (the distance in the first).
    switch (p) {
    case Precision::_8: return Engine::TextureFormat::RGBA8;
    case Precision::_16: return Engine::TextureFormat::RGBA16F;
    default: return Engine::TextureFormat::R32F;
    }
}

std::shared_ptr<Engine::RenderTexture>
SDFTextureGenerator::CreateTexture(const std::string& name, glm::ivec2 resolution, Engine::TextureFormat format) {
    Engine::RenderTextureDesc d;
    d.width = resolution.x;
    d.height = resolution.y;
    d.format = format;
    d.filter = Engine::FilterMode::Point;
    d.randomWrite = true;
    auto t = Engine::RenderTexture::Create(d);
    if (t) t->SetName(name);
    return t;
}

void SDFTextureGenerator::Update(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& sourceTexture,
                                 int width, int height, float sourceValueThreshold, DownSampling downSampling,
                                 Precision precision) {
    using Renderer::RenderManager;
    if (!computeShader_) {
        // A clone keeps the keywords set here off the shader that Find returned. When none is
        // found, the next call tries again.
        if (auto cs = Engine::ComputeShader::Find("SDFTextureGeneratorCompute")) computeShader_ = cs->Clone();
        if (!computeShader_) return;
        seedKernel_ = computeShader_->FindKernel("Seed");
        floodKernel_ = computeShader_->FindKernel("Flood");
        distKernel_ = computeShader_->FindKernel("Dist");
    }
    if (seedKernel_ < 0 || floodKernel_ < 0 || distKernel_ < 0 || width <= 0 || height <= 0) return;
    // The copy keeps the full requested size; down-sampling applies only to the two field
    // textures.
    if (!sourceTexture_ || sourceTexture_->Width() != width || sourceTexture_->Height() != height) {
        RenderManager::DestroyRT(sourceTexture_);
        sourceTexture_ = RenderManager::CreateRT(width, height, false, false, 0);
    }
    if (!sourceTexture_) return;
    cmd.Blit(sourceTexture, sourceTexture_);
    const int div = downSampling == DownSampling::Half ? 2 : downSampling == DownSampling::Quater ? 4 : 1;
    // Integer division can reach zero, so the size is held at 1 or more: 1000 by 3 at a quarter
    // becomes 250 by 1.
    const glm::ivec2 size(std::max(width / div, 1), std::max(height / div, 1));
    const auto format = FormatFor(precision);
    if (!sdfTexture_ || sdfTexture_->Width() != size.x || sdfTexture_->Height() != size.y ||
        sdfTexture_->Desc().format != format)
        sdfTexture_ = CreateTexture("SDFTexture", size, format);
    // The flood texture is R32F at each precision, so a change of precision alone remakes just the
    // SDF texture.
    if (!jfaTexture_ || jfaTexture_->Width() != size.x || jfaTexture_->Height() != size.y)
        jfaTexture_ = CreateTexture("JFATexture", size, Engine::TextureFormat::R32F);
    if (!sdfTexture_ || !jfaTexture_) return;
    auto& cs = computeShader_;
    // Both keywords are set or cleared on each call, because the kept shader still carries those
    // of the last precision; 32 bits uses neither.
    if (precision == Precision::_8) cs->EnableKeyword("SDF_BYTE");
    else cs->DisableKeyword("SDF_BYTE");
    if (precision == Precision::_16) cs->EnableKeyword("SDF_HALF");
    else cs->DisableKeyword("SDF_HALF");
    cmd.SetComputeTextureParam(cs, distKernel_, "_SDFTex", sdfTexture_);
    cmd.SetComputeTextureParam(cs, seedKernel_, "_FloodTex", jfaTexture_);
    cmd.SetComputeTextureParam(cs, floodKernel_, "_FloodTex", jfaTexture_);
    cmd.SetComputeTextureParam(cs, distKernel_, "_FloodTexRead", jfaTexture_);
    cmd.SetComputeFloatParams(cs, "_Resolution", {static_cast<float>(size.x), static_cast<float>(size.y)});
    cmd.SetComputeVectorParam(cs, "_TexelSize", glm::vec4(1.0f / size.x, 1.0f / size.y, 0.0f, 0.0f));
    // Rounded up so that the far edge is covered: 100 pixels need 13 groups of 8, as 12 would stop
    // at 96.
    groupThreadCount_ = glm::ivec2((size.x + threadGroupWidth - 1) / threadGroupWidth,
                                   (size.y + threadGroupWidth - 1) / threadGroupWidth);
    cmd.SetComputeTextureParam(cs, seedKernel_, "_SeedTexRead", sourceTexture_);
    cmd.SetComputeFloatParam(cs, "_SeedThreshold", sourceValueThreshold);
    cmd.DispatchCompute(cs, seedKernel_, groupThreadCount_.x, groupThreadCount_.y, 1);
    // The passes share the one flood texture, each starting from what the wider step left, so the
    // steps must run in this order and before the distance pass.
    for (int step : FloodSteps(size.x, size.y)) {
        cmd.SetComputeIntParam(cs, "_StepSize", step);
        cmd.DispatchCompute(cs, floodKernel_, size.x, size.y, 1);
    }
    cmd.DispatchCompute(cs, distKernel_, groupThreadCount_.x, groupThreadCount_.y, 1);
}

void SDFTextureGenerator::Release() {
    sdfTexture_.reset();
    Renderer::RenderManager::DestroyRT(sourceTexture_);
    jfaTexture_.reset();
    computeShader_.reset();
}

} // namespace Quorvel::AE
