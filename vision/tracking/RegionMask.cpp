/*
 * Draws a region through the caller's callback at project size, then blits it into a mask laid out
 * like the video frame. Without a shared command buffer it returns and leaves the target
 * untouched.
 */
#include "vision/tracking/RegionMask.h"

#include "model/ProjectConfig.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <glm/vec4.hpp>

namespace Quorvel::Data {

void RenderRegionMask(const Engine::RenderTargetIdentifier& target, int rotation, glm::vec2 frameSize,
                      const std::function<void(Engine::CommandBuffer&, int, int)>& draw) {
    using Renderer::RenderManager;
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    RenderManager::GetTempRT("Temp", w, h, Engine::FilterMode::Bilinear);
    // Cleared first, since the callback paints only the region and the rest must stay empty.
    Renderer::RenderCommand::Clear("Temp");
    draw(*cmd, w, h);
    cmd->SetGlobalTexture("_tex_source", "Temp");
    cmd->SetGlobalInt("_tex_rotation", rotation);
    cmd->SetGlobalVector("_tex_size", glm::vec4(frameSize, 0.0f, 0.0f));
    cmd->Blit("Temp", target, RenderManager::GetMat("uv2texspace"));
    RenderManager::ReleaseTempRT("Temp");
}

} // namespace Quorvel::Data
