#include "props/effects/AEVHS.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

#include <algorithm>

namespace Quorvel::AE {

namespace {
constexpr const char* kBuff = "VHSBuff";
constexpr const char* kBuff2 = "VHSBuff2";
} // namespace

void AEVHS::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

glm::ivec2 AEVHS::TapeResolution(int width, int height, float blur) {
    // A blur of -1 or below would divide by zero or flip the picture.
    const long long d = std::max(static_cast<long long>(Engine::SaturateToInt(blur)) + 1, 1LL);
    return {static_cast<int>(width / d), static_cast<int>(height / d)};
}

void AEVHS::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                   const Engine::RenderTargetIdentifier& target, bool) {
    using Renderer::RenderManager;
    // Both buffers work at the full render size, also while the editor previews at a smaller one,
    // so that the tape looks the same at every preview scale.
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    RenderManager::GetTempRT(kBuff, w, h, Engine::FilterMode::Bilinear, 1);
    RenderManager::GetTempRT(kBuff2, w, h, Engine::FilterMode::Bilinear, 1);
    cmd.SetGlobalVector("_resolution", glm::vec4(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f));
    if (ParamRead::Float(de_, "_vhs/_enable_vhs") > 0.0f) {
        const glm::ivec2 res = TapeResolution(w, h, ParamRead::Float(de_, "_vhs/_blur"));
        cmd.SetGlobalVector("_vhs_res", glm::vec4(static_cast<float>(res.x), static_cast<float>(res.y), 0.0f, 0.0f));
        cmd.Blit(source, kBuff, Mat(), 0);
        cmd.SetGlobalTexture("_vhs_buff", kBuff);
        cmd.Blit(kBuff, kBuff2, Mat(), 1);
        cmd.SetGlobalTexture("_vhs_buff2", kBuff2);
        cmd.Blit(kBuff2, target, Mat(), 2);
    } else {
        if (Name == "_OldTV") {
            cmd.Blit(source, kBuff, Mat(), 3);
            cmd.SetGlobalTexture("_vhs_buff2", kBuff);
        } else {
            cmd.SetGlobalTexture("_vhs_buff2", source);
        }
        cmd.Blit(source, target, Mat(), 2);
    }
    RenderManager::ReleaseTempRT(kBuff);
    RenderManager::ReleaseTempRT(kBuff2);
}

} // namespace Quorvel::AE
