#include "props/effects/SDFTextureGenerator.h"

#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::AE {

std::vector<int> SDFTextureGenerator::FloodSteps(int width, int height) {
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

std::shared_ptr<Engine::RenderTexture> SDFTextureGenerator::CreateTexture(const std::string& name, glm::ivec2 resolution,
                                                                          Engine::TextureFormat format) {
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

void SDFTextureGenerator::Update(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& sourceTexture, int width,
                                 int height, float sourceValueThreshold, DownSampling downSampling, Precision precision) {
    using Renderer::RenderManager;
    if (!_computeShader) {
        if (auto cs = Engine::ComputeShader::Find("SDFTextureGeneratorCompute")) _computeShader = cs->Clone();
        if (!_computeShader) return;
        _seedKernel = _computeShader->FindKernel("Seed");
        _floodKernel = _computeShader->FindKernel("Flood");
        _distKernel = _computeShader->FindKernel("Dist");
    }
    if (_seedKernel < 0 || _floodKernel < 0 || _distKernel < 0 || width <= 0 || height <= 0) return;
    if (!_sourceTexture || _sourceTexture->Width() != width || _sourceTexture->Height() != height) {
        RenderManager::DestroyRT(_sourceTexture);
        _sourceTexture = RenderManager::CreateRT(width, height, false, false, 0);
    }
    if (!_sourceTexture) return;
    cmd.Blit(sourceTexture, _sourceTexture);
    const int div = downSampling == DownSampling::Half ? 2 : downSampling == DownSampling::Quater ? 4 : 1;
    const glm::ivec2 size(std::max(width / div, 1), std::max(height / div, 1));
    const auto format = FormatFor(precision);
    if (!_sdfTexture || _sdfTexture->Width() != size.x || _sdfTexture->Height() != size.y || _sdfTexture->Desc().format != format)
        _sdfTexture = CreateTexture("SDFTexture", size, format);
    if (!_jfaTexture || _jfaTexture->Width() != size.x || _jfaTexture->Height() != size.y)
        _jfaTexture = CreateTexture("JFATexture", size, Engine::TextureFormat::R32F);
    if (!_sdfTexture || !_jfaTexture) return;
    auto& cs = _computeShader;
    if (precision == Precision::_8) cs->EnableKeyword("SDF_BYTE");
    else cs->DisableKeyword("SDF_BYTE");
    if (precision == Precision::_16) cs->EnableKeyword("SDF_HALF");
    else cs->DisableKeyword("SDF_HALF");
    cmd.SetComputeTextureParam(cs, _distKernel, "_SDFTex", _sdfTexture);
    cmd.SetComputeTextureParam(cs, _seedKernel, "_FloodTex", _jfaTexture);
    cmd.SetComputeTextureParam(cs, _floodKernel, "_FloodTex", _jfaTexture);
    cmd.SetComputeTextureParam(cs, _distKernel, "_FloodTexRead", _jfaTexture);
    cmd.SetComputeFloatParams(cs, "_Resolution", {static_cast<float>(size.x), static_cast<float>(size.y)});
    cmd.SetComputeVectorParam(cs, "_TexelSize", glm::vec4(1.0f / size.x, 1.0f / size.y, 0.0f, 0.0f));
    _groupThreadCount = glm::ivec2((size.x + threadGroupWidth - 1) / threadGroupWidth, (size.y + threadGroupWidth - 1) / threadGroupWidth);
    cmd.SetComputeTextureParam(cs, _seedKernel, "_SeedTexRead", _sourceTexture);
    cmd.SetComputeFloatParam(cs, "_SeedThreshold", sourceValueThreshold);
    cmd.DispatchCompute(cs, _seedKernel, _groupThreadCount.x, _groupThreadCount.y, 1);
    for (int step : FloodSteps(size.x, size.y)) {
        cmd.SetComputeIntParam(cs, "_StepSize", step);
        cmd.DispatchCompute(cs, _floodKernel, size.x, size.y, 1);
    }
    cmd.DispatchCompute(cs, _distKernel, _groupThreadCount.x, _groupThreadCount.y, 1);
}

void SDFTextureGenerator::Release() {
    _sdfTexture.reset();
    Renderer::RenderManager::DestroyRT(_sourceTexture);
    _jfaTexture.reset();
    _computeShader.reset();
}

} // namespace Quorvel::AE
