#pragma once
// Bloom: the bright part of the layer at half size (pass 0), a pyramid of halvings (pass 1), the
// climb back up merging each level with the next larger one (pass 2), and the glow added over the
// layer (pass 3). "_BloomScattering" sets how deep the pyramid goes; with "_preserve_alpha" on,
// every pass draws with the asset's "ShaderOld", which keeps the glow inside the layer's alpha.
#include "props/effects/AssetEffect.h"

#include <glm/glm.hpp>

#include <vector>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEGlow : public AssetEffect {
public:
    enum EPass { Presample = 0, Downsample = 1, Upsample = 2, Composite = 3 };
    // Entry i: the size of "_down_sample" i + 1.
    struct Level {
        int Width = 0;
        int Height = 0;
    };
    struct Scattering {
        int iterations;
        float spread;
    };
    // The pyramid's steps (at least 1) and the up-sampling spread for a scattering and a scale
    // (log2 of the longer side of the first level).
    static Scattering PrepareScattering(float scattering, float scale);
    // The first level's size, half the render size.
    static glm::ivec2 FirstLevel(int width, int height) { return {width / 2, height / 2}; }
    // The scale PrepareScattering takes for a render size.
    static float Scale(int width, int height);

    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    // The material of every pass: "ShaderOld"'s while "_preserve_alpha" is on, else the asset's.
    const std::shared_ptr<Engine::Material>& GlowMat();
    // Sizes the pyramid for the render size, takes the down-sampling targets and sets "_BloomSpread".
    void UpdateRenderBuffers(int width, int height);

    int BloomIterations() const { return bloomIterations_; }
    float BloomUpsampleSpread() const { return bloomUpsampleSpread_; }
    const std::vector<Level>& Levels() const { return levels_; }

protected:
    // Presample of `input` into "_down_sample0", the halvings, the climb back up and the release of
    // the down-sampling targets; "_up_sample0" then holds the glow (released when the buffer has run).
    void RunPyramid(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& input);

    Data::DataEffect* de_ = nullptr;

private:
    std::shared_ptr<Engine::Material> matOld_;
    int bloomIterations_ = 1;
    float bloomUpsampleSpread_ = 0.5f;
    std::vector<Level> levels_;
};

} // namespace Quorvel::AE
