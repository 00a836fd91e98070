#pragma once
// A distance field of an image by jump flooding: pixels whose alpha reaches a threshold are seeds,
// flood passes of halving steps carry the nearest seed to every pixel, and a last pass writes each
// pixel's distance to it (in field pixels) into a one-channel texture. Recorded on a command buffer.
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/ComputeShader.h"
#include "engine/gpu/RenderTexture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace Quorvel::AE {

class SDFTextureGenerator {
public:
    enum class DownSampling { None = 0, Half = 1, Quater = 2 };
    enum class Precision { _8 = 0, _16 = 1, _32 = 2 };
    static constexpr int threadGroupWidth = 8;

    // The flood steps for a field: the smallest power of two not below the longer side, halving to 1.
    static std::vector<int> FloodSteps(int width, int height);
    static Engine::TextureFormat FormatFor(Precision p);

    void Update(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& sourceTexture, int width, int height,
                float sourceValueThreshold, DownSampling downSampling, Precision precision);
    static std::shared_ptr<Engine::RenderTexture> CreateTexture(const std::string& name, glm::ivec2 resolution,
                                                                Engine::TextureFormat format);
    void Release();

    const std::shared_ptr<Engine::RenderTexture>& sdfTexture() const { return sdfTexture_; }
    const std::shared_ptr<Engine::RenderTexture>& jfaTexture() const { return jfaTexture_; }
    const std::shared_ptr<Engine::RenderTexture>& sourceTexture() const { return sourceTexture_; }
    glm::ivec2 GroupThreadCount() const { return groupThreadCount_; }

private:
    std::shared_ptr<Engine::RenderTexture> sdfTexture_, jfaTexture_, sourceTexture_;
    std::shared_ptr<Engine::ComputeShader> computeShader_;
    int seedKernel_ = -1, floodKernel_ = -1, distKernel_ = -1;
    glm::ivec2 groupThreadCount_{0};
};

} // namespace Quorvel::AE
