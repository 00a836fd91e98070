/*
 * Builds four blurred copies of the layer at falling sizes and hands them, with the sharp layer,
 * to one final blit of the asset's material. Init makes the separable blur material from the class
 * shader and Release drops it; while there is none, Render only copies the layer. Each level uses
 * two temporaries in turn, and all eight stay alive until the final blit is recorded.
 */
#include "props/effects/AEGlassBlur.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::AE {

std::array<glm::ivec2, AEGlassBlur::kLevels> AEGlassBlur::LevelSizes(int width, int height, float quality) {
    const int w = Engine::SaturateToInt<int>(std::trunc(quality * static_cast<float>(width)));
    const int h = Engine::SaturateToInt<int>(std::trunc(quality * static_cast<float>(height)));
    std::array<glm::ivec2, kLevels> sizes{};
    // Each level shifts the base size, so rounding does not pile up, and a side that reaches 0 is
    // held at 1. For 1920 x 1080 at quality 0.5 the levels are 960 x 540, 480 x 270, 240 x 135 and
    // 120 x 67.
    for (int j = 0; j < kLevels; ++j) sizes[j] = glm::ivec2(std::max(w >> j, 1), std::max(h >> j, 1));
    return sizes;
}

void AEGlassBlur::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    // A second Init keeps the material already made; a missing shader leaves it null.
    if (!sepMaterial_)
        if (auto sh = ClassShader("SeparableGlassBlur")) sepMaterial_ = std::make_shared<Engine::Material>(sh);
}

void AEGlassBlur::Release() { sepMaterial_.reset(); }

void AEGlassBlur::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, bool) {
    using Renderer::RenderManager;
    if (!sepMaterial_) {
        cmd.Blit(source, target);
        return;
    }
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    const auto sizes = LevelSizes(w, h, ParamRead::Float(de_, "_quality", 1.0f));
    for (int j = 0; j < kLevels; ++j) {
        const std::string t1 = "_Grab" + std::to_string(j) + "_Temp1", t2 = "_Grab" + std::to_string(j) + "_Temp2";
        RenderManager::GetTempRT(t1, sizes[j].x, sizes[j].y, Engine::FilterMode::Bilinear, 1);
        RenderManager::GetTempRT(t2, sizes[j].x, sizes[j].y, Engine::FilterMode::Bilinear, 1);
        cmd.Blit(source, t1);
        // Globals, recorded in order: a material value would be read only when the blits run.
        cmd.SetGlobalVector("offsets", glm::vec4(2.0f / static_cast<float>(sizes[j].x), 0, 0, 0));
        cmd.Blit(t1, t2, sepMaterial_);
        cmd.SetGlobalVector("offsets", glm::vec4(0, 2.0f / static_cast<float>(sizes[j].y), 0, 0));
        cmd.Blit(t2, t1, sepMaterial_);
        // The vertical step wrote back into t1, so t1 holds the finished level and t2 is only
        // scratch.
        cmd.SetGlobalTexture("_GrabBlurTexture_" + std::to_string(j), t1);
    }
    cmd.SetGlobalTexture("_OriTex", source);
    cmd.Blit(source, target, Mat());
    for (int j = 0; j < kLevels; ++j) {
        RenderManager::ReleaseTempRT("_Grab" + std::to_string(j) + "_Temp1");
        RenderManager::ReleaseTempRT("_Grab" + std::to_string(j) + "_Temp2");
    }
}

} // namespace Quorvel::AE
