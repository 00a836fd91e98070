#pragma once
// The lens blur: every pixel of a reduced copy of the layer is spread over an aperture-shaped
// kernel of offsets (polygon, circle, heart or star) in a compute shader that adds colour and
// weight up (fixed point in a storage buffer: GLES 3.1 has no float atomics), then a second kernel
// averages. A work budget picks the pyramid level it runs at. An asset named "_ShapeBlur" uses the
// shape-blur compute shader instead.
#include "props/effects/AssetEffect.h"

#include <glm/glm.hpp>

#include <vector>

namespace Engine {
class ComputeBuffer;
}
namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AELensBlur : public AssetEffect {
public:
    static constexpr int MAX_RADIUS = 60;
    static constexpr int MAX_BUFFER = 29282;
    static constexpr int kMaxSamples = 14641;
    static constexpr int kMaxKernelInts = 131069;

    struct KernelSettings {
        float radius = 0.0f, innerCutout = 0.0f, rotation = 0.0f, sides = 6.0f, innerRadius = 0.5f;
        int shape = 0; // 0 polygon, 1 circle, 2 heart, else star
    };
    struct Kernel {
        std::vector<int> dirs;     // dx, dy per sample
        std::vector<float> bokehs; // one weight per sample
        float weightSum = 0.0f;
    };

    static float heart(glm::vec2 p, float L);
    static glm::vec2 grad(glm::vec2 p, float L);
    static glm::vec2 rotate(glm::vec2 v, float rad);
    // Signed distance to an n-pointed star (tip on +y at `radius`, inner corners at radius x inset).
    static float star(glm::vec2 p, float radius, float inset, int n);
    // The kernel for a level of lw x lh.
    static Kernel BuildKernel(const KernelSettings& s, int lw, int lh);
    // Level 0 the layer size, then halvings down to `minres` on the shorter side, sides made even.
    static std::vector<glm::ivec2> PyramidSizes(int w, int h, int minres);
    // 16, 4 or 2: the thread-group edge that tiles a w x h level exactly.
    static int SelectThreadCount(int w, int h);
    // The level to blur at: the quality's budget of pixels x samples, or at quality 2 the size limit.
    static int SelectLevel(int quality, const std::vector<glm::ivec2>& sizes, const KernelSettings& s);

    void Release() override { ReleaseResource(); }
    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;
    void RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                         const std::shared_ptr<Engine::RenderTexture>& preview) override;

    int Quality() const;
    int MINRES() const { return Quality() != 0 ? 256 : 128; }
    const std::vector<std::shared_ptr<Engine::RenderTexture>>& Pyramid() const { return accumTexPyramid_; }

private:
    KernelSettings Settings() const;
    bool CheckInitResource(Engine::TextureFormat format);
    void ReleaseResource();
    void AccumSamples(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source, int level,
                      const Kernel& k);

    Data::DataEffect* de_ = nullptr;
    std::shared_ptr<Engine::ComputeBuffer> dirBuffer_, bokehBuffer_, sumBuffer_;
    std::vector<std::shared_ptr<Engine::RenderTexture>> accumTexPyramid_, accumTexPyramid2_;
};

} // namespace Quorvel::AE
